// Message roles and the build profile that tells the two deliverables apart.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Every console text, by role, listed once: the enum, the role printers
// (engine/role_printers.h) and the check of every catalogue (catalogue()
// below) are made from this list. The order is the catalogue's order.
#define ENUMERATE_MESSAGE_ROLES(ROLE) \
    ROLE(MSG_BANNER) \
    ROLE(MSG_ILLEGAL_PARAMETER) \
    ROLE(MSG_USAGE) \
    ROLE(MSG_CHANGED_VTEXT) \
    ROLE(MSG_CHANGED_US) \
    ROLE(MSG_CHANGED_NORMAL) \
    ROLE(MSG_NEWLINE) \
    ROLE(MSG_CODEPAGE_IS) \
    ROLE(MSG_CP437) \
    ROLE(MSG_CP932) \
    ROLE(MSG_JAPANESE_ENV) \
    ROLE(MSG_US_ENV) \
    ROLE(MSG_NOW_NORMAL) \
    ROLE(MSG_NO_LEAD_TABLE) \
    ROLE(MSG_NOW_VTEXT) \
    ROLE(MSG_CANNOT_SET_MODE) \
    ROLE(MSG_CURRENT_MODE_EN) \
    ROLE(MSG_CURRENT_MODE_JA) \
    ROLE(MSG_MODE_SUFFIX_EN) \
    ROLE(MSG_MODE_SUFFIX_JA) \
    ROLE(MSG_UNKNOWN_ENV) \
    ROLE(MSG_UNKNOWN_MODE) \
    ROLE(MSG_SET_VIRTUAL) \
    ROLE(MSG_LINE_COUNT_IS) \
    ROLE(MSG_NEEDS_386)
// MSG_NEEDS_386 is printed by the DOS start-up code, behind the banner, on a
// processor older than the 386.

enum MessageRole : uint8_t {
#define MESSAGE_ROLE_ENUMERATOR(role) role,
    ENUMERATE_MESSAGE_ROLES(MESSAGE_ROLE_ENUMERATOR)
#undef MESSAGE_ROLE_ENUMERATOR
    MSG_ROLE_COUNT
};

// Video mode of a switch to the Japanese environment; the US switch has its own value.
inline constexpr uint8_t MODE_NORMAL = 0x03;
inline constexpr uint8_t MODE_VTEXT = 0x70;
inline constexpr uint8_t SWITCH_TO_US = 0xFF;

struct SwitchCommand {
    uint8_t first;  // the command's first character
    uint8_t second; // its second character, or 0 when one character is the whole command
    uint8_t target; // MODE_NORMAL or MODE_VTEXT for the Japanese switch, SWITCH_TO_US
};

// A catalogue's texts, stored once and back to back, each ended by "$";
// a role's text runs from where it starts to the next "$", so a text that
// is the tail of another takes no bytes of its own. No NUL is stored.
template <size_t Bytes>
struct TextPool {
    char bytes[Bytes];
};

// The pool of a string literal: its characters without the NUL.
template <size_t Size>
consteval TextPool<Size - 1> text_pool(const char (&literal)[Size])
{
    TextPool<Size - 1> pool{};
    for (size_t i = 0; i + 1 < Size; ++i)
        pool.bytes[i] = literal[i];
    return pool;
}

// Reached only when a role's text is not in its pool: not a constant
// expression, so the catalogue fails to compile.
void role_text_not_in_pool();

// Where `text`, which ends with its "$", stands in `pool`.
template <size_t Bytes, size_t Size>
consteval const char* text_in_pool(const TextPool<Bytes>& pool, const char (&text)[Size])
{
    const size_t length = Size - 1;
    if (length == 0 || text[length - 1] != '$')
        role_text_not_in_pool();
    for (size_t at = 0; at + length <= Bytes; ++at) {
        size_t matched = 0;
        while (matched < length && pool.bytes[at + matched] == text[matched])
            ++matched;
        if (matched == length)
            return pool.bytes + at;
    }
    role_text_not_in_pool();
    return nullptr;
}

// One entry of a profile's catalogue: a role and its text.
struct RoleText {
    MessageRole role;
    const char* text; // in the profile's pool, ended by "$"
};

// The text of every role, indexed by role.
struct Catalogue {
    const char* texts[MSG_ROLE_COUNT];

    constexpr const char* operator[](size_t role) const { return texts[role]; }
    constexpr const char* const* begin() const { return texts; }
    constexpr const char* const* end() const { return texts + MSG_ROLE_COUNT; }
};

// Reached only when a catalogue leaves a role out or gives one twice: not
// a constant expression, so the profile fails to compile.
void every_role_needs_exactly_one_text();

// A profile's catalogue from its entries, which name their roles: every
// role must have exactly one entry, in any order, so that a role left out
// or given twice does not compile (positionally, a left-out role would be
// a null text that prints the program's own memory).
template <size_t Entries>
consteval Catalogue catalogue(const RoleText (&entries)[Entries])
{
    Catalogue made{};
    bool given[MSG_ROLE_COUNT] = {};
    for (const RoleText& entry : entries) {
        if (entry.role >= MSG_ROLE_COUNT || given[entry.role])
            every_role_needs_exactly_one_text();
        given[entry.role] = true;
        made.texts[entry.role] = entry.text;
    }
    for (const bool role_given : given) {
        if (!role_given)
            every_role_needs_exactly_one_text();
    }
    return made;
}

// Whether a text is the empty one ("$" alone), which prints nothing: its
// print is left out where the text is a constant, on both targets, so
// that the DOS program and the host build make the same calls.
constexpr bool is_empty_text(const char* text)
{
    return text[0] == '$';
}

// What tells Tazu from Kobu, and all of it: a grammar and a catalogue. A
// profile is a constant (profiles/), which the engine reads through
// active_profile and print_role (engine/engine.h) and never writes; a role
// whose text is empty ("$" alone) prints nothing, so a profile leaves out
// a text without the engine knowing.
// The letters of the three reports, each told by its first character.
struct ReportLetters {
    char mode;       // the video mode report
    char code_page;  // the code page report
    char line_count; // the line count report
};

struct BuildProfile {
    const char* separators;           // characters skipped in front of the command, NUL-ended
    const char* help_letters;         // first characters that ask for the usage, NUL-ended
    ReportLetters reports;            // upper case; compared after the help letters
    SwitchCommand switch_commands[3]; // compared in this order
    Catalogue catalogue;              // the text of every role, each ended by "$"
};
