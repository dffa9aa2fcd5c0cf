// Message roles and the build profile that tells the two deliverables apart.
#pragma once

#include <stdint.h>

// Every console text, by role. The order is the catalogue's order.
enum MessageRole : uint8_t {
    MSG_BANNER,
    MSG_ILLEGAL_PARAMETER,
    MSG_USAGE,
    MSG_CHANGED_VTEXT,
    MSG_CHANGED_US,
    MSG_CHANGED_NORMAL,
    MSG_NEWLINE,
    MSG_CODEPAGE_IS,
    MSG_CP437,
    MSG_CP932,
    MSG_JAPANESE_ENV,
    MSG_US_ENV,
    MSG_NOW_NORMAL,
    MSG_NO_LEAD_TABLE,
    MSG_NOW_VTEXT,
    MSG_CANNOT_SET_MODE,
    MSG_CURRENT_MODE_EN,
    MSG_CURRENT_MODE_JA,
    MSG_MODE_SUFFIX_EN,
    MSG_MODE_SUFFIX_JA,
    MSG_UNKNOWN_ENV,
    MSG_UNKNOWN_MODE,
    MSG_SET_VIRTUAL,
    MSG_LINE_COUNT_IS,
    MSG_ROLE_COUNT
};

// The Japanese mode line's texts sit one role behind the English ones.
static_assert(MSG_CURRENT_MODE_JA == MSG_CURRENT_MODE_EN + 1);
static_assert(MSG_MODE_SUFFIX_JA == MSG_MODE_SUFFIX_EN + 1);

// Video mode of a switch to the Japanese environment; the US switch has its own value.
inline constexpr uint8_t MODE_NORMAL = 0x03;
inline constexpr uint8_t MODE_VTEXT = 0x70;
inline constexpr uint8_t SWITCH_TO_US = 0xFF;

struct SwitchCommand {
    uint8_t first;  // the command's first character
    uint8_t second; // its second character, or 0 when one character is the whole command
    uint8_t target; // MODE_NORMAL or MODE_VTEXT for the Japanese switch, SWITCH_TO_US
};

struct BuildProfile {
    const char* separators;             // characters skipped in front of the command, NUL-ended
    const char* help_letters;           // first characters that ask for the usage, NUL-ended
    SwitchCommand switch_commands[3];   // compared in this order
    const char* catalogue[MSG_ROLE_COUNT]; // the text of every role, each ended by "$"
};
