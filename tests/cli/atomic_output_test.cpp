// The streaming atomic output: a target is replaced only on commit, an abandoned output
// leaves it and no temporary, and a pipe or device is written into, never replaced.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <thread>

#include "command_run.h"
#include "station/atomic_output.h"
#include "station/station.h"

namespace {

class AtomicOutputFiles : public CommandFolder {};

TEST_F(AtomicOutputFiles, ReplacesOnlyOnCommitAndLeavesNoTemporary) {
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
    EXPECT_THROW(AtomicOutput(path("missing/out.csv")), FileError);
}

TEST_F(AtomicOutputFiles, APipeIsWrittenIntoNotReplaced) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read(fifo); });
    const CommandRun r = run_command({"sweep", "--preset", "g5rv", "--from", "7", "--to", "7.3",
                                      "--step", "0.1", "-o", fifo});
    reader.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(received.rfind("mhz,coax_r_in_ohm,", 0), 0u) << received;
    EXPECT_NE(received.find("\r\n7.3,"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(listing(), std::vector<std::string>{"pipe"});
}

TEST_F(AtomicOutputFiles, ASignalMidWriteRemovesTheTemporaryAndStillEndsTheProgram) {
    const std::string target = write("out.csv", "old\n");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicOutput out(target);
            out.stream() << "half a file" << std::flush;
            ::raise(sig);
            ::_exit(0);  // reached only if the signal did not end the program
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(read(target), "old\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"out.csv"}) << "signal " << sig;
    }
}

}  // namespace
