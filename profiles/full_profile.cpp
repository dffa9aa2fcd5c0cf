// Tazu: two-letter switch commands, help, English and Japanese texts.
// The Japanese texts are Shift-JIS (code page 932) bytes; every text ends
// with the "$" that INT 21h AH=09h stops at.
#include "profiles/profiles.h"

#define CRLF "\r\n"

// The illegal-parameter text is its own first line followed by the usage
// text, so the usage is stored once and MSG_USAGE points into it.
static const char illegal_parameter_and_usage[] =
    "illegal parameter" CRLF
    "usage1->Tazu" CRLF
    "no parameter: display environment" CRLF
    "usage2->Tazu [US/JP/VT/M/L/C]" CRLF
    "          US: change to US" CRLF
    "          JP: change to DOS/V" CRLF
    "          VT: change to V-Text" CRLF
    "           M: display videomode." CRLF
    "           L: display line count." CRLF
    "           C: display codepage." CRLF
    "usage3->Tazu xxx [yy]" CRLF
    "     xxx [yy]: set actual(real)  video mode to xxxh (x=0-F)" CRLF
    "               set virtual(fake) video mode to  yyh (y=0-F)" CRLF "$";
static constexpr unsigned usage_offset = sizeof("illegal parameter" CRLF) - 1;

const BuildProfile full_profile = {
    " /-",
    "?H",
    {{'J', 'P', MODE_NORMAL}, {'V', 'T', MODE_VTEXT}, {'U', 'S', SWITCH_TO_US}},
    {
        /* MSG_BANNER */
        "Tazu.exe <multimode Mivo (VORNa Zelvana)>" CRLF
        " US and Japanese console, video modes." CRLF
        CRLF "$",
        /* MSG_ILLEGAL_PARAMETER */ illegal_parameter_and_usage,
        /* MSG_USAGE */ illegal_parameter_and_usage + usage_offset,
        /* MSG_CHANGED_VTEXT: DOS/V(V-Text)、日本語環境に切り替えました。 */
        "DOS/V(V-Text)\x81" "A\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC9\x90\xD8\x82\xE8"
        "\x91\xD6\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x81" "B" CRLF "$",
        /* MSG_CHANGED_US */ "Changed to the US environment." CRLF "$",
        /* MSG_CHANGED_NORMAL: DOS-V(Normal)、日本語環境に切り替えました。 */
        "DOS-V(Normal)\x81" "A\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC9\x90\xD8\x82\xE8"
        "\x91\xD6\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x81" "B" CRLF "$",
        /* MSG_NEWLINE */ CRLF "$",
        /* MSG_CODEPAGE_IS */ "codepage is $",
        /* MSG_CP437 */ "437." CRLF "$",
        /* MSG_CP932 */ "932." CRLF "$",
        /* MSG_JAPANESE_ENV: 日本語環境です。 */
        "\x93\xFA\x96{\x8C\xEA\x8A\xC2\x8B\xAB\x82\xC5\x82\xB7\x81" "B" CRLF "$",
        /* MSG_US_ENV */ "This is the US environment." CRLF "$",
        /* MSG_NOW_NORMAL: 現在 DOS/V(Normal)、 */ "\x8C\xBB\x8D\xDD DOS/V(Normal)\x81" "A$",
        /* MSG_NO_LEAD_TABLE */ "Not get DBCS verctor address." CRLF "$",
        /* MSG_NOW_VTEXT: 現在 DOS/V(V-Text)、 */ "\x8C\xBB\x8D\xDD DOS/V(V-Text)\x81" "A$",
        /* MSG_CANNOT_SET_MODE */ "Cannot set video mode." CRLF "$",
        /* MSG_CURRENT_MODE_EN */ "Current video mode is $",
        /* MSG_CURRENT_MODE_JA: 現在のビデオモードは */
        "\x8C\xBB\x8D\xDD\x82\xCC\x83r\x83" "f\x83I\x83\x82\x81[\x83h\x82\xCD $",
        /* MSG_MODE_SUFFIX_EN */ "h. $",
        /* MSG_MODE_SUFFIX_JA: h です。 */ "h \x82\xC5\x82\xB7\x81" "B$",
        /* MSG_UNKNOWN_ENV */ "This is unkown environment." CRLF "$",
        /* MSG_UNKNOWN_MODE */ "This is unkown video mode. $",
        /* MSG_SET_VIRTUAL */ "Set virtual video mode," CRLF "$",
        /* MSG_LINE_COUNT_IS */ "Line count is $",
    },
};
