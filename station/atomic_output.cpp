#include "station/atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "station/station.h"

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits the file should end with: its own, or 0666 less the umask.
mode_t mode_for(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicOutput::AtomicOutput(std::string path) : path_(std::move(path)) {
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        direct_ = done_ = true;
        out_.open(path_, std::ios::binary);
        if (!out_) throw FileError(path_ + ": cannot write: " + std::strerror(errno ? errno : EIO));
        return;
    }
    const auto slash = path_.rfind('/');
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    temp_ = folder_of(path_) + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) throw FileError(path_ + ": cannot write: " + std::strerror(errno));
    guard_ = std::make_unique<TempFileGuard>(temp_.c_str());
    const bool moded = ::fchmod(fd, mode_for(path_)) == 0;
    const int err = errno;
    ::close(fd);
    if (!moded) fail(err);
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) fail(errno);
}

AtomicOutput::~AtomicOutput() {
    if (!done_) ::unlink(temp_.c_str());
}

void AtomicOutput::fail(int err) {
    done_ = true;
    ::unlink(temp_.c_str());
    throw FileError(path_ + ": cannot write: " + std::strerror(err ? err : EIO));
}

void AtomicOutput::commit() {
    errno = 0;
    if (direct_) {
        out_.flush();
        if (!out_) throw FileError(path_ + ": cannot write: " + std::strerror(errno ? errno : EIO));
        return;
    }
    out_.flush();
    if (!out_) fail(errno);
    out_.close();
    if (out_.fail()) fail(errno);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        fail(err);
    }
    ::close(fd);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(errno);
    done_ = true;
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
