#pragma once
// A private folder per test under /tmp, removed with everything in it afterwards: the
// one temporary-folder fixture of the suite, so no test leaves files behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/// The bytes of `file`; "" when it cannot be read.
inline std::string read_file_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class TempFolder {
public:
    TempFolder() {
        char tmpl[] = "/tmp/hfchain-test-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) ADD_FAILURE() << "mkdtemp";
        dir_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder itself.
    std::string path() const { return dir_.string(); }
    /// `name` in the folder.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string operator/(const std::string& name) const { return path(name); }

    /// Writes `text` to `name` in the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const std::string& file) { return read_file_text(file); }

    /// An executable shell script called `name` here.
    std::string script(const std::string& name, const std::string& body) const {
        const std::string p = write(name, "#!/bin/sh\n" + body);
        ::chmod(p.c_str(), 0755);
        return p;
    }

    /// Names in the folder but `except`, sorted, so a test can see that nothing was left.
    std::vector<std::string> listing(const std::vector<std::string>& except = {}) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (std::find(except.begin(), except.end(), n) == except.end()) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

protected:
    std::filesystem::path dir_;
};

/// A test with a TempFolder of its own.
class CommandFolder : public ::testing::Test, public TempFolder {};
