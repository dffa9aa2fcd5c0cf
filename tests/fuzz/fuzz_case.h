// A fuzz input as a run: which program, the command tail it gets and the
// machine it runs on.
//
// The input is a fixed block of machine bytes followed by the tail, so
// that every byte string is a valid case and every case the block can
// describe has exactly one encoding. The same decoding feeds the libFuzzer
// target and the differential batch.
#pragma once

#include "programs/host/host_runner.h"
#include "simulated_pc/simulated_pc.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct FuzzCase {
    host::Program program = host::Program::tazu;
    std::string tail; // 0-127 bytes of any value, without DOS's CR
    sim::Machine machine;
};

// The machine block, byte by byte (multi-byte values low byte first):
//   0      flags: bit 0 Kobu, 1 type probe answered, 2 code page settable,
//          3 shift-status-line service present, 4-5 lead-byte table
//          (0 or 3 present, 1 absent, 2 segment 0), 6 a VESA mode runs at
//          start, 7 the no-clear bit
//   1, 2   DOS major and minor version
//   3      NLSFUNC's answer
//   4-5    active code page
//   6, 7   BIOS mode byte and the mode the display really runs in
//   8, 9   rows on screen minus one, shift status lines
//   10-13  lead-byte table segment and offset
//   14-23  the table's bytes from position -2 on
//   24-25  the VESA mode running at start (12 bits)
//   26-57  the BIOS modes set_mode accepts, one bit per mode
//   58-129 twelve VESA modes, six bytes each: the low byte; bits 0-3 the
//          high nibble, bit 4 accepted, bit 5 sets the BIOS mode byte to
//          the third byte, bit 6 its refusal resets mode 07h to 03h, bit 7
//          sets the rows to the fourth byte; bit 0 of the fifth byte sets
//          the columns to the sixth; a mode an earlier entry has is left out
//   130-145 eight BIOS mode rows, two bytes each: bit 7 listed and the
//          mode (00h-7Fh), then the rows minus one it sets; a mode an
//          earlier entry has is left out
//   146, 147 columns (0040h:004Ah) and the OEM number of AH=30h
//   148    bit 0 AH=09h keeps AL, bit 1 a refused AX=6602h sets the carry
//          and AX to 149-150
//   151-174 eight BIOS modes, three bytes each: the mode; bit 0 sets the
//          columns to the third byte, bit 1 needs the lead-byte table,
//          bit 2 its refusal resets mode 07h to 03h (bits 0 and 1 only for
//          a mode below 80h); none set, or a mode an earlier entry has,
//          is left out
// Then the tail; bytes behind the 127th are ignored. Missing bytes read as 0.
inline constexpr size_t MACHINE_BYTES = 175;
inline constexpr size_t VESA_ENTRIES = 12;
inline constexpr size_t BIOS_ROWS_ENTRIES = 8;
inline constexpr size_t BIOS_ENTRIES = 8;
inline constexpr size_t LEAD_TABLE_BYTES = 10;
inline constexpr size_t MAX_INPUT_BYTES = MACHINE_BYTES + 127;

FuzzCase decode_case(const uint8_t* data, size_t size);

// The input that decodes to `fuzz_case`, or nothing when the machine
// cannot be described by the block (too many VESA modes, say).
// decode_case(encode_case(c)) is c.
std::optional<std::vector<uint8_t>> encode_case(const FuzzCase& fuzz_case);

// Bytes as a C string literal's contents: printable ASCII as it is,
// everything else as \xNN (or \r, \n, \t).
std::string c_escaped(std::string_view bytes);

// The case in a few lines, for a failure message.
std::string describe_case(const FuzzCase& fuzz_case);

} // namespace fuzz
