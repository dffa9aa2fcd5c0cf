// Message roles and the build profile that tells the two deliverables apart.
#pragma once

#include <stddef.h>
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
    MSG_NEEDS_386, // printed by the DOS start-up code, behind the banner, on a processor older than the 386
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

// What tells Tazu from Kobu, and all of it: a grammar and a catalogue. A
// profile is a constant (profiles/), which the engine reads through
// active_profile and print_role (engine/engine.h) and never writes; a role
// whose text is empty ("$" alone) prints nothing, so a profile leaves out
// a text without the engine knowing.
struct BuildProfile {
    const char* separators;             // characters skipped in front of the command, NUL-ended
    const char* help_letters;           // first characters that ask for the usage, NUL-ended
    SwitchCommand switch_commands[3];   // compared in this order
    const char* catalogue[MSG_ROLE_COUNT]; // the text of every role, each ended by "$"
};
