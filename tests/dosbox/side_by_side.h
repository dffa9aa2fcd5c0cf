// Two console outputs next to each other, line by line, for a failure
// message: every byte is visible (CR as \r, bytes outside printable
// ASCII as \xNN), and a "!" marks the lines that differ.
#pragma once

#include <string>

namespace dosbox_suite {

std::string side_by_side(const std::string& left_title, const std::string& left, const std::string& right_title,
                         const std::string& right);

} // namespace dosbox_suite
