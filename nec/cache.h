#pragma once
// NEC-2 results kept between runs: an identical deck on the same engine runs once
// ever. An entry is keyed by the deck's cards (comments aside, so the station's name
// does not matter) and the engine's version, holds both in full to be checked on
// reading, and is written atomically; an entry that is damaged, truncated or for
// another deck or engine is ignored, and replaced when the point has run again.
// Failing to read or write the cache never fails a run: it only costs the time.

#include <optional>
#include <string>

#include "nec/output.h"

/// $XDG_CACHE_HOME/hfchain, else $HOME/.cache/hfchain; "" when neither is set.
std::string default_cache_dir();

/// Makes the cache's folders; false when they cannot be made (no cache then).
bool prepare_cache_dir(const std::string& dir);

struct NecCache {
    std::string dir;     ///< the cache's folder; entries go under dir/nec
    std::string engine;  ///< the engine's version text; "" keeps nothing
};

/// What identifies one build of the engine's file (path, device, inode, size, time),
/// so its version need be asked once; "" when it cannot be read.
std::string engine_identity(const std::string& program);

/// The version remembered for that identity, or "".
std::string remembered_version(const std::string& cache_dir, const std::string& identity);
void remember_version(const std::string& cache_dir, const std::string& identity,
                      const std::string& version);

/// The entry of `cards` as text, and back (nullopt when damaged or foreign).
std::string cache_entry_text(const std::string& engine, const std::string& cards,
                             const NecResult& result);
std::optional<NecResult> parse_cache_entry(const std::string& text, const std::string& engine,
                                           const std::string& cards);

/// The path of the entry for `cards` (whether or not it exists).
std::string cache_entry_path(const NecCache& cache, const std::string& cards);

std::optional<NecResult> cache_load(const NecCache& cache, const std::string& cards);
void cache_store(const NecCache& cache, const std::string& cards, const NecResult& result);
