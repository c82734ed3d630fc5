// Running nec2c: the real engine on problems whose answers are known, and stand-in
// programs for the ways a run can go wrong (missing, slow, failing, unreadable,
// interrupted), each leaving no temporary folder behind.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <cmath>
#include <thread>
#include <vector>

#include "nec/runner.h"
#include "nec_support.h"

using nec_test::Folder;
using nec_test::ScopedEnv;

namespace {

NecJob job(double length_m, double height_m, double mhz, DeckOptions options = {}) {
    return {{"", length_m, height_m, 2.0, 120, {}}, mhz, options};
}

const DeckOptions kLosslessFree{NecGround::Free, kDefaultEps, true, {}};
const DeckOptions kLosslessPerfect{NecGround::Perfect, kDefaultEps, true, {}};

}  // namespace

TEST(NecEngine, HalfWaveInFreeSpaceIsSeventyThreeOhmsWhereItsReactanceCrossesZero) {
    // 14.2 MHz: half a wavelength is 10.56 m; the wire resonates a little shorter.
    std::vector<NecJob> jobs;
    for (double length = 9.8; length <= 10.61; length += 0.1) jobs.push_back(job(length, 10, 14.2, kLosslessFree));
    const std::vector<NecResult> r = run_nec(jobs, {});
    bool crossed = false;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        EXPECT_NEAR(r[i].eff_pct, 100, 1) << jobs[i].antenna.length_m << " m";
        EXPECT_NEAR(r[i].conductor_loss_pct, 0, 1e-9);
        if (r[i].x_in_ohm < 0 && r[i + 1].x_in_ohm >= 0) {
            const double t = -r[i].x_in_ohm / (r[i + 1].x_in_ohm - r[i].x_in_ohm);
            const double r_at_zero = r[i].r_in_ohm + t * (r[i + 1].r_in_ohm - r[i].r_in_ohm);
            EXPECT_NEAR(r_at_zero, 73, 3);
            crossed = true;
        }
    }
    EXPECT_TRUE(crossed) << "no reactance zero between 9.8 and 10.6 m";
}

TEST(NecEngine, OverPerfectGroundALosslessWireRadiatesAllItsPower) {
    const std::vector<NecJob> jobs = {job(10.3, 3, 14.2, kLosslessPerfect),
                                      job(10.3, 10, 14.2, kLosslessPerfect),
                                      job(20.6, 5, 7.1, kLosslessPerfect)};
    for (const NecResult& r : run_nec(jobs, {})) {
        EXPECT_NEAR(r.eff_pct, 100, 1);
        EXPECT_NEAR(r.ground_loss_pct, 0, 1);
    }
}

TEST(NecEngine, OverSoilTheEfficiencyFallsAsTheHeightFalls) {
    const std::vector<double> heights = {12, 8, 5, 3, 2, 1};
    std::vector<NecJob> jobs;
    for (double h : heights) jobs.push_back(job(20, h, 7.1));
    const std::vector<NecResult> r = run_nec(jobs, {});
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        EXPECT_GT(r[i].eff_pct, r[i + 1].eff_pct) << heights[i] << " m against " << heights[i + 1];
        EXPECT_GT(r[i + 1].ground_loss_pct, r[i].ground_loss_pct);
        EXPECT_GT(r[i].conductor_loss_pct, 0);  // copper
    }
    EXPECT_LT(r.back().eff_pct, 20);  // a metre up on 40 m, the soil takes most
}

TEST(NecRunner, TheSameDeckRunsOnceAndEveryJobGetsItsResult) {
    Folder dir;
    const std::string count = dir / "count";
    const std::string wrapper = dir.script("nec2c", "echo run >> '" + count + "'\nexec nec2c \"$@\"\n");
    std::vector<NecJob> jobs = {job(20, 10, 7.1), job(20, 10, 7.2), job(20, 10, 7.1), job(20, 10, 7.2)};
    jobs[2].antenna.name = "another name, the same wire";
    EXPECT_EQ(distinct_runs(jobs), 2u);
    NecRunOptions o;
    o.program = wrapper;
    const std::vector<NecResult> r = run_nec(jobs, o);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(nec_test::read_text(count), "run\nrun\n");
    EXPECT_EQ(r[0].r_in_ohm, r[2].r_in_ohm);
    EXPECT_EQ(r[1].x_in_ohm, r[3].x_in_ohm);
    EXPECT_NE(r[0].x_in_ohm, r[1].x_in_ohm);
}

TEST(NecRunner, ResultsDoNotDependOnHowManyRunAtOnce) {
    std::vector<NecJob> jobs;
    for (double mhz : {3.6, 7.1, 10.12, 14.2, 18.1, 21.2}) jobs.push_back(job(20, 10, mhz));
    NecRunOptions one;
    one.jobs = 1;
    const std::vector<NecResult> serial = run_nec(jobs, one);
    const std::vector<NecResult> parallel = run_nec(jobs, {});
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(serial[i].r_in_ohm, parallel[i].r_in_ohm);
        EXPECT_EQ(serial[i].eff_pct, parallel[i].eff_pct);
    }
}

TEST(NecRunner, AMissingEngineSaysHowToInstallIt) {
    Folder empty;
    ScopedEnv path("PATH", empty.path());
    try {
        run_nec(std::vector<NecJob>{job(20, 10, 7.1)}, {});
        ADD_FAILURE() << "no error";
    } catch (const NecError& e) {
        EXPECT_STREQ(e.what(),
                     "nec2c was not found on PATH; the NEC-2 engine is needed for this. Install "
                     "it with: sudo apt-get install nec2c");
    }
    EXPECT_THROW(find_program("/nonexistent/nec2c"), NecError);
}

TEST(NecRunner, ARunPastTheTimeLimitIsStoppedAndLeavesNoFolder) {
    Folder tmp;
    Folder bin;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    const std::string pid_file = bin / "pid";
    const std::string slow = bin.script(
        "nec2c", "echo $$ > '" + pid_file + "'\necho 'reading the deck'\nexec sleep 30\n");
    NecRunOptions o;
    o.program = slow;
    o.timeout_s = 0.5;
    const auto start = std::chrono::steady_clock::now();
    try {
        run_nec(std::vector<NecJob>{job(20, 10, 7.1), job(20, 10, 14.2)}, o);
        ADD_FAILURE() << "no error";
    } catch (const NecError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("nec2c did not finish within 0.5 s at 7.1 MHz and was stopped"),
                  std::string::npos) << m;
        EXPECT_NE(m.find("Its last lines: reading the deck"), std::string::npos) << m;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(tmp.listing(), std::vector<std::string>{});
    EXPECT_FALSE(nec_test::process_alive(std::stoi(nec_test::read_text(pid_file))));
}

TEST(NecRunner, AFailedRunIsQuotedAndLeavesNoFolder) {
    Folder tmp;
    Folder bin;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    NecRunOptions o;
    o.program = bin.script("nec2c",
                           "printf '\\n  GEOMETRY DATA CARD ERROR\\n\\n' > \"$4\"\n"
                           "echo 'nec2c: something else went wrong' >&2\nexit 3\n");
    try {
        run_nec(std::vector<NecJob>{job(20, 10, 7.1)}, o);
        ADD_FAILURE() << "no error";
    } catch (const NecError& e) {
        EXPECT_STREQ(e.what(),
                     "nec2c failed with exit status 3 at 7.1 MHz. Its last lines: "
                     "GEOMETRY DATA CARD ERROR | nec2c: something else went wrong");
    }
    EXPECT_EQ(tmp.listing(), std::vector<std::string>{});
}

TEST(NecRunner, AnUnreadableOutputIsKeptWhereTheMessageSays) {
    Folder tmp;
    Folder bin;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    NecRunOptions o;
    o.program = bin.script("nec2c", "echo 'half a file' > \"$4\"\n");
    std::string message;
    try {
        run_nec(std::vector<NecJob>{job(20, 10, 7.1)}, o);
        ADD_FAILURE() << "no error";
    } catch (const NecError& e) {
        message = e.what();
    }
    const std::string prefix =
        "cannot read nec2c's output at 7.1 MHz: not a nec2c output file (no geometry "
        "echo); the output is kept in " + tmp.path() + "/";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix) << message;
    const std::string kept = message.substr(prefix.size());
    EXPECT_EQ(tmp.listing(), std::vector<std::string>{kept});
    EXPECT_TRUE(kept.starts_with("hfchain-nec-7.1MHz-") && kept.ends_with(".out")) << kept;
    EXPECT_EQ(nec_test::read_text(tmp / kept), "half a file\n");
}

TEST(NecRunner, AnInterruptEndsTheEngineAndRemovesItsFolders) {
    for (int sig : {SIGINT, SIGTERM}) {
        Folder tmp;
        Folder bin;
        const std::string pid_file = bin / "pids";
        const std::string slow = bin.script("nec2c", "[ \"$1\" = -v ] && { echo 'nec2c 1.3'; exit 0; }\n"
                                                     "echo $$ >> '" + pid_file + "'\nexec sleep 30\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TMPDIR", tmp.path().c_str(), 1);
            NecRunOptions o;
            o.program = slow;
            o.jobs = 2;
            try {
                run_nec(std::vector<NecJob>{job(20, 10, 7.1), job(20, 10, 14.2)}, o);
            } catch (...) {
            }
            _exit(0);
        }
        // Wait until both engines have started (however busy the machine), then interrupt.
        for (int i = 0; i < 6000; ++i) {
            const std::string pids = nec_test::read_text(pid_file);
            if (std::count(pids.begin(), pids.end(), '\n') >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(tmp.listing().size(), 2u);
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(tmp.listing(), std::vector<std::string>{}) << "signal " << sig;
        std::istringstream pids(nec_test::read_text(pid_file));
        for (int pid = 0; pids >> pid;) EXPECT_FALSE(nec_test::process_alive(pid)) << pid;
    }
}

namespace {

// Polls for `done` for up to a minute: generous enough for the busiest machine.
template <class Done>
bool eventually(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int lines_in(const std::string& path) {
    const std::string text = nec_test::read_text(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The way a signal came, what the program did with it, and what it left.
struct SignalCase {
    const char* what;
    const char* engine;  // the stand-in's body; it notes its pid in $PIDS first
    bool ignore_first;   // the signal ignored before the run, as nohup does
    int signal;
    bool ends_by_signal;  // else the run goes on to a result (status 0)
};

}  // namespace

TEST(NecRunner, SignalsEndTheVersionQueryAndAnIgnoredSignalStaysIgnored) {
    const SignalCase cases[] = {
        {"Ctrl-C while the engine answers -v", "[ \"$1\" = -v ] && exec sleep 30\nexec /usr/bin/nec2c \"$@\"\n",
         false, SIGINT, true},
        {"SIGTERM while the engine answers -v", "[ \"$1\" = -v ] && exec sleep 30\nexec /usr/bin/nec2c \"$@\"\n",
         false, SIGTERM, true},
        {"SIGHUP under nohup during a run",
         "[ \"$1\" = -v ] && { echo 'nec2c 1.3'; exit 0; }\nsleep 0.3\nexec /usr/bin/nec2c \"$@\"\n", true,
         SIGHUP, false},
    };
    for (const SignalCase& c : cases) {
        Folder tmp;
        Folder bin;
        const std::string pids = bin / "pids";
        const std::string engine = bin.script("nec2c", "echo $$ >> '" + pids + "'\n" + c.engine);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TMPDIR", tmp.path().c_str(), 1);
            if (c.ignore_first) signal(c.signal, SIG_IGN);
            NecRunOptions o;
            o.program = engine;
            o.cache_dir = bin / "cache";
            try {
                const auto r = run_nec(std::vector<NecJob>{job(20, 10, 7.1)}, o);
                _exit(r.size() == 1 && r[0].r_in_ohm > 0 ? 0 : 3);
            } catch (...) {
                _exit(4);
            }
        }
        ASSERT_TRUE(eventually([&] { return lines_in(pids) >= 1; })) << c.what;
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ends_by_signal)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << ": " << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
        std::istringstream started(nec_test::read_text(pids));
        for (int pid = 0; started >> pid;)
            EXPECT_TRUE(eventually([&] { return !nec_test::process_alive(pid); })) << c.what << ": " << pid;
        EXPECT_EQ(tmp.listing(), std::vector<std::string>{}) << c.what;
    }
}

TEST(NecRunner, AnEngineThatNeverAnswersVersionIsAskedOnceAndItsResultsAreKept) {
    Folder bin;
    const std::string log = bin / "log";
    const std::string engine = bin.script(
        "nec2c", "echo \"$1\" >> '" + log + "'\n[ \"$1\" = -v ] && exec sleep 30\nexec /usr/bin/nec2c \"$@\"\n");
    NecRunOptions o;
    o.program = engine;
    o.cache_dir = bin / "cache";
    const std::vector<NecJob> jobs{job(20, 10, 7.1)};
    const NecResult first = run_nec(jobs, o).front();
    const NecResult second = run_nec(jobs, o).front();
    EXPECT_EQ(second.r_in_ohm, first.r_in_ohm);
    // One question, one run: the second answer came from the cache.
    EXPECT_EQ(nec_test::read_text(log), "-v\n-i\n");
}

TEST(NecRunner, RunsInParallelUpToTheLimitAndNeverMoreThanOnePerCore) {
    Folder dir;
    std::filesystem::create_directory(dir / "live");
    // Each engine notes how many others were running when it started, then runs long
    // enough for the others to start beside it.
    const std::string wrapper = dir.script(
        "nec2c", "ls '" + (dir / "live") + "' | wc -l >> '" + (dir / "seen") + "'\n" +
                     "touch '" + (dir / "live") + "/'$$\nsleep 0.2\n/usr/bin/nec2c \"$@\"\nrc=$?\n" +
                     "rm '" + (dir / "live") + "/'$$\nexit $rc\n");
    std::vector<NecJob> jobs;
    for (double mhz : {3.6, 5.36, 7.1, 10.12, 14.2, 18.1, 21.2, 24.9}) jobs.push_back(job(20, 10, mhz));
    const auto most_at_once = [&](const NecRunOptions& o) {
        std::filesystem::remove(dir / "seen");
        run_nec(jobs, o);
        std::istringstream seen(nec_test::read_text(dir / "seen"));
        int most = 0;
        for (int others = 0; seen >> others;) most = std::max(most, others + 1);
        return most;
    };
    NecRunOptions o;
    o.program = wrapper;
    o.jobs = 1;
    EXPECT_EQ(most_at_once(o), 1);
    o.jobs = 4;
    const int four = most_at_once(o);
    EXPECT_GE(four, 2);
    EXPECT_LE(four, 4);

    // Two cores allowed to this process: two engines at most, whatever --jobs says.
    cpu_set_t before, two;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "needs two cores";
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two), ++taken;
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    o.jobs = 8;
    const int capped = most_at_once(o);
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_LE(capped, 2);
    EXPECT_GE(capped, 1);
}
