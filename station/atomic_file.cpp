#include "station/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "station/station.h"
#include "station/temp_files.h"

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void fail(const std::string& path, int err) {
    throw FileError(path + ": cannot write: " + std::strerror(err));
}

/// A link is followed, so that the file it names is replaced and the link itself stays.
std::string followed(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ignored;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, ignored);
    return target.empty() ? path : target.string();
}

/// The new file takes the old one's permission bits and, where the user may give them,
/// its owner and group; a new file gets 0666 less the umask.
bool take_metadata(int fd, const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return false;
        return ::fchmod(fd, st.st_mode & 07777) == 0;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void write_file_atomically(const std::string& named, std::string_view content) {
    const std::string path = followed(named);
    // A device or a pipe (/dev/null, /dev/stdout) is written into: renaming over it
    // would put a plain file in its place, for every program on the machine.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail(named, errno);
        if (!write_all(fd, content)) {
            const int err = errno;
            ::close(fd);
            fail(named, err);
        }
        if (::close(fd) != 0) fail(named, errno);
        return;
    }
    const std::string folder = folder_of(path);
    std::string temp = folder + "/." + base_of(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(named, errno);
    const TempFileGuard guard(temp.c_str());
    const auto abandon = [&] {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        fail(named, err);
    };
    if (!take_metadata(fd, path)) abandon();
    if (!write_all(fd, content)) abandon();
    if (::fsync(fd) != 0) abandon();
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(named, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(named, err);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
