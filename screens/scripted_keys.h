#pragma once
// A keyboard that types a fixed script, then reports the end of input. Tests and the
// fuzz targets drive the whole program with it.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "screens/console.h"

class ScriptedKeys : public KeySource {
public:
    explicit ScriptedKeys(std::string script = {}) : script_(std::move(script)) {}

    /// Called each time the program waits for a key (when a terminal would show the
    /// screen), with the index in the script of the key it is about to get.
    std::function<void(const Console&, std::size_t)> on_wait;

    int read_key(const Console& con) override {
        if (on_wait) on_wait(con, pos_);
        if (pos_ >= script_.size()) return kEndOfInput;
        return static_cast<unsigned char>(script_[pos_++]);
    }
    void append(const std::string& more) { script_ += more; }
    std::size_t remaining() const { return script_.size() - pos_; }
    std::size_t reads() const { return pos_; }  ///< keys taken so far

private:
    std::string script_;
    std::size_t pos_ = 0;
};
