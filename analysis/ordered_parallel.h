#pragma once
// Work on all cores, results in order: items 0..n-1 are computed in chunks by a oneTBB
// pipeline and handed to `consume` one by one, in index order, on one thread at a time.
// Only a bounded number of chunks is ever in flight, so memory does not grow with n,
// and whatever the number of threads, `consume` sees the same sequence: a run on one
// core and on all of them writes the same bytes.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>

/// Limits the threads of every ordered_parallel run while it lives (--jobs N);
/// 0 leaves all cores. More jobs than the cores this process may use run on those
/// cores: threads beyond them would add nothing, and the pipeline's buffers grow with
/// the limit.
class JobLimit {
public:
    explicit JobLimit(std::size_t jobs) {
        const auto cores = static_cast<std::size_t>(std::max(tbb::info::default_concurrency(), 1));
        if (jobs > 0)
            control_ = std::make_unique<tbb::global_control>(
                tbb::global_control::max_allowed_parallelism, std::min(jobs, cores));
    }
    /// Threads a run may use now.
    static std::size_t threads() {
        return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    }

private:
    std::unique_ptr<tbb::global_control> control_;
};

/// Items per chunk for `n` items on the threads a run may use now: about four chunks
/// a thread, so a short run still reaches every core, and at most `largest`, so a
/// long one hands over often enough to keep memory flat. The division never changes
/// what `consume` sees.
inline std::size_t chunk_size(std::size_t n, std::size_t largest) {
    const std::size_t threads = std::max<std::size_t>(JobLimit::threads(), 1);
    return std::clamp<std::size_t>(n / (4 * threads), 1, std::max<std::size_t>(largest, 1));
}

/// compute_chunk(first, last) -> T for the chunks [first, last) of [0, n), in parallel;
/// consume(first, T&&) for each chunk in order, on one thread at a time. The writer
/// of a long output takes a chunk's text at once, so that its one thread is never
/// what the workers wait for.
template <class ComputeChunk, class Consume>
void ordered_parallel_chunks(std::size_t n, std::size_t chunk, ComputeChunk compute_chunk, Consume consume) {
    using T = decltype(compute_chunk(std::size_t{}, std::size_t{}));
    struct Chunk {
        std::size_t first = 0;
        T result{};
    };
    chunk = std::max<std::size_t>(chunk, 1);
    std::size_t next = 0;
    // A few chunks per thread keep every core busy while the writer catches up.
    const std::size_t tokens = 4 * std::max<std::size_t>(JobLimit::threads(), 1);
    tbb::parallel_pipeline(
        tokens,
        tbb::make_filter<void, std::shared_ptr<Chunk>>(
            tbb::filter_mode::serial_in_order,
            [&](tbb::flow_control& fc) -> std::shared_ptr<Chunk> {
                if (next >= n) {
                    fc.stop();
                    return nullptr;
                }
                auto c = std::make_shared<Chunk>();
                c->first = next;
                next = std::min(n, next + chunk);
                return c;
            }) &
            tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
                tbb::filter_mode::parallel,
                [&](std::shared_ptr<Chunk> c) {
                    c->result = compute_chunk(c->first, std::min(n, c->first + chunk));
                    return c;
                }) &
            tbb::make_filter<std::shared_ptr<Chunk>, void>(
                tbb::filter_mode::serial_in_order,
                [&](std::shared_ptr<Chunk> c) { consume(c->first, std::move(c->result)); }));
}

/// compute(i) -> T for every i in [0, n), in parallel; consume(i, T&&) in order.
template <class Compute, class Consume>
void ordered_parallel(std::size_t n, std::size_t chunk, Compute compute, Consume consume) {
    using T = decltype(compute(std::size_t{}));
    ordered_parallel_chunks(
        n, chunk,
        [&](std::size_t first, std::size_t last) {
            std::vector<T> results;
            results.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) results.push_back(compute(i));
            return results;
        },
        [&](std::size_t first, std::vector<T>&& results) {
            for (std::size_t k = 0; k < results.size(); ++k) consume(first + k, std::move(results[k]));
        });
}
