// The plots on arbitrary points and titles: every number written is a plain decimal
// (never nan or inf, whatever the values), the document is valid UTF-8 with its markup
// characters escaped, and nothing crashes or runs away.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "export/plots.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& svg) {
    std::fprintf(stderr, "%s\n%s\n", what, svg.c_str());
    std::abort();
}

bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\n') return false;
            ++i;
            continue;
        }
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void check(const std::string& svg) {
    static const std::set<std::string> numeric = {"x",  "y",  "x1", "y1",    "x2",     "y2",        "cx",
                                                  "cy", "r",  "d",  "width", "height", "font-size", "stroke-width"};
    for (std::size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at + 2)) {
        const std::size_t name = svg.rfind(' ', at) + 1, close = svg.find('"', at + 2);
        if (close == std::string::npos) fail("an attribute not closed", svg);
        if (!numeric.count(svg.substr(name, at - name))) continue;
        if (svg.find_first_not_of("-0123456789. MLh", at + 2) < close) fail("a number attribute is not a plain decimal", svg);
    }
    if (!valid_utf8(svg)) fail("not valid UTF-8", svg);
    for (std::size_t at = svg.find('&'); at != std::string::npos; at = svg.find('&', at + 1)) {
        const std::string rest = svg.substr(at, 6);
        if (rest.rfind("&amp;", 0) && rest.rfind("&lt;", 0) && rest.rfind("&gt;", 0) && rest.rfind("&quot;", 0) &&
            rest.rfind("&apos;", 0))
            fail("a bare ampersand", svg);
    }
    if (svg.rfind("<?xml", 0) != 0 || svg.find("</svg>\n") != svg.size() - 7) fail("document not closed", svg);
}

double take(const std::uint8_t*& data, std::size_t& size) {
    double v = 0;
    if (size >= sizeof v) {
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 4096) return -1;
    const std::size_t count = data[0] % 48;
    ++data;
    --size;
    std::vector<PlotPoint> points;
    for (std::size_t i = 0; i < count && size >= 48; ++i) {
        PlotPoint p{};
        p.mhz = take(data, size);
        p.coax_swr = take(data, size);
        p.twinline_swr = take(data, size);
        p.coax_r_in_ohm = take(data, size);
        p.coax_x_in_ohm = take(data, size);
        p.overall_eff_pct = take(data, size);
        points.push_back(p);
    }
    const double ref = take(data, size);
    const std::string title(reinterpret_cast<const char*>(data), size);
    check(sweep_plot_svg(points, title));
    check(smith_chart_svg(points, ref, title));
    return 0;
}
