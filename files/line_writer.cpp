#include "files/line_writer.h"

#include <unistd.h>

#include <cerrno>

bool LineWriter::write_all(std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, held_.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            held_.erase(0, count);  // a stderr that fails is not retried forever
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    held_.erase(0, count);
    return true;
}

bool LineWriter::write_lines() {
    const std::size_t end = held_.rfind('\n');
    return end == std::string::npos || write_all(end + 1);
}

LineWriter::int_type LineWriter::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return sync() == 0 ? 0 : traits_type::eof();
    held_ += traits_type::to_char_type(ch);
    if (ch == '\n' && !write_lines()) return traits_type::eof();
    return ch;
}

std::streamsize LineWriter::xsputn(const char* text, std::streamsize count) {
    held_.append(text, static_cast<std::size_t>(count));
    if (std::char_traits<char>::find(text, static_cast<std::size_t>(count), '\n') && !write_lines()) return 0;
    return count;
}

int LineWriter::sync() { return held_.empty() || write_all(held_.size()) ? 0 : -1; }
