#include "tests/dosbox/random_tails.h"

#include <initializer_list>

namespace dosbox_suite {

namespace {

const std::string HEX = "0123456789ABCDEFabcdef";
// Every character a line may hold here: hexadecimal digits, the command
// letters in both cases, the separators, and letters no command starts with.
const std::string ALPHABET = HEX + "JPVTUSMCLHjpvtusmclh /-?XZQGxzqg";

} // namespace

RandomTails::RandomTails(uint64_t seed, uint64_t stream)
{
    std::seed_seq sequence{uint32_t(seed), uint32_t(seed >> 32), uint32_t(stream), uint32_t(stream >> 32)};
    engine_.seed(sequence);
}

std::string RandomTails::token()
{
    return token_of(below(10));
}

std::string RandomTails::token_of(uint64_t kind)
{
    const auto pick = [this](std::initializer_list<const char*> words) { return std::string(words.begin()[below(words.size())]); };
    const auto hex = [this](size_t count) {
        std::string digits;
        for (size_t i = 0; i < count; ++i)
            digits += HEX[below(HEX.size())];
        return digits;
    };
    switch (kind) {
    case 0:
        return pick({"JP", "VT", "US", "jp", "vt", "us", "Jp", "uS", "JPN", "VTX", "USA"});
    case 1:
        return pick({"J", "V", "U", "j", "v", "u", "JX", "VS", "UP", "JUNK"});
    case 2:
        return pick({"M", "C", "L", "m", "c", "l", "MX", "CP", "LINES", "C0", "c3"});
    case 3:
        return pick({"?", "H", "h", "HELP", "X", "Z", "q", "G", "x3", "-", "/"});
    case 4:
    case 5: // a BIOS mode, most often one that PC BIOSes set, bit 7 included
        return below(3) ? pick({"0", "1", "2", "3", "7", "03", "0D", "0E", "10", "11", "12", "13", "40", "43",
                                "54", "55", "68", "69", "6A", "70", "71", "72", "73", "74", "75", "83", "87",
                                "92", "93", "EA", "e9", "6a", "0d", "f4"})
                        : hex(1 + below(2));
    case 6: // a VESA mode, most often among those a VBE BIOS lists
        return below(2) ? std::string("1") + "0011"[below(4)] + HEX[below(HEX.size())] : hex(3);
    case 7: // a real mode and a virtual one
        return hex(1 + below(2)) + std::string(1 + below(2), ' ') + hex(1 + below(3));
    case 8:
        return hex(4 + below(2));
    default: {
        std::string any;
        for (uint64_t i = 0, n = 1 + below(6); i < n; ++i)
            any += ALPHABET[below(ALPHABET.size())];
        return any;
    }
    }
}

std::string RandomTails::next()
{
    const auto separators = [this](uint64_t most) {
        std::string run;
        for (uint64_t i = 0, n = below(most + 1); i < n; ++i)
            run += " /- "[below(4)];
        return run;
    };
    // a report every fourth line or so, so that what a mode left behind
    // (mode byte, rows) is read back before the next mode replaces it
    switch (below(8)) {
    case 0:
    case 1:
        return std::string(below(3) ? "" : " ") + "LLLlMCc"[below(7)];
    case 2:
    case 3: // a mode alone, or with a virtual mode behind it
        return separators(1) + (below(3) ? token_of(4) : token_of(6)) + (below(4) ? "" : " " + token_of(4));
    default:
        break;
    }
    std::string line = separators(2);
    for (uint64_t i = 0, n = below(8) == 0 ? 0 : 1 + below(3) / 2; i < n; ++i) {
        if (i > 0)
            line += below(3) ? std::string(" ") : separators(2);
        line += token();
    }
    if (line.size() > 20)
        line.resize(20);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace dosbox_suite
