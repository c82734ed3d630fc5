#include "files/atomic_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <utility>
#include <vector>

#include "files/temp_guard.h"
#include "files/temp_name.h"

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

/// The path a link ends at; the path itself when it is not a link.
std::string followed(const std::string& path, bool& link) {
    struct stat st;
    link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (!link) return path;
    // weakly_canonical stops at a link whose file does not exist yet; such a link names
    // the file to create, so the links themselves are followed first (as the kernel
    // would, at most 40 of them).
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path end = path;
    for (int hops = 0; hops < 40 && ::lstat(end.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        const fs::path to = fs::read_symlink(end, ignored);
        if (ignored) break;
        end = to.is_absolute() ? to : end.parent_path() / to;
    }
    const fs::path target = fs::weakly_canonical(end, ignored);
    return target.empty() ? path : target.string();
}

std::function<void()>& before_commit() {
    static std::function<void()> action;
    return action;
}

/// A stream buffer straight onto a descriptor, keeping the reason of the first failed
/// write (an ofstream keeps only that something failed).
class DescriptorBuffer : public std::streambuf {
public:
    /// `write_back_early`: the descriptor is a file of our own that will be made durable
    /// at the end; its written pages are handed to the disk as the writing goes on.
    DescriptorBuffer(int fd, bool write_back_early)
        : fd_(fd), write_back_early_(write_back_early), buf_(1 << 16) {
        setp(buf_.data(), buf_.data() + buf_.size());
    }
    int error() const { return error_; }
    bool drain() { return sync() == 0; }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override {
        if (error_ != 0 || !write_all(pbase(), pptr())) return -1;
        setp(buf_.data(), buf_.data() + buf_.size());
        return 0;
    }
    // A long text (a whole chunk of a sweep's points) goes to the file as it stands,
    // after what is buffered, rather than being copied through the buffer first.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n < static_cast<std::streamsize>(buf_.size() / 4)) return std::streambuf::xsputn(s, n);
        if (!drain() || !write_all(s, s + n)) return 0;
        return n;
    }

private:
    bool write_all(const char* p, const char* end) {
        while (p < end) {
            const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(end - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n == 0 ? ENOSPC : errno;
                return false;
            }
            p += n;
            written_ += static_cast<off_t>(n);
        }
        if (write_back_early_ && written_ - handed_ >= kWriteBackStep) {
            // Only a start of the write-back, never a wait for it: the fsync before the
            // rename still makes the file durable, but finds little left to write, so a
            // long output does not end with one long wait for the disk. A file system
            // that cannot do this is simply left to the fsync.
            (void)::sync_file_range(fd_, handed_, written_ - handed_, SYNC_FILE_RANGE_WRITE);
            handed_ = written_;
        }
        return true;
    }

    static constexpr off_t kWriteBackStep = off_t{4} << 20;
    int fd_;
    bool write_back_early_;
    off_t written_ = 0;  ///< bytes written so far
    off_t handed_ = 0;   ///< bytes whose write-back was started
    std::vector<char> buf_;
    int error_ = 0;
};

mode_t umask_now() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

/// A hidden name beside the target, unique by six random letters.
std::string temporary_name(const std::string& base) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        const auto seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string tail = ".";
    for (unsigned char b : bytes) tail += kLetters[b % (sizeof kLetters - 1)];
    return fitted_name(".", base, tail);
}

}  // namespace

// ---- The target, as it stood at the start ------------------------------------------------

FileTarget FileTarget::resolve(const std::string& path) {
    FileTarget t;
    t.named_ = path;
    t.path_ = followed(path, t.link_);
    t.base_ = base_of(t.path_);
    t.folder_ = ::open(folder_of(t.path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not list still takes files.
    if (t.folder_ < 0 && errno == EACCES)
        t.folder_ = ::open(folder_of(t.path_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (t.folder_ < 0) t.folder_errno_ = errno;
    struct stat st;
    if (::stat(t.path_.c_str(), &st) == 0) {
        t.existed_ = true;
        t.regular_ = S_ISREG(st.st_mode);
        t.dev_ = st.st_dev;
        t.ino_ = st.st_ino;
        t.mode_ = st.st_mode & 07777;
        t.uid_ = st.st_uid;
        t.gid_ = st.st_gid;
    }
    return t;
}

FileTarget FileTarget::resolve_own(const std::string& path) {
    FileTarget t;
    t.named_ = t.path_ = path;
    t.own_ = true;
    t.base_ = base_of(path);
    t.folder_ = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (t.folder_ < 0) t.folder_errno_ = errno;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        t.existed_ = true;  // replaced, whatever it is; the new file gets a new file's mode
        t.dev_ = st.st_dev;
        t.ino_ = st.st_ino;
    }
    t.mode_ = 0666 & ~umask_now();
    t.uid_ = ::geteuid();
    t.gid_ = ::getegid();
    return t;
}

FileTarget::FileTarget(FileTarget&& other) noexcept { *this = std::move(other); }

FileTarget& FileTarget::operator=(FileTarget&& other) noexcept {
    if (this == &other) return *this;
    if (folder_ >= 0) ::close(folder_);
    named_ = std::move(other.named_);
    path_ = std::move(other.path_);
    base_ = std::move(other.base_);
    folder_ = std::exchange(other.folder_, -1);
    folder_errno_ = other.folder_errno_;
    link_ = other.link_;
    existed_ = other.existed_;
    regular_ = other.regular_;
    own_ = other.own_;
    dev_ = other.dev_;
    ino_ = other.ino_;
    mode_ = other.mode_;
    uid_ = other.uid_;
    gid_ = other.gid_;
    return *this;
}

FileTarget::~FileTarget() {
    if (folder_ >= 0) ::close(folder_);
}

// ---- The writer ---------------------------------------------------------------------------

struct AtomicOutput::Impl {
    FileTarget target;
    std::string temp;  ///< the temporary's name in the target's folder; "" when direct
    int fd = -1;
    std::unique_ptr<DescriptorBuffer> buffer;
    std::unique_ptr<std::ostream> out;
    std::unique_ptr<TempFileGuard> guard;  ///< removes the temporary on a signal
    bool done = false;

    explicit Impl(FileTarget t) : target(std::move(t)) {}

    [[noreturn]] void refuse(const std::string& why) {
        abandon();
        throw FileError(target.named_ + ": not written: " + why);
    }
    [[noreturn]] void fail(int err) {
        abandon();
        throw FileError(target.named_ + ": cannot write: " + std::strerror(err ? err : EIO));
    }
    void abandon() {
        if (done) return;
        done = true;
        guard.reset();
        if (fd >= 0) ::close(std::exchange(fd, -1));
        if (!temp.empty()) ::unlinkat(target.folder_, temp.c_str(), 0);
    }

    void open_direct() {
        fd = ::open(target.path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) fail(errno);
    }

    void open_temporary() {
        if (target.folder_ < 0) fail(target.folder_errno_);
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = temporary_name(target.base_);
            struct stat taken;
            if (::fstatat(target.folder_, temp.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
            // Guarded before it exists, so that no moment is left in which a signal could
            // find the file made and not yet guarded.
            guard = std::make_unique<TempFileGuard>(target.folder_, temp.c_str());
            fd = ::openat(target.folder_, temp.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) break;
            const int err = errno;
            guard.reset();
            if (err != EEXIST) {
                temp.clear();
                fail(err);
            }
        }
        if (fd < 0) {
            temp.clear();
            fail(EEXIST);
        }
        if (!take_metadata()) fail(errno);
    }

    /// The old file's owner and mode, or 0666 less the umask for a new one. The owner
    /// first: a change of owner clears the set-id bits.
    bool take_metadata() {
        if (!target.existed_) return ::fchmod(fd, 0666 & ~umask_now()) == 0;
        if (::fchown(fd, target.uid_, target.gid_) != 0) {
            if (errno != EPERM) return false;
            ::fchown(fd, static_cast<uid_t>(-1), target.gid_);  // the group, where it may be given
        }
        return ::fchmod(fd, target.mode_) == 0;
    }

    /// The name the temporary was created under still holds it.
    bool temporary_is_ours() {
        struct stat mine, there;
        if (::fstat(fd, &mine) != 0) return false;
        if (::fstatat(target.folder_, temp.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return false;
        return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }

    /// Refuses a target that became a link or another file since the start.
    void check_target() {
        if (target.link_) {
            bool still_link = false;
            if (followed(target.named_, still_link) != target.path_ || !still_link)
                refuse("the link now names another file than when the command started");
        }
        const int now = ::openat(target.folder_, target.base_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (now < 0) {
            if (errno == ENOENT) return;  // gone meanwhile, or new: the file is created
            fail(errno);
        }
        struct stat st;
        const int got = ::fstat(now, &st);
        const int err = errno;
        ::close(now);
        if (got != 0) fail(err);
        if (S_ISLNK(st.st_mode) && !target.own_) refuse("it became a symbolic link after the command started");
        if (!target.existed_ || st.st_dev != target.dev_ || st.st_ino != target.ino_)
            refuse("it changed to another file after the command started");
    }

    void commit() {
        if (done) return;
        if (before_commit()) before_commit()();
        out->flush();
        if (!buffer->drain() || !*out) fail(buffer->error());
        if (temp.empty()) {  // written into a device or a pipe
            done = true;
            if (::close(std::exchange(fd, -1)) != 0) throw FileError(target.named_ + ": cannot write: " + std::strerror(errno));
            return;
        }
        if (::fsync(fd) != 0) fail(errno);
        if (!temporary_is_ours()) {
            temp.clear();  // what is under that name now is someone else's
            refuse("its temporary file was replaced while it was written");
        }
        check_target();
        if (::renameat(target.folder_, temp.c_str(), target.folder_, target.base_.c_str()) != 0) fail(errno);
        done = true;
        guard.reset();
        const int closed = ::close(std::exchange(fd, -1));
        (void)closed;  // the data reached the disk by fsync; the rename is done
        // The rename itself reaches the disk with the folder's entry.
        ::fsync(target.folder_);
    }
};

AtomicOutput::AtomicOutput(FileTarget target) : impl_(std::make_unique<Impl>(std::move(target))) {
    if (impl_->target.existed_ && !impl_->target.regular_)
        impl_->open_direct();
    else
        impl_->open_temporary();
    impl_->buffer = std::make_unique<DescriptorBuffer>(impl_->fd, !impl_->temp.empty());
    impl_->out = std::make_unique<std::ostream>(impl_->buffer.get());
}

AtomicOutput::~AtomicOutput() {
    if (!impl_->done && impl_->temp.empty() && impl_->fd >= 0) {
        impl_->buffer->drain();  // a device or a pipe gets what was written
        ::close(impl_->fd);
        impl_->done = true;
    }
    impl_->abandon();
}

std::ostream& AtomicOutput::stream() { return *impl_->out; }

void AtomicOutput::commit() { impl_->commit(); }

void write_file_atomically(FileTarget target, std::string_view content) {
    AtomicOutput out(std::move(target));
    out.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    out.commit();
}

void write_file_atomically(const std::string& path, std::string_view content) {
    write_file_atomically(FileTarget::resolve(path), content);
}

void run_before_each_commit(std::function<void()> action) { before_commit() = std::move(action); }
