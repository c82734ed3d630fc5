#pragma once
// A stream onto a descriptor (stderr) that writes each complete line in one write(2):
// a message is never seen in pieces, even when the process ends between two of them
// (a signal, a vanished terminal) or another process writes to the same terminal.

#include <streambuf>
#include <string>

class LineWriter : public std::streambuf {
public:
    explicit LineWriter(int fd) : fd_(fd) {}
    ~LineWriter() override { sync(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    /// Writes what is held, complete lines or not (a prompt, a progress bar's line).
    int sync() override;

private:
    /// Writes every complete line held, in one write.
    bool write_lines();
    bool write_all(std::size_t count);

    int fd_;
    std::string held_;
};
