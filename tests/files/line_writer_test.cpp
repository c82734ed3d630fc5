// Message lines go out whole: over a packet socket each write(2) arrives as one packet,
// so the test sees exactly how the lines were cut into writes.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/line_writer.h"

namespace {

// Every packet waiting on `fd`, in order.
std::vector<std::string> packets(int fd) {
    std::vector<std::string> out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) return out;
        out.emplace_back(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

TEST(LineWriter, EachLineBuiltInPiecesIsOneWriteAndAnUnfinishedOneWaitsForFlush) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    {
        LineWriter lines(fds[0]);
        std::ostream err(&lines);
        err << "hfchain: " << "/home/ham/station.toml" << " left as it was" << " (the program did not end by Q)\n";
        err << "hfchain: warning: " << 3 << " points" << '\n' << "two lines " << "at once\nand a third\n";
        EXPECT_EQ(packets(fds[1]),
                  (std::vector<std::string>{"hfchain: /home/ham/station.toml left as it was (the program did not end by Q)\n",
                                            "hfchain: warning: 3 points\n", "two lines at once\nand a third\n"}));
        err << "[#####-----]  50 %";
        EXPECT_EQ(packets(fds[1]), std::vector<std::string>{});
        err.flush();
        EXPECT_EQ(packets(fds[1]), std::vector<std::string>{"[#####-----]  50 %"});
        err << "the end, written when the writer goes";
    }
    EXPECT_EQ(packets(fds[1]), std::vector<std::string>{"the end, written when the writer goes"});
    ::close(fds[0]);
    ::close(fds[1]);
}
