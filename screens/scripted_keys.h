#pragma once
// A keyboard that types a fixed script, then reports the end of input. Tests and the
// fuzz targets drive the whole program with it.

#include <cstddef>
#include <string>
#include <utility>

#include "screens/console.h"

class ScriptedKeys : public KeySource {
public:
    explicit ScriptedKeys(std::string script = {}) : script_(std::move(script)) {}
    int read_key(const Console&) override {
        ++reads_;
        if (pos_ >= script_.size()) return kEndOfInput;
        return static_cast<unsigned char>(script_[pos_++]);
    }
    void append(const std::string& more) { script_ += more; }
    std::size_t remaining() const { return script_.size() - pos_; }
    std::size_t reads() const { return reads_; }

private:
    std::string script_;
    std::size_t pos_ = 0;
    std::size_t reads_ = 0;
};
