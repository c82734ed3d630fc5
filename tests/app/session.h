#pragma once
// Drives the whole program with scripted keys into an in-memory Console.

#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "state/inputs.h"
#include "entry/number_entry.h"
#include "screens/console.h"
#include "screens/scripted_keys.h"

struct Session {
    SystemState s;
    Console con;
    NumberEntry entry;

    /// Runs the program on `script`; returns the exit status (1 when the keys ran out).
    int run(const std::string& script,
            std::function<void(const Console&, std::size_t)> on_wait = nullptr) {
        ScriptedKeys keys(script);
        keys.on_wait = std::move(on_wait);
        con.set_key_source(&keys);
        int status = -1;
        try {
            MAIN(s, con, entry);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        con.set_key_source(nullptr);
        return status;
    }

    std::vector<double> inputs() const {
        std::vector<double> v;
        for (auto field : kInputOrder) v.push_back(s.*field);
        return v;
    }
    std::vector<double> stored() const {
        std::vector<double> v;
        for (auto field : kStoredOrder) v.push_back(s.*field);
        return v;
    }
};
