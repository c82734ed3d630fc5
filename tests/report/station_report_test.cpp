#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "report/station_report.h"

namespace {

constexpr const char* kPlot = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600" font-family="DejaVu Sans">
<title>Sweep</title>
<clipPath id="clip-swr"><rect width="10" height="10"/></clipPath>
<path d="M0 0" clip-path="url(#clip-swr)"/><use href="#clip-swr"/>
</svg>
)svg";

// Two plots on one page keep their own clips: every id and every reference to one is
// the figure's own, the picture's size is left to the page, and it carries its name.
TEST(ReportPage, InlinePicturesKeepTheirOwnIdsAndScaleToThePage) {
    const std::string one = inline_svg(kPlot, "sweep1", "Sweep plot"), two = inline_svg(kPlot, "measured1", "Both");
    EXPECT_EQ(one.find("<?xml"), std::string::npos);
    EXPECT_EQ(one.rfind("<svg role=\"img\" aria-label=\"Sweep plot\" xmlns=", 0), 0u) << one;
    EXPECT_EQ(one.find("width=\"800\" height=\"600\" viewBox"), std::string::npos) << one;
    EXPECT_NE(one.find("viewBox=\"0 0 800 600\""), std::string::npos);
    EXPECT_NE(one.find("<rect width=\"10\" height=\"10\"/>"), std::string::npos) << "only the svg element's size goes";
    EXPECT_NE(one.find("id=\"sweep1-clip-swr\""), std::string::npos);
    EXPECT_NE(one.find("url(#sweep1-clip-swr)"), std::string::npos);
    EXPECT_NE(one.find("href=\"#sweep1-clip-swr\""), std::string::npos);
    std::set<std::string> ids;
    const std::regex id("id=\"([^\"]*)\"");
    const std::string both = one + two;
    for (auto m = std::sregex_iterator(both.begin(), both.end(), id); m != std::sregex_iterator(); ++m)
        EXPECT_TRUE(ids.insert((*m)[1]).second) << (*m)[1] << " twice";
    EXPECT_EQ(ids.size(), 2u);
}

// A station's name or a title is the user's text: on the page it is text, never markup,
// and a control character cannot reach the reader's screen.
TEST(ReportPage, OutsideTextIsEscaped) {
    EXPECT_EQ(html_text("<b>Tom & \"Jerry's\"</b>"), "&lt;b&gt;Tom &amp; &quot;Jerry&#39;s&quot;&lt;/b&gt;");
    EXPECT_EQ(html_text("bell\a here"), "bell? here");
    EXPECT_EQ(inline_svg(kPlot, "p", "a \"quoted\" <name>").find("aria-label=\"a &quot;quoted&quot; &lt;name&gt;\""),
              16u);  // after "<svg role=\"img\" "
}

}  // namespace
