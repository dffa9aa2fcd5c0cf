// Kobu: one-letter commands, no help, terse English texts. Roles share
// texts; an empty role prints nothing.
#pragma once

#include "engine/messages.h"

#define CRLF "\r\n"

// Nine texts and the line end, which is the tail of every text that ends
// a line; the empty text is the "$" at the end of any of them.
inline constexpr auto kobu_texts = text_pool(
    "Kobu" CRLF "$"
    "Error." CRLF "$"
    "V-Text." CRLF "$"
    "US." CRLF "$"
    "DOS-V." CRLF "$"
    "437." CRLF "$"
    "932." CRLF "$"
    "h. $"
    "Needs a 386." CRLF "$");

#define TEXT(text) text_in_pool(kobu_texts, text "$")

inline constexpr BuildProfile kobu_profile = {
    " ",
    "",
    {'M', 'C', 'L'},
    {{'J', 0, MODE_NORMAL}, {'V', 0, MODE_VTEXT}, {'U', 0, SWITCH_TO_US}},
    catalogue({
        {MSG_BANNER, TEXT("Kobu" CRLF)},
        {MSG_ILLEGAL_PARAMETER, TEXT("Error." CRLF)},
        {MSG_USAGE, TEXT("")},
        {MSG_CHANGED_VTEXT, TEXT("V-Text." CRLF)},
        {MSG_CHANGED_US, TEXT("US." CRLF)},
        {MSG_CHANGED_NORMAL, TEXT("DOS-V." CRLF)},
        {MSG_NEWLINE, TEXT(CRLF)},
        {MSG_CODEPAGE_IS, TEXT("")},
        {MSG_CP437, TEXT("437." CRLF)},
        {MSG_CP932, TEXT("932." CRLF)},
        {MSG_JAPANESE_ENV, TEXT("")},
        {MSG_US_ENV, TEXT("US." CRLF)},
        {MSG_NOW_NORMAL, TEXT("DOS-V." CRLF)},
        {MSG_NO_LEAD_TABLE, TEXT("Error." CRLF)},
        {MSG_NOW_VTEXT, TEXT("V-Text." CRLF)},
        {MSG_CANNOT_SET_MODE, TEXT("Error." CRLF)},
        {MSG_CURRENT_MODE_EN, TEXT("")},
        {MSG_CURRENT_MODE_JA, TEXT("")},
        {MSG_MODE_SUFFIX_EN, TEXT("h. ")},
        {MSG_MODE_SUFFIX_JA, TEXT("h. ")},
        {MSG_UNKNOWN_ENV, TEXT("Error." CRLF)},
        {MSG_UNKNOWN_MODE, TEXT("Error." CRLF)},
        {MSG_SET_VIRTUAL, TEXT("")},
        {MSG_LINE_COUNT_IS, TEXT("")},
        {MSG_NEEDS_386, TEXT("Needs a 386." CRLF)},
    }),
};

#undef CRLF
#undef TEXT
