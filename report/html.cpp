#include <string>

#include "report/station_report.h"
#include "text/printable_text.h"

std::string html_text(const std::string& text) {
    std::string out;
    for (char c : printable_text(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// Every `before` in `text` replaced by `after`.
void replace_all(std::string& text, const std::string& before, const std::string& after) {
    for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + after.size()))
        text.replace(at, before.size(), after);
}

// Removes the attribute `name="..."` from the element that starts at `open`.
void drop_attribute(std::string& text, std::size_t open, const std::string& name) {
    const std::size_t end = text.find('>', open);
    const std::size_t at = text.find(" " + name + "=\"", open);
    if (at == std::string::npos || at > end) return;
    const std::size_t close = text.find('"', at + name.size() + 3);
    text.erase(at, close + 1 - at);
}

}  // namespace

std::string inline_svg(const std::string& svg, const std::string& prefix, const std::string& alt) {
    std::string out = svg;
    if (out.rfind("<?xml", 0) == 0) out.erase(0, out.find('\n') + 1);
    // The plots name their clips and panels; two plots on a page would share the names.
    replace_all(out, "id=\"", "id=\"" + prefix + "-");
    replace_all(out, "url(#", "url(#" + prefix + "-");
    replace_all(out, "href=\"#", "href=\"#" + prefix + "-");
    const std::size_t open = out.find("<svg");
    if (open == std::string::npos) return "";
    // The page sets the size: the picture scales to the column, its viewBox kept.
    drop_attribute(out, open, "width");
    drop_attribute(out, open, "height");
    out.insert(open + 4, " role=\"img\" aria-label=\"" + html_text(alt) + "\"");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
