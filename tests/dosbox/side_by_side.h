// Two console outputs next to each other, line by line, for a failure
// message: every byte is visible (CR as \r, bytes outside printable
// ASCII as \xNN), and a "!" marks the lines that differ.
#pragma once

#include <string>

namespace dosbox_suite {

// Bytes as C escapes where they are not printable ASCII: \r, \n, \xNN,
// and the backslash as \x5C; pcsim's --tail takes this form back.
std::string visible(const std::string& bytes);

std::string side_by_side(const std::string& left_title, const std::string& left, const std::string& right_title,
                         const std::string& right);

} // namespace dosbox_suite
