// Texts every host-side tool writes the same way: numbers in upper-case
// hexadecimal, and DOS's "$"-ended strings. simulated_pc/ includes nothing
// above itself, so pcsim, the tools and the tests may all use these.
#pragma once

#include "simulated_pc/host_only.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// `value` in upper-case hexadecimal, at least `digits` wide: hex(0x19, 2) is "19".
std::string hex(uint64_t value, int digits);

// Each byte as two upper-case hexadecimal digits, one after the other: "0D0A".
std::string hex_bytes(std::string_view bytes);

// INT 21h AH=09h prints up to the "$"; a text without one would run on
// through memory on DOS, so the simulated PC looks no further than this.
inline constexpr size_t PRINT_STRING_LIMIT = 4096;

// The text of INT 21h AH=09h in `memory`: the bytes before the first "$"
// within PRINT_STRING_LIMIT, or nothing when no "$" lies there.
std::optional<std::string_view> dollar_text(std::string_view memory);

} // namespace sim
