// The console's bytes as a terminal of today shows them.
#pragma once

#include "simulated_pc/host_only.h"

#include <string>
#include <string_view>

namespace sim {

// Shift-JIS (code page 932) to UTF-8; a byte that does not convert is kept as "?".
std::string cp932_to_utf8(std::string_view bytes);

// UTF-8 to Shift-JIS, for tests and tools that write the Japanese texts as text.
std::string utf8_to_cp932(std::string_view text);

} // namespace sim
