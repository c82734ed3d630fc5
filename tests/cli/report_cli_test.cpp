// report on the command line: what it writes, where, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_run.h"

namespace {

class Report : public CommandFolder {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::size_t files_in_folder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
};

// The page is one file written whole, titled as asked with the title as text; its band
// table has a row per band point asked, and nothing else is left in the folder.
TEST_F(Report, WritesOnePageWithTheBandsAskedAndTheTitleAsText) {
    const std::string page = path("station.html");
    const CommandRun r = run_command({"report", "--preset", "g5rv", "--antenna", "model", "--bands", "40,20",
                                      "--title", "<script>alert(1)</script> & co", "-o", page});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    const std::string html = read_file_text(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    EXPECT_NE(html.find("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp; co</title>"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Two bands, three points each, in the losses table, the tuner's and the tuning chart.
    std::size_t rows = 0;
    for (std::size_t at = html.find("<tr><th scope=\"row\">"); at != std::string::npos;
         at = html.find("<tr><th scope=\"row\">", at + 1))
        ++rows;
    EXPECT_EQ(rows, 18u);
    EXPECT_NE(html.find("<th scope=\"row\">20m</th><td>14.175</td>"), std::string::npos);
    EXPECT_EQ(html.find("<th scope=\"row\">80m</th>"), std::string::npos);
    EXPECT_EQ(files_in_folder(), 1u);
    // Without -o, to a pipe (a string here), the same page.
    const CommandRun piped = run_command({"report", "--preset", "g5rv", "--antenna", "model", "--bands", "40,20",
                                          "--title", "<script>alert(1)</script> & co"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, html);
}

// Each wrong input is refused in one line before anything is written.
TEST_F(Report, RefusesBadInputAndWritesNothing) {
    const std::string page = path("station.html");
    const std::string station = path("home.toml");
    ASSERT_EQ(run_command({"show", "--preset", "g5rv", "--format", "toml"}).status, 0);
    std::ofstream(station) << run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"report", "--preset", "g5rv", "--bands", "41", "-o", page}, 2, "41"},
        {{"report", station, "-o", station}, 2, "home.toml"},
        {{"report", station, path("missing.s1p"), "-o", page}, 1, "missing.s1p: cannot read"},
        {{"report", "--preset", "g5rv", "--power", "-5", "-o", page}, 2, "--power"},
        {{"report", "-o", page}, 2, "needs a STATION file or --preset"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run_command(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
        // One line naming what was wrong (a usage error adds the hint to --help).
        EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.message), std::string::npos) << r.err;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_FALSE(std::filesystem::exists(page)) << c.args[1];
    }
    EXPECT_EQ(files_in_folder(), 1u);
}

}  // namespace
