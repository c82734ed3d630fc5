// One policy for every file the program writes: each writer, from edit's Q to the
// plots, goes through the one atomic writer, so each case below holds for each of them.
// A case may change what a command is about to replace just before it commits, as
// another program could while a long sweep runs.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "cli/commands.h"
#include "command_run.h"
#include "files/atomic_output.h"

namespace {

namespace fs = std::filesystem;

// A writer: how to make the program write `target` (after its start, the case's action
// runs just before the commit).
struct Writer {
    const char* name;
    std::function<CommandRun(const std::string& target)> run;
};

CommandRun command(std::vector<std::string> args, const std::string& target) {
    args.push_back(target);
    return run_command(args);
}

// edit's end by Q: the file as it stood when edit started, written with what the
// screen left (the screen itself needs a terminal: tests/terminal/edit_test.cpp).
CommandRun edit_q(const std::string& target) {
    FileTarget start = FileTarget::resolve(target);
    std::ostringstream out, err;
    CliIo io{out, err};
    const int status = save_edited_station(std::move(start), preset_station("g5rv"), io);
    return {status, out.str(), err.str()};
}

const std::vector<std::string> kSweep = {"sweep", "--preset", "g5rv", "--from", "7", "--to",
                                         "7.2", "--step", "0.1", "--quiet"};

std::vector<std::string> with(std::vector<std::string> args, const char* option) {
    args.push_back(option);
    return args;
}

const Writer kWriters[] = {
    {"edit's Q", edit_q},
    {"nec --deck", [](const std::string& t) { return command({"nec", "--preset", "g5rv", "--mhz", "7.1", "--deck"}, t); }},
    {"sweep -o", [](const std::string& t) { return command(with(kSweep, "-o"), t); }},
    {"sweep --s1p", [](const std::string& t) { return command(with(kSweep, "--s1p"), t); }},
    {"sweep --svg", [](const std::string& t) { return command(with(kSweep, "--svg"), t); }},
    {"sweep --smith", [](const std::string& t) { return command(with(kSweep, "--smith"), t); }},
    {"scan -o", [](const std::string& t) {
         return command({"scan", "--preset", "g5rv", "--vary", "coax.length_m=10:12:1", "--mhz", "7",
                         "--quiet", "-o"}, t);
     }},
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class FileWriters : public CommandFolder {
protected:
    void SetUp() override {
        // edit's fallback copy goes to the temporary folder: this one.
        if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
        ::setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        run_before_each_commit({});
        if (old_tmpdir_)
            ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    /// The hidden temporaries in `folder` (none once a writer is done).
    static std::vector<std::string> temporaries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with(".")) names.push_back(e.path().filename());
        return names;
    }
    static struct stat stat_of(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st;
    }
    std::optional<std::string> old_tmpdir_;
};

TEST_F(FileWriters, ALinkIsWrittenThroughAndStaysALink) {
    // A link to a file not yet there names the file to create.
    for (const bool exists : {true, false})
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(std::string(w.name) + (exists ? "" : ", link to a new file"));
            fs::create_directories(dir_ / "real");
            const std::string real = exists ? write("real/out", "old\n") : path("real/out");
            fs::create_symlink("real/out", dir_ / "out");
            const CommandRun r = w.run(path("out"));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::is_symlink(dir_ / "out"));
            ASSERT_TRUE(fs::is_regular_file(real));
            EXPECT_NE(read(real), "old\n");
            EXPECT_FALSE(read(real).empty());
            EXPECT_EQ(temporaries(dir_ / "real"), std::vector<std::string>{});
            fs::remove_all(dir_ / "real");
            fs::remove(dir_ / "out");
        }
}

TEST_F(FileWriters, TheOwnerAndTheModeOfTheOldFileStay) {
    const bool root = ::geteuid() == 0;  // only root may give a file to another user
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const std::string target = write("out", "old\n");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
        }
        const CommandRun r = w.run(target);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(read(target), "old\n");
        const struct stat st = stat_of(target);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        EXPECT_EQ(temporaries(dir_), std::vector<std::string>{});
        fs::remove(target);
    }
}

// What the target's name holds is changed after the command started: each writer
// refuses, says why in one line, and leaves every file as the change left it.
struct Change {
    const char* what;
    const char* reason;  ///< in the first line of the error
    std::function<void(const fs::path& dir)> act;
    std::function<void(const fs::path& dir)> check;  ///< nothing written anywhere
};

const Change kChanges[] = {
    {"a link planted over the target", "not written: it became a symbolic link after the command started",
     [](const fs::path& d) {
         fs::remove(d / "out");
         fs::create_symlink("victim", d / "out");
     },
     [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "out"));
         EXPECT_EQ(read_file_text((d / "victim").string()), "victim\n");
     }},
    {"another file renamed over the target", "not written: it changed to another file after the command started",
     [](const fs::path& d) {
         std::ofstream(d / "other") << "other\n";
         fs::rename(d / "other", d / "out");
     },
     [](const fs::path& d) { EXPECT_EQ(read_file_text((d / "out").string()), "other\n"); }},
    // A writer that opened its temporary again by name would write into, or rename,
    // whatever is under that name by then.
    {"the temporary swapped for another file", "not written: its temporary file was replaced while it was written",
     [](const fs::path& d) {
         std::vector<fs::path> temporaries;
         for (const auto& e : fs::directory_iterator(d))
             if (e.path().filename().string().starts_with(".out.")) temporaries.push_back(e.path());
         ASSERT_EQ(temporaries.size(), 1u);
         fs::rename(temporaries[0], d / "moved");
         std::ofstream(d / "planted") << "planted\n";  // also kept under a name to check
         fs::create_hard_link(d / "planted", temporaries[0]);
     },
     [](const fs::path& d) {
         EXPECT_EQ(read_file_text((d / "out").string()), "old\n");
         EXPECT_EQ(read_file_text((d / "planted").string()), "planted\n");
     }},
};

TEST_F(FileWriters, ATargetChangedAfterTheStartIsRefusedAndLeftAlone) {
    for (const Change& c : kChanges) {
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.name);
            const fs::path d = dir_ / "case";
            fs::create_directories(d);
            std::ofstream(d / "out") << "old\n";
            std::ofstream(d / "victim") << "victim\n";
            bool acted = false;  // at the first commit only, not at edit's fallback copy
            run_before_each_commit([&] {
                if (!std::exchange(acted, true)) c.act(d);
            });
            const CommandRun r = w.run((d / "out").string());
            run_before_each_commit({});
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(first_line(r.err).rfind("hfchain: " + (d / "out").string() + ": " + c.reason, 0), 0u)
                << r.err;
            c.check(d);
            fs::remove_all(d);
            for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());  // edit's copy
        }
    }
}

}  // namespace
