#include "files/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "files/file_error.h"

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw FileError(path + ": cannot read: " + why);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string size_text(std::size_t bytes) {
    constexpr std::size_t kKi = 1024, kMi = kKi * kKi, kGi = kMi * kKi;
    if (bytes >= kGi && bytes % kGi == 0) return std::to_string(bytes / kGi) + " GiB";
    if (bytes >= kMi && bytes % kMi == 0) return std::to_string(bytes / kMi) + " MiB";
    if (bytes >= kKi && bytes % kKi == 0) return std::to_string(bytes / kKi) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string read_regular_file(const std::string& path, std::size_t max_bytes, Links links) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    const Descriptor file{::open(path.c_str(), flags)};
    if (file.fd < 0) {
        if (errno == ELOOP && links == Links::Refuse) refuse(path, "it is a symbolic link");
        refuse(path, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) refuse(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) refuse(path, "it is a folder");
    if (!S_ISREG(st.st_mode)) refuse(path, "not a regular file (a device, a pipe or a socket)");
    if (static_cast<std::size_t>(st.st_size) > max_bytes)
        refuse(path, "larger than " + size_text(max_bytes));
    // Back to blocking reads, which a regular file never waits on anyway.
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // The file may grow while it is read: one byte past the bound is enough to know.
    for (;;) {
        if (done == text.size()) {
            if (text.size() > max_bytes) refuse(path, "larger than " + size_text(max_bytes));
            text.resize(std::min(max_bytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(file.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse(path, std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > max_bytes) refuse(path, "larger than " + size_text(max_bytes));
    text.resize(done);
    return text;
}
