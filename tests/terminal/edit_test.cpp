// `hfchain edit` in a real terminal: the file's values on the panels, Q writing them
// back atomically, and every other way out leaving the file exactly as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "station/station.h"
#include "tests/support/temp_folder.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

const std::string kCommandLine = " Hit A..Z to change data.";

class Edit : public CommandFolder {
protected:
    void TearDown() override { tmux.kill_server(); }

    static std::string read(const fs::path& p) { return read_file_text(p); }
    static Station parse(const fs::path& p) {
        std::vector<std::string> warnings;
        return parse_station(read(p), p.string(), warnings);
    }

    /// A station file of the G5RV installation with a name and a few values of its own.
    std::string write_station(const fs::path& p) {
        Station st = preset_station("g5rv");
        st.name = "Back garden";
        st.inputs.L3 = 12.345;
        st.inputs.FREQ = 7.123;
        const std::string text = station_toml(st);
        std::ofstream(p, std::ios::binary) << text;
        return text;
    }

    void start_edit(const fs::path& file) {
        tmux.start_with_args("xterm-256color", {"edit", file.string()});
        ASSERT_GT(tmux.program_pid(), 0) << "the program did not start";
        ASSERT_TRUE(tmux.wait_for_row(25, kCommandLine))
            << "not on the main screen:\n" << ::testing::PrintToString(tmux.text_rows());
    }

    int wait_for_exit() {
        EXPECT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() != -1; }))
            << "the program did not end";
        return tmux.exit_status();
    }

    std::vector<std::string> folder_entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        return names;
    }

    TmuxSession tmux;
};

TEST_F(Edit, ValuesOnThePanelsAndASweepKeySavedByQ) {
    const fs::path file = dir_ / "home.toml";
    write_station(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    EXPECT_TRUE(tmux.wait_for_text("12.345")) << "coax length on its panel";
    EXPECT_TRUE(tmux.wait_for_text("7.123")) << "frequency on its panel";
    tmux.send_text("2");  // frequency up by a factor of 1.0001
    EXPECT_TRUE(tmux.wait_for_text("7.124"));
    tmux.send_text("Q");
    EXPECT_EQ(wait_for_exit(), 0) << tmux.stderr_text();
    EXPECT_TRUE(tmux.wait_for_text("saved " + file.string())) << "after the terminal is restored";
    EXPECT_FALSE(tmux.alternate_screen());
    const Station back = parse(file);
    EXPECT_EQ(back.name, "Back garden");
    EXPECT_EQ(back.inputs.FREQ, 7.123 * 1.0001);
    EXPECT_EQ(back.inputs.L3, 12.345);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"home.toml"}) << "a temporary file left";
}

TEST_F(Edit, TheTunerTableAndTheLinesTypesStayAsTheyWere) {
    const fs::path file = dir_ / "home.toml";
    Station st = preset_station("g5rv");
    st.inputs.FREQ = 7.123;
    st.coax_type = "RG-213";
    st.tuner = TunerSpec{.coil_q = 150, .inductor_uh_max = std::nullopt,
                         .capacitor_pf_min = std::nullopt, .capacitor_pf_max = 500,
                         .voltage_max_v = std::nullopt, .current_max_a = 2.5};
    const std::string before = station_toml(st);
    std::ofstream(file, std::ios::binary) << before;
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    tmux.send_text("2");  // the frequency moves; the tuner table must not
    EXPECT_TRUE(tmux.wait_for_text("7.124"));
    tmux.send_text("Q");
    EXPECT_EQ(wait_for_exit(), 0) << tmux.stderr_text();
    const std::string after = read(file);
    ASSERT_NE(after.find("\n[tuner]\n"), std::string::npos) << after;
    EXPECT_EQ(after.substr(after.find("\n[tuner]\n")), before.substr(before.find("\n[tuner]\n")));
    const Station back = parse(file);
    EXPECT_EQ(back.coax_type, "RG-213");
    EXPECT_EQ(back.inputs.FREQ, 7.123 * 1.0001);
    ASSERT_TRUE(back.tuner);
    EXPECT_EQ(back.tuner->coil_q, 150);
    EXPECT_EQ(back.tuner->current_max_a, 2.5);
    EXPECT_FALSE(back.tuner->inductor_uh_max);
}

TEST_F(Edit, ANewFileStartsFromThe160mPresetAndIsCreatedByQ) {
    const fs::path file = dir_ / "new.toml";
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    EXPECT_FALSE(fs::exists(file)) << "created before Q";
    tmux.send_text("q");
    EXPECT_EQ(wait_for_exit(), 0) << tmux.stderr_text();
    EXPECT_EQ(read(file), station_toml(preset_station("160m")));
}

TEST_F(Edit, SigtermLeavesTheFileByteForByte) {
    const fs::path file = dir_ / "home.toml";
    const std::string before = write_station(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    tmux.send_text("0");
    ASSERT_TRUE(tmux.wait_for_text("12.355"));
    // A pid of -1 would signal every process on the machine.
    ASSERT_GT(tmux.program_pid(), 0) << "the program did not start";
    ASSERT_EQ(tmux.signal_program(SIGTERM), 0);
    EXPECT_EQ(wait_for_exit(), 128 + SIGTERM);
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"home.toml"});
    EXPECT_NE(tmux.stderr_text().find(file.string() + " left as it was"), std::string::npos)
        << tmux.stderr_text();
}

TEST_F(Edit, AVanishedTerminalLeavesTheFileAndSaysSo) {
    const fs::path file = dir_ / "home.toml";
    const std::string before = write_station(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    tmux.send_text("0");
    ASSERT_TRUE(tmux.wait_for_text("12.355"));
    const int pid = tmux.program_pid();
    tmux.kill_server();
    EXPECT_TRUE(TmuxSession::wait_until([&] { return !process_running(pid); }))
        << "the program outlived its terminal";
    EXPECT_TRUE(TmuxSession::wait_until(
        [&] { return tmux.stderr_text().find(" left as it was") != std::string::npos; }))
        << tmux.stderr_text();
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"home.toml"});
}

// Signals that keep coming while the screen ends (a terminal going away sends more
// than one) end it once: the message is written whole and the status is the first's.
TEST_F(Edit, SignalsThatKeepComingWhileTheScreenEndsStillLeaveTheMessage) {
    const fs::path file = dir_ / "home.toml";
    const std::string before = write_station(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    const int pid = tmux.program_pid();
    ASSERT_GT(pid, 0);
    // One every tenth of a millisecond until it has gone (a minute at most).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process_running(pid) && std::chrono::steady_clock::now() < until) {
        ::kill(pid, SIGHUP);
        ::usleep(100);
    }
    EXPECT_FALSE(process_running(pid)) << "the program outlived its signals";
    EXPECT_EQ(wait_for_exit(), 128 + SIGHUP) << tmux.stderr_text();
    EXPECT_NE(tmux.stderr_text().find(file.string() + " left as it was (the program did not end by Q)\n"),
              std::string::npos)
        << tmux.stderr_text();
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"home.toml"});
}

// Run as root, permissions cannot make the write fail; a folder that is gone does.
TEST_F(Edit, AFolderRemovedDuringEditGivesTheFallbackFileWithTheValues) {
    const fs::path folder = dir_ / "stations";
    fs::create_directory(folder);
    const fs::path file = folder / "home.toml";
    write_station(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    fs::remove_all(folder);
    tmux.send_text("0");  // coax length up by 10 mm
    ASSERT_TRUE(tmux.wait_for_text("12.355"));
    tmux.send_text("Q");
    EXPECT_EQ(wait_for_exit(), 1);
    const std::string err = tmux.stderr_text();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex("the inputs were written to (\\S+) instead")))
        << err;
    EXPECT_NE(err.find(file.string() + ": cannot write: No such file or directory"), std::string::npos)
        << err;
    const fs::path fallback = m[1].str();
    const Station saved = parse(fallback);
    fs::remove(fallback);
    EXPECT_EQ(saved.name, "Back garden");
    EXPECT_EQ(saved.inputs.L3, 12.345 + 0.01);
    EXPECT_EQ(saved.inputs.FREQ, 7.123);
}

// Another program puts a link where the station was while the screen is open: Q refuses
// to write through it, leaves the file it names alone, and keeps the values elsewhere.
TEST_F(Edit, ALinkPlantedWhileTheScreenIsOpenIsRefused) {
    const fs::path file = dir_ / "home.toml";
    write_station(file);
    const std::string victim = write("victim.toml", "victim\n");
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    fs::remove(file);
    fs::create_symlink(victim, file);
    tmux.send_text("0");  // coax length up by 10 mm: there is something to write
    ASSERT_TRUE(tmux.wait_for_text("12.355"));
    tmux.send_text("Q");
    EXPECT_EQ(wait_for_exit(), 1);
    const std::string err = tmux.stderr_text();
    EXPECT_NE(err.find(file.string() + ": not written: it became a symbolic link after the command started"),
              std::string::npos)
        << err;
    std::smatch m;
    if (std::regex_search(err, m, std::regex("the inputs were written to (\\S+) instead"))) fs::remove(m[1].str());
    EXPECT_EQ(read(victim), "victim\n");
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST_F(Edit, AWrongFileIsRefusedBeforeTheScreenOpens) {
    const fs::path file = dir_ / "bad.toml";
    std::ofstream(file) << "[coax]\nlength_m = 1\n";
    tmux.start_with_args("xterm-256color", {"edit", file.string()});
    EXPECT_EQ(wait_for_exit(), 2);
    EXPECT_NE(tmux.stderr_text().find("missing coax.zo_ohm"), std::string::npos) << tmux.stderr_text();
    EXPECT_EQ(read(file), "[coax]\nlength_m = 1\n");
}

// A station as its owner wrote it, with comments, blank lines and an order of its own.
const std::string kOwnStation = R"(# The doublet in the back garden
name = 'Back garden'

[coax]   # shack to the balun
type = "RG-213"
length_m   =   20.0    # measured with the tape

[balun]
ratio = 1

[twinline]
  velocity = 0.9   # ladder line
  length_m = 0
  zo_ohm = 450
  wire_mm = 1.3

[dipole]
height_m = 10
length_m = 31.401
wire_mm = 1.63

[ground]
resistivity_ohm_m = 120.0

[operating]
frequency_mhz = 14.15
)";

TEST_F(Edit, QWithNothingChangedLeavesTheFileByteForByte) {
    const fs::path file = dir_ / "own.toml";
    std::ofstream(file, std::ios::binary) << kOwnStation;
    const auto written = fs::last_write_time(file);
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    tmux.send_text("q");
    EXPECT_EQ(wait_for_exit(), 0) << tmux.stderr_text();
    EXPECT_TRUE(tmux.wait_for_text("unchanged " + file.string()));
    EXPECT_EQ(read(file), kOwnStation);
    EXPECT_EQ(fs::last_write_time(file), written) << "not even rewritten";
}

TEST_F(Edit, QWritesOnlyTheSteppedValuesText) {
    const fs::path file = dir_ / "own.toml";
    std::ofstream(file, std::ios::binary) << kOwnStation;
    ASSERT_NO_FATAL_FAILURE(start_edit(file));
    tmux.send_text("00000");  // coax length up by 10 mm five times: 20.050000000000008
    ASSERT_TRUE(tmux.wait_for_text("20.050"));
    tmux.send_text("Q");
    EXPECT_EQ(wait_for_exit(), 0) << tmux.stderr_text();
    ASSERT_TRUE(tmux.wait_for_text("saved " + file.string()));
    std::string expected = kOwnStation;
    expected.replace(expected.find("20.0    #"), 4, "20.05");
    EXPECT_EQ(read(file), expected);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"own.toml"});
}

}  // namespace
