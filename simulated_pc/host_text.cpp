/*
 * Formats numbers and bytes as upper-case hexadecimal and finds the "$" that ends a DOS string.
 */
#include "simulated_pc/host_text.h"

#include <cstdio>

namespace sim {

std::string hex(uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string hex_bytes(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

std::optional<std::string_view> dollar_text(std::string_view memory)
{
    const std::string_view searched = memory.substr(0, PRINT_STRING_LIMIT);
    const size_t dollar = searched.find('$');
    if (dollar == std::string_view::npos)
        return std::nullopt;
    // The result is a view into the caller's `memory`, not a copy, so it must not outlive those
    // bytes. A "$" at the very start gives an empty text, not nullopt.
    return searched.substr(0, dollar);
}

} // namespace sim
