// Kobu: one-letter commands, no help, terse English texts. Roles share
// texts; an empty role prints nothing.
#include "profiles/profiles.h"

#define CRLF "\r\n"

static const char empty[] = "$";
static const char error[] = "Error." CRLF "$";
static const char dos_v[] = "DOS-V." CRLF "$";
static const char v_text[] = "V-Text." CRLF "$";
static const char us[] = "US." CRLF "$";
static const char mode_suffix[] = "h. $";

const BuildProfile mini_profile = {
    " ",
    "",
    {{'J', 0, MODE_NORMAL}, {'V', 0, MODE_VTEXT}, {'U', 0, SWITCH_TO_US}},
    {
        /* MSG_BANNER */ "Kobu" CRLF "$",
        /* MSG_ILLEGAL_PARAMETER */ error,
        /* MSG_USAGE */ empty,
        /* MSG_CHANGED_VTEXT */ v_text,
        /* MSG_CHANGED_US */ us,
        /* MSG_CHANGED_NORMAL */ dos_v,
        /* MSG_NEWLINE */ CRLF "$",
        /* MSG_CODEPAGE_IS */ empty,
        /* MSG_CP437 */ "437." CRLF "$",
        /* MSG_CP932 */ "932." CRLF "$",
        /* MSG_JAPANESE_ENV */ empty,
        /* MSG_US_ENV */ us,
        /* MSG_NOW_NORMAL */ dos_v,
        /* MSG_NO_LEAD_TABLE */ error,
        /* MSG_NOW_VTEXT */ v_text,
        /* MSG_CANNOT_SET_MODE */ error,
        /* MSG_CURRENT_MODE_EN */ empty,
        /* MSG_CURRENT_MODE_JA */ empty,
        /* MSG_MODE_SUFFIX_EN */ mode_suffix,
        /* MSG_MODE_SUFFIX_JA */ mode_suffix,
        /* MSG_UNKNOWN_ENV */ error,
        /* MSG_UNKNOWN_MODE */ error,
        /* MSG_SET_VIRTUAL */ empty,
        /* MSG_LINE_COUNT_IS */ empty,
    },
};
