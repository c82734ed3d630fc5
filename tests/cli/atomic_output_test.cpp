// A command's output that is a pipe is written into, never replaced.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "command_run.h"

namespace {

class AtomicOutputFiles : public CommandFolder {};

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

}  // namespace
