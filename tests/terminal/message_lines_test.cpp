// The program's messages as the terminal receives them: each line in one write(2), so a
// process that ends between two writes (a signal, a vanished terminal) never leaves half
// a line. Its stderr is a packet socket here, where each write arrives as one packet.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProgramRun {
    int status = -1;
    std::vector<std::string> writes;  // to stderr, one per write(2)
};

ProgramRun run(std::vector<std::string> args) {
    ProgramRun r;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return r;
    args.insert(args.begin(), HFCHAIN_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, HFCHAIN_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return r;
    }
    // Every packet until the program's end closes its side.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fds[1], buf, sizeof buf, 0);
        if (n <= 0) break;
        r.writes.emplace_back(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[1]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

}  // namespace

TEST(MessageLines, EveryMessageLineOfTheCommandLineIsOneWrite) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"show", "--preset", "nowhere"}, 2},
        {{"show", "/nonexistent/home.toml"}, 1},
        {{"merge", "/nonexistent/s1.csv"}, 1},
        {{"frobnicate"}, 2},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        ASSERT_FALSE(r.writes.empty()) << c.args[0];
        for (const std::string& w : r.writes) {
            // One line, whole: it ends the write, and no other line ends inside it.
            EXPECT_TRUE(w.ends_with('\n')) << '"' << w << '"';
            EXPECT_EQ(w.find('\n'), w.size() - 1) << '"' << w << '"';
            EXPECT_TRUE(w.starts_with("hfchain") || w.starts_with("Try ")) << '"' << w << '"';
        }
    }
}
