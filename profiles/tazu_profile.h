// Tazu: two-letter switch commands, help, English and Japanese texts.
// The Japanese texts are Shift-JIS (code page 932) bytes; every text ends
// with the "$" that INT 21h AH=09h stops at.
#pragma once

#include "engine/messages.h"

#define CRLF "\r\n"

#define BANNER                                                                                     \
    "Tazu.exe <multimode Mivo (VORNa Zelvana)>" CRLF                                               \
    " US and Japanese console, video modes." CRLF                                                  \
    CRLF

#define USAGE                                                                                      \
    "usage1->Tazu" CRLF                                                                            \
    "no parameter: display environment" CRLF                                                       \
    "usage2->Tazu [US/JP/VT/M/L/C]" CRLF                                                           \
    "          US: change to US" CRLF                                                              \
    "          JP: change to DOS/V" CRLF                                                           \
    "          VT: change to V-Text" CRLF                                                          \
    "           M: display videomode." CRLF                                                        \
    "           L: display line count." CRLF                                                       \
    "           C: display codepage." CRLF                                                         \
    "usage3->Tazu xxx [yy]" CRLF                                                                   \
    "     xxx [yy]: set actual(real)  video mode to xxxh (x=0-F)" CRLF                             \
    "               set virtual(fake) video mode to  yyh (y=0-F)" CRLF

// DOS/V(V-Text)、日本語環境に切り替えました。
#define CHANGED_VTEXT                                                                              \
    "DOS/V(V-Text)\x81" "A\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC9\x90\xD8\x82\xE8"           \
    "\x91\xD6\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x81" "B" CRLF
// DOS-V(Normal)、日本語環境に切り替えました。
#define CHANGED_NORMAL                                                                             \
    "DOS-V(Normal)\x81" "A\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC9\x90\xD8\x82\xE8"           \
    "\x91\xD6\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x81" "B" CRLF
// 日本語環境です。
#define JAPANESE_ENV "\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC5\x82\xB7\x81" "B" CRLF
// 現在 DOS/V(Normal)、 and 現在 DOS/V(V-Text)、
#define NOW_NORMAL "\x8C\xBB\x8D\xDD DOS/V(Normal)\x81" "A"
#define NOW_VTEXT "\x8C\xBB\x8D\xDD DOS/V(V-Text)\x81" "A"
// 現在のビデオモードは
#define CURRENT_MODE_JA "\x8C\xBB\x8D\xDD\x82\xCC\x83r\x83" "f\x83I\x83\x82\x81[\x83h\x82\xCD "
// h です。
#define MODE_SUFFIX_JA "h \x82\xC5\x82\xB7\x81" "B"

// Every text once. The usage is the tail of the illegal-parameter text
// and the line end the tail of the banner, so neither is stored again.
// "verctor", "unkown", "Not get", "videomode" and the two blanks behind
// "actual(real)" are the program's own texts, which users and scripts
// know byte for byte: they are not typos to mend.
inline constexpr auto tazu_texts = text_pool(
    BANNER "$"
    "illegal parameter" CRLF USAGE "$"
    CHANGED_VTEXT "$"
    "Changed to the US environment." CRLF "$"
    CHANGED_NORMAL "$"
    "codepage is $"
    "437." CRLF "$"
    "932." CRLF "$"
    JAPANESE_ENV "$"
    "This is the US environment." CRLF "$"
    NOW_NORMAL "$"
    "Not get DBCS verctor address." CRLF "$" // "verctor": the program's own text
    NOW_VTEXT "$"
    "Cannot set video mode." CRLF "$"
    "Current video mode is $"
    CURRENT_MODE_JA "$"
    "h. $"
    MODE_SUFFIX_JA "$"
    "This is unkown environment." CRLF "$" // "unkown": the program's own text
    "This is unkown video mode. $"          // here too
    "Set virtual video mode," CRLF "$"
    "Line count is $"
    "Needs a 386 or later CPU." CRLF "$");

#define TEXT(text) text_in_pool(tazu_texts, text "$")

inline constexpr BuildProfile tazu_profile = {
    " /-",
    "?H",
    {'M', 'C', 'L'},
    {{'J', 'P', MODE_NORMAL}, {'V', 'T', MODE_VTEXT}, {'U', 'S', SWITCH_TO_US}},
    catalogue({
        {MSG_BANNER, TEXT(BANNER)},
        {MSG_ILLEGAL_PARAMETER, TEXT("illegal parameter" CRLF USAGE)},
        {MSG_USAGE, TEXT(USAGE)},
        {MSG_CHANGED_VTEXT, TEXT(CHANGED_VTEXT)},
        {MSG_CHANGED_US, TEXT("Changed to the US environment." CRLF)},
        {MSG_CHANGED_NORMAL, TEXT(CHANGED_NORMAL)},
        {MSG_NEWLINE, TEXT(CRLF)},
        {MSG_CODEPAGE_IS, TEXT("codepage is ")},
        {MSG_CP437, TEXT("437." CRLF)},
        {MSG_CP932, TEXT("932." CRLF)},
        {MSG_JAPANESE_ENV, TEXT(JAPANESE_ENV)},
        {MSG_US_ENV, TEXT("This is the US environment." CRLF)},
        {MSG_NOW_NORMAL, TEXT(NOW_NORMAL)},
        {MSG_NO_LEAD_TABLE, TEXT("Not get DBCS verctor address." CRLF)}, // sic, the program's own text
        {MSG_NOW_VTEXT, TEXT(NOW_VTEXT)},
        {MSG_CANNOT_SET_MODE, TEXT("Cannot set video mode." CRLF)},
        {MSG_CURRENT_MODE_EN, TEXT("Current video mode is ")},
        {MSG_CURRENT_MODE_JA, TEXT(CURRENT_MODE_JA)},
        {MSG_MODE_SUFFIX_EN, TEXT("h. ")},
        {MSG_MODE_SUFFIX_JA, TEXT(MODE_SUFFIX_JA)},
        {MSG_UNKNOWN_ENV, TEXT("This is unkown environment." CRLF)},     // sic, the program's own text
        {MSG_UNKNOWN_MODE, TEXT("This is unkown video mode. ")},          // sic, the program's own text
        {MSG_SET_VIRTUAL, TEXT("Set virtual video mode," CRLF)},
        {MSG_LINE_COUNT_IS, TEXT("Line count is ")},
        {MSG_NEEDS_386, TEXT("Needs a 386 or later CPU." CRLF)},
    }),
};

#undef CRLF
#undef BANNER
#undef USAGE
#undef CHANGED_VTEXT
#undef CHANGED_NORMAL
#undef JAPANESE_ENV
#undef NOW_NORMAL
#undef NOW_VTEXT
#undef CURRENT_MODE_JA
#undef MODE_SUFFIX_JA
#undef TEXT
