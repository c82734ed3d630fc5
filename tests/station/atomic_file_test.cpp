// The atomic writer: the whole new text or the old file, never a mixture or a leftover.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "station/atomic_file.h"
#include "station/station.h"

namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hfchain-atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream os;
        os << in.rdbuf();
        return os.str();
    }
    std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(AtomicFile, CreatesAndReplacesLeavingOnlyTheFile) {
    const std::string path = (dir_ / "st.toml").string();
    write_file_atomically(path, "first\n");
    EXPECT_EQ(read(path), "first\n");
    ::chmod(path.c_str(), 0640);
    write_file_atomically(path, std::string(100000, 'x'));
    EXPECT_EQ(read(path), std::string(100000, 'x'));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(entries(), 1u) << "no temporary file left";
}

TEST_F(AtomicFile, MissingFolderIsAFileErrorNamingTheFile) {
    const std::string path = (dir_ / "gone" / "st.toml").string();
    try {
        write_file_atomically(path, "x");
        ADD_FAILURE() << "wrote into a folder that does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": cannot write: No such file or directory");
    }
    EXPECT_EQ(entries(), 0u);
}

TEST_F(AtomicFile, ALinkStaysAndTheFileItNamesIsReplaced) {
    fs::create_directory(dir_ / "real");
    write_file_atomically((dir_ / "real" / "st.toml").string(), "old\n");
    fs::create_symlink("real/st.toml", dir_ / "link.toml");
    write_file_atomically((dir_ / "link.toml").string(), "new\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.toml"));
    EXPECT_EQ(read(dir_ / "real" / "st.toml"), "new\n");
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 1) << "no temporary left";
}

// Renaming onto a folder fails after the temporary was written: it must not stay.
TEST_F(AtomicFile, FailedRenameLeavesTheTargetAndNoTemporary) {
    fs::create_directory(dir_ / "target");
    EXPECT_THROW(write_file_atomically((dir_ / "target").string(), "x"), FileError);
    EXPECT_TRUE(fs::is_directory(dir_ / "target"));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace

// A pipe or a device (as /dev/null) is written into, never replaced by a plain file.
TEST_F(AtomicFile, APipeIsWrittenIntoAndStaysAPipe) {
    const std::string pipe = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read(pipe); });
    write_file_atomically(pipe, "through the pipe\n");
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(), 1u) << "no temporary left";
}
