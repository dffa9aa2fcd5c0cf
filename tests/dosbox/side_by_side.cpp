#include "tests/dosbox/side_by_side.h"

#include "simulated_pc/console_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dosbox_suite {

std::string visible(const std::string& line)
{
    std::string text;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            text += "\\r";
        } else if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text;
}

namespace {

// A console's bytes cut behind each LF, so that a missing or extra line
// end shows as a line of its own.
std::vector<std::string> raw_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        const size_t stop = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, stop - start));
        start = stop;
    }
    return lines;
}


bool has_high_bytes(const std::string& line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string as_text(const std::string& line)
{
    std::string text = sim::cp932_to_utf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

std::string side_by_side(const std::string& left_title, const std::string& left, const std::string& right_title,
                         const std::string& right)
{
    const std::vector<std::string> left_lines = raw_lines(left);
    const std::vector<std::string> right_lines = raw_lines(right);
    size_t width = left_title.size();
    for (const std::string& line : left_lines)
        width = std::max(width, visible(line).size());

    auto row = [width](char mark, const std::string& a, const std::string& b) {
        return std::string(1, mark) + " " + a + std::string(width - a.size(), ' ') + " | " + b + "\n";
    };
    std::string table = row(' ', left_title, right_title);
    std::string japanese; // the differing Shift-JIS lines once more, as text
    const size_t count = std::max(left_lines.size(), right_lines.size());
    for (size_t at = 0; at < count; ++at) {
        const bool on_left = at < left_lines.size();
        const bool on_right = at < right_lines.size();
        const std::string a = on_left ? left_lines[at] : "";
        const std::string b = on_right ? right_lines[at] : "";
        const bool same = on_left && on_right && a == b;
        table += row(same ? ' ' : '!', visible(a), visible(b));
        if (!same && (has_high_bytes(a) || has_high_bytes(b)))
            japanese += "  line " + std::to_string(at + 1) + " as Shift-JIS: \"" + as_text(a) + "\" | \"" +
                        as_text(b) + "\"\n";
    }
    return table + japanese;
}

} // namespace dosbox_suite
