// The atomic writer: the whole new text or the old file, never a mixture or a leftover,
// whether the writer is abandoned, fails, or is ended by a signal.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "files/atomic_output.h"
#include "files/signals.h"
#include "files/temp_name.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class AtomicFile : public CommandFolder {};

TEST_F(AtomicFile, CreatesAndReplacesLeavingOnlyTheFile) {
    const std::string p = path("st.toml");
    write_file_atomically(p, "first\n");
    EXPECT_EQ(read(p), "first\n");
    ::chmod(p.c_str(), 0640);
    write_file_atomically(p, std::string(100000, 'x'));
    EXPECT_EQ(read(p), std::string(100000, 'x'));
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(listing(), std::vector<std::string>{"st.toml"}) << "no temporary file left";
}

TEST_F(AtomicFile, ReplacesOnlyOnCommitAndAnAbandonedOutputLeavesNoTemporary) {
    const std::string target = write("out.csv", "old\n");
    {
        AtomicOutput out(target);
        out.stream() << "new\n";
        EXPECT_EQ(read(target), "old\n");  // not yet
        EXPECT_EQ(listing().size(), 2u);   // the target and its temporary
    }  // abandoned, as when an exception leaves the command
    EXPECT_EQ(read(target), "old\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.csv"});
    {
        AtomicOutput out(target);
        out.stream() << "new\n";
        out.commit();
    }
    EXPECT_EQ(read(target), "new\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.csv"});
}

TEST_F(AtomicFile, AFailureIsAFileErrorNamingTheFileAndTheReason) {
    fs::create_directory(dir_ / "target");
    const struct {
        std::string path, message;
    } cases[] = {
        {path("gone/st.toml"), path("gone/st.toml") + ": cannot write: No such file or directory"},
        // Renaming onto a folder fails: neither it nor a temporary may be left changed.
        {path("target"), path("target") + ": cannot write: Is a directory"},
        // A device that is full says so, as a full disk does.
        {"/dev/full", "/dev/full: cannot write: No space left on device"},
    };
    for (const auto& c : cases) {
        try {
            write_file_atomically(c.path, "x");
            ADD_FAILURE() << "wrote " << c.path;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "target"));
    EXPECT_EQ(listing(), std::vector<std::string>{"target"});
}

// A pipe or a device (as /dev/null) is written into, never replaced by a plain file.
TEST_F(AtomicFile, APipeIsWrittenIntoAndStaysAPipe) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read(pipe); });
    write_file_atomically(pipe, "through the pipe\n");
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(listing(), std::vector<std::string>{"pipe"}) << "no temporary left";
}

// Runs `body` in a child and returns its wait status.
template <class Body>
int in_child(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Runs `body` in a child, then sends it `sig` from here once it is done, and returns
// its wait status.
template <class Body>
int signalled_child(int sig, Body body) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        for (int i = 0; i < 500; ++i) ::usleep(10000);  // the signal ends it long before
        ::_exit(0);
    }
    char byte = 0;
    if (::read(ready[0], &byte, 1) == 1) ::kill(child, sig);
    ::close(ready[0]);
    ::close(ready[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(AtomicFile, EveryEndingSignalMidWriteRemovesTheTemporaryAndStillEndsTheProgram) {
    const std::string target = write("out.csv", "old\n");
    for (int sig : kCleanupSignals) {
        std::optional<AtomicOutput> out;
        const int status = signalled_child(sig, [&] {
            out.emplace(target);
            out->stream() << "half a file" << std::flush;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig) << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(read(target), "old\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"out.csv"}) << strsignal(sig);
    }
}

// `ulimit -f`: the kernel's SIGXFSZ does not end the program; the write fails, and says so.
TEST_F(AtomicFile, TheFileSizeLimitIsAFileTooLargeError) {
    const std::string target = write("out.csv", "old\n");
    const int status = in_child([&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            AtomicOutput out(target);
            out.stream() << std::string(100000, 'x');
            out.commit();
        } catch (const FileError& e) {
            ::_exit(std::string(e.what()) == target + ": cannot write: File too large" ? 7 : 8);
        }
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(read(target), "old\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.csv"});
}

TEST_F(AtomicFile, ALongNameStillGetsATemporaryBesideIt) {
    for (std::size_t length : {200u, 247u, 250u, 255u}) {
        const std::string target = path(std::string(length, 'n'));
        write_file_atomically(target, "first\n");
        write_file_atomically(target, "second\n");
        EXPECT_EQ(read(target), "second\n") << length;
        EXPECT_EQ(listing().size(), 1u) << length;
        fs::remove(target);
    }
}

TEST(FittedName, ShortensOnlyTheStemAndNeverInsideACharacter) {
    const struct {
        std::string prefix, stem, suffix;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {".", "out.csv", ".abcdef", 255, ".out.csv.abcdef"},
        {".", std::string(250, 'n'), ".abcdef", 255, "." + std::string(247, 'n') + ".abcdef"},
        {"hfchain-", "st\xc3\xa9", "-X.toml", 18, "hfchain-st-X.toml"},  // é is two bytes
        {"hfchain-", "st\xc3\xa9", "-X.toml", 19, "hfchain-st\xc3\xa9-X.toml"},
        {"long-prefix-", "stem", "-suffix", 10, "long-prefix--suffix"},
    };
    for (const auto& c : cases) EXPECT_EQ(fitted_name(c.prefix, c.stem, c.suffix, c.max), c.expected);
}

}  // namespace
