// Seeded random command lines for a real DOS's shell: what a batch line
// can carry behind a program's name, drawn mostly from the grammar's own
// words, video modes and separators, with odd letters among them.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace dosbox_suite {

class RandomTails {
public:
    // The same seed and stream give the same lines on every host, so a
    // session can be drawn again from its numbers alone.
    RandomTails(uint64_t seed, uint64_t stream);

    // The text behind "PROG ": no trailing blank (the shell drops it),
    // nothing the shell reads itself (no <, >, |, %), at most 20 characters.
    std::string next();

    // A choice among `count`, from the same stream.
    uint64_t below(uint64_t count) { return engine_() % count; }

private:
    std::string token();
    // 0-3 words, 4-5 a BIOS mode, 6 a VESA mode, 7 a real and a virtual
    // mode, 8 four or five digits, else any characters
    std::string token_of(uint64_t kind);

    std::mt19937_64 engine_;
};

} // namespace dosbox_suite
