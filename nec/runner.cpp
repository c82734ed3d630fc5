#include "nec/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <mutex>
#include <thread>

#include "files/bounded_read.h"
#include "files/signals.h"
#include "nec/cache.h"
#include "text/number_text.h"

extern char** environ;

namespace {

// ---- Children a signal must end -------------------------------------------------------
//
// On any signal that ends the program (and SIGPIPE) the handler only notes it and kills every
// running engine (kill is safe in a handler). Each run's wait then returns, its
// folder is removed by the code that made it, no new run starts, and run_nec
// raises the signal again once everything is cleaned up.

constexpr std::size_t kSlots = 256;

std::array<std::atomic<pid_t>, kSlots> g_children{};
std::array<std::atomic<bool>, kSlots> g_slot_used{};
// Lock-free, so the handler may set it and every thread may read it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

void kill_group(pid_t pid) {
    if (pid <= 0) return;  // kill(0) or kill(-1) would reach far more than our child
    kill(-pid, SIGKILL);  // its own process group: anything it started goes too
    kill(pid, SIGKILL);
}

extern "C" void on_signal(int sig, siginfo_t* info, void*) {
    if (is_own_file_size_signal(sig, info)) return;  // the write fails with EFBIG instead
    g_signal = sig;
    for (auto& child : g_children) {
        const pid_t pid = child.load();
        if (pid > 0) kill_group(pid);
    }
}

constexpr auto kSignals = kCleanupSignals;

// Handlers for the life of one batch of runs (the engine's version query included); the
// previous ones come back after, and a signal that came meanwhile is raised again with
// them. A signal the user ignores (nohup, a background job's SIGINT) stays ignored.
class SignalGuard {
  public:
    SignalGuard() {
        g_signal = 0;
        struct sigaction sa {};
        sa.sa_sigaction = on_signal;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            if (sigaction(kSignals[i], nullptr, &old_[i]) != 0) continue;
            if (!(old_[i].sa_flags & SA_SIGINFO) && old_[i].sa_handler == SIG_IGN) continue;
            installed_[i] = sigaction(kSignals[i], &sa, nullptr) == 0;
        }
    }
    ~SignalGuard() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (installed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
        if (g_signal != 0) raise(g_signal);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

  private:
    std::array<struct sigaction, kSignals.size()> old_{};
    std::array<bool, kSignals.size()> installed_{};
};

void end_child(pid_t pid) {
    if (pid <= 0) return;
    kill_group(pid);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string temp_base() {
    const char* t = std::getenv("TMPDIR");
    std::string base = (t && *t) ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

constexpr std::array<const char*, 3> kFileNames = {"deck.nec", "nec.out", "nec.log"};

// The slot a child is known by to the signal handler, free again when it goes (and
// the child ended with it).
class ChildSlot {
  public:
    ChildSlot() {
        for (std::size_t i = 0; i < kSlots && slot_ == kSlots; ++i) {
            bool expected = false;
            if (g_slot_used[i].compare_exchange_strong(expected, true)) slot_ = i;
        }
        if (slot_ == kSlots) throw NecError("too many nec2c runs at once");
    }
    ~ChildSlot() {
        end_now();
        g_slot_used[slot_] = false;
    }
    /// Ends the child, if one is still known here, and waits for it.
    void end_now() { end_child(g_children[slot_].exchange(0)); }
    ChildSlot(const ChildSlot&) = delete;
    ChildSlot& operator=(const ChildSlot&) = delete;

    void set_child(pid_t pid) {
        g_children[slot_] = pid;
        if (g_signal != 0) kill_group(pid);  // the handler ran before it knew this one
    }
    void child_ended() { g_children[slot_] = 0; }

  private:
    std::size_t slot_ = kSlots;
};

// One private folder and the slot its child is known by, both gone when it goes.
class RunFolder {
  public:
    RunFolder() {
        std::string pattern = temp_base() + "/hfchain-nec-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            const int err = errno;
            throw NecError("cannot make a temporary folder in " + temp_base() + ": " +
                           std::strerror(err));
        }
        dir_ = pattern;
    }
    ~RunFolder() {
        slot_.end_now();  // before its files go: a running engine could make them again
        for (const char* name : kFileNames) unlink(path(name).c_str());
        rmdir(dir_.c_str());
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    std::string path(const char* name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }
    void set_child(pid_t pid) { slot_.set_child(pid); }
    void child_ended() { slot_.child_ended(); }

  private:
    ChildSlot slot_;  // first: taken before the folder is made, given back after it goes
    std::string dir_;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


// The end of what the engine wrote, on one line as every error of the command line is.
std::string quoted_tail(const RunFolder& folder) {
    const std::string tail = last_lines(read_file(folder.path("nec.out")) + "\n" +
                                            read_file(folder.path("nec.log")),
                                        4);
    if (tail.empty()) return " It wrote nothing.";
    std::string out = " Its last lines: ";
    for (char c : tail) out += c == '\n' ? std::string(" | ") : std::string(1, c);
    return out;
}

// Waits for the child until the deadline; false when the deadline came first.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {  // not ours to wait for: say it failed
            status = -1;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (pidfd >= 0) close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
        } else {  // kernels before pidfd: look again every few milliseconds
            usleep(static_cast<useconds_t>(std::min<long long>(left.count(), 5) * 1000));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return true;
}

// Copies a file that could not be read to a lasting place beside the temporary
// folders, so nothing is lost when the run's folder goes.
std::string keep_output(const std::string& text, double mhz) {
    std::string pattern = temp_base() + "/hfchain-nec-" + readable_text(mhz) + "MHz-XXXXXX.out";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return {};
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            return {};
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return name.data();
}

NecResult run_one(const std::string& program, const NecJob& job, double timeout_s) {
    RunFolder folder;
    const std::string deck_path = folder.path("deck.nec");
    const std::string out_path = folder.path("nec.out");
    {
        std::ofstream deck(deck_path, std::ios::binary);
        deck << write_deck(job.antenna, job.mhz, job.options);
        if (!deck.flush()) throw NecError("cannot write the deck in " + deck_path);
    }

    // nec2c keeps file names in short buffers: it runs in its folder on short relative
    // names, so a long TMPDIR cannot overflow them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.dir().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "nec.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    std::array<std::string, 5> args = {program, "-i", "deck.nec", "-o", "nec.out"};
    std::array<char*, 6> argv{};
    for (std::size_t i = 0; i < args.size(); ++i) argv[i] = args[i].data();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw NecError("cannot start " + program + ": " + std::strerror(rc));
    folder.set_child(pid);

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout_s));
    int status = 0;
    if (!wait_until(pid, deadline, status)) {
        end_child(pid);
        folder.child_ended();
        throw NecError("nec2c did not finish within " + readable_text(timeout_s) + " s at " +
                       readable_text(job.mhz) + " MHz and was stopped (raise the limit with --timeout)." +
                       quoted_tail(folder));
    }
    folder.child_ended();
    if (g_signal != 0) throw NecError("interrupted");
    if (status == -1) throw NecError("lost track of nec2c at " + readable_text(job.mhz) + " MHz");
    if (WIFSIGNALED(status))
        throw NecError("nec2c was ended by signal " + std::to_string(WTERMSIG(status)) + " at " +
                       readable_text(job.mhz) + " MHz." + quoted_tail(folder));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw NecError("nec2c failed with exit status " + std::to_string(WEXITSTATUS(status)) +
                       " at " + readable_text(job.mhz) + " MHz." + quoted_tail(folder));

    const std::string text = read_file(out_path);
    const double angle = job.options.ground == NecGround::Free ? 4 : 2;
    ParsedOutput parsed = parse_nec_output(text, angle);
    if (parsed.result) return *parsed.result;
    const std::string kept = keep_output(text, job.mhz);
    throw NecError("cannot read nec2c's output at " + readable_text(job.mhz) + " MHz: " + parsed.error +
                   (kept.empty() ? "; the output could not be kept either"
                                 : "; the output is kept in " + kept));
}

}  // namespace

std::string find_program(std::string_view program) {
    const auto runnable = [](const std::string& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string_view::npos) {
        if (runnable(std::string(program))) return std::string(program);
    } else if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        for (;;) {
            const std::size_t colon = rest.find(':');
            std::string dir(rest.substr(0, colon));
            if (dir.empty()) dir = ".";
            const std::string candidate = dir + "/" + std::string(program);
            if (runnable(candidate)) return candidate;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    throw NecError(std::string(program) +
                   " was not found on PATH; the NEC-2 engine is needed for this. Install it "
                   "with: sudo apt-get install nec2c");
}

std::size_t distinct_runs(std::span<const NecJob> jobs) {
    std::map<std::string, int> seen;
    for (const NecJob& j : jobs) seen.emplace(deck_body(j.antenna, j.mhz, j.options), 0);
    return seen.size();
}

namespace {

// The engine's own answer to -v, its first line; "" when it gives none in time. The
// query is a run like any other: a signal ends it at once, engine and all.
std::string ask_version(const std::string& program, double wait_s) {
    ChildSlot slot;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::array<std::string, 2> args = {program, "-v"};
    std::array<char*, 3> argv{args[0].data(), args[1].data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    slot.set_child(pid);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(wait_s));
    std::string text;
    // The handler ends the engine on a signal, which ends its output: the loop never
    // outlasts a signal by more than one short poll.
    while (g_signal == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || text.size() > 4096) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    const bool ended = g_signal == 0 && wait_until(pid, deadline, status);
    if (!ended) slot.end_now();
    else slot.child_ended();
    if (g_signal != 0) throw NecError("interrupted");
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::string first = text.substr(0, text.find('\n'));
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
    for (char c : first)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f) return {};
    return first;
}

// How long the engine has to answer -v: nec2c answers in a millisecond, and one that
// does not answer is known by its file's contents instead, once for that file.
constexpr double kVersionWaitS = 3;

// An engine that gives no version is keyed by what its file holds: the same build
// finds its entries again, a rebuilt one does not.
std::string unanswered_version(const std::string& program) {
    try {
        const std::string bytes = read_regular_file(program, std::size_t{1} << 28, Links::Follow);
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "no answer to -v; file %016llx", static_cast<unsigned long long>(h));
        return buf;
    } catch (const std::exception&) {
        return {};
    }
}

// The version to key the cache by: remembered for this build of the engine, else asked
// (and remembered, answer or none, so no later run waits on it).
std::string version_of(const std::string& program, const std::string& cache_dir, double timeout_s) {
    const std::string identity = engine_identity(program);
    std::string version = remembered_version(cache_dir, identity);
    if (!version.empty()) return version;
    version = ask_version(program, std::min(timeout_s, kVersionWaitS));
    if (version.empty()) version = unanswered_version(program);
    remember_version(cache_dir, identity, version);
    return version;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

unsigned usable_cores() {
    // The cores this process may use (taskset, cgroups), not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)))
               : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::vector<NecResult> run_nec(std::span<const NecJob> jobs, const NecRunOptions& options) {
    if (jobs.empty()) return {};
    // Relative to nothing: nec2c runs in its own folder.
    const std::string program = absolute(find_program(options.program));

    // Each distinct deck once; `unique_of[i]` is job i's run.
    std::map<std::string, std::size_t> index;
    std::vector<std::size_t> unique_of(jobs.size());
    std::vector<std::size_t> first_job;
    std::vector<std::string> cards;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::string body = deck_body(jobs[i].antenna, jobs[i].mhz, jobs[i].options);
        const auto [it, fresh] = index.emplace(body, first_job.size());
        if (fresh) {
            first_job.push_back(i);
            cards.push_back(std::move(body));
        }
        unique_of[i] = it->second;
    }

    // What needs no engine: wires it cannot be given, and decks already in the cache.
    std::vector<std::optional<NecResult>> results(first_job.size());
    // From the version query on, a signal ends every engine started here.
    SignalGuard guard;
    NecCache cache;
    if (options.use_cache) {
        cache.dir = options.cache_dir.empty() ? default_cache_dir() : options.cache_dir;
        if (prepare_cache_dir(cache.dir)) cache.engine = version_of(program, cache.dir, options.timeout_s);
    }
    std::vector<std::size_t> to_run;
    for (std::size_t k = 0; k < first_job.size(); ++k) {
        const NecJob& job = jobs[first_job[k]];
        if (std::string why = geometry_problem(job.antenna, job.options); !why.empty())
            results[k] = unmodelled(why);
        else
            results[k] = cache_load(cache, cards[k]);
        if (!results[k]) to_run.push_back(k);
    }
    if (options.max_runs > 0 && to_run.size() > options.max_runs)
        throw NecRunLimit("this needs " + std::to_string(to_run.size()) + " NEC-2 runs, more than " +
                          std::to_string(options.max_runs) + "; add --force to run them");

    const unsigned cores = usable_cores();
    unsigned workers = options.jobs > 0 ? static_cast<unsigned>(options.jobs) : cores;
    workers = std::min({workers, cores, static_cast<unsigned>(std::max<std::size_t>(to_run.size(), 1)),
                        static_cast<unsigned>(kSlots)});

    std::vector<std::string> errors(first_job.size());
    // Longest first: a run's time grows with its segments, and starting the big ones
    // early keeps one of them from finishing alone at the end.
    const auto segments_of = [&](std::size_t k) {
        return segmentation(jobs[first_job[k]].antenna.length_m, jobs[first_job[k]].mhz).segments;
    };
    std::stable_sort(to_run.begin(), to_run.end(),
                     [&](std::size_t a, std::size_t b) { return segments_of(a) > segments_of(b); });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex progress_lock;
    std::size_t finished = 0;
    const auto work = [&] {
        for (;;) {
            const std::size_t n = next.fetch_add(1);
            if (n >= to_run.size() || failed.load() || g_signal != 0) return;
            const std::size_t k = to_run[n];
            try {
                results[k] = run_one(program, jobs[first_job[k]], options.timeout_s);
                cache_store(cache, cards[k], *results[k]);
            } catch (const std::exception& e) {
                errors[k] = e.what();
                failed = true;  // no new runs once one has failed
            }
            if (options.progress) {
                const std::lock_guard<std::mutex> hold(progress_lock);
                options.progress(++finished, to_run.size());
            }
        }
    };
    if (!to_run.empty()) {
        // The threads only wait on their processes; the work itself is nec2c's.
        std::vector<std::thread> pool;
        for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
    for (std::size_t k = 0; k < first_job.size(); ++k)
        if (!errors[k].empty()) throw NecError(errors[k]);

    std::vector<NecResult> out;
    out.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!results[unique_of[i]]) throw NecError("nec2c was not run at " + readable_text(jobs[i].mhz) + " MHz");
        out.push_back(*results[unique_of[i]]);
    }
    return out;
}
