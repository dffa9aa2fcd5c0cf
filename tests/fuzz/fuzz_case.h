// A fuzz input as a run: which program, the command tail it gets and the
// machine it runs on.
//
// The input is a fixed block of machine bytes followed by the tail, so
// that every byte string is a valid case. The same decoding feeds the
// libFuzzer target and the differential batch.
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

// The machine block: one byte for the program (bit 0 Kobu), then each
// field of MACHINE_FIELDS in its order, so that a new field of the
// machine is a new stretch of the block without a line written here:
//   true or false      one byte, bit 0
//   a number           one byte, or two low byte first, taken modulo
//                      the field's maximum plus one
//   a number or null   one byte, bit 0 set for the number, then the number
//   a list of bytes    a bitmap, one bit per value up to the maximum
//   any other list     LIST_ENTRIES entries: a byte whose bit 0 lists the
//                      entry, then the number and, for a pair, the byte;
//                      an entry whose mode an earlier one has is left out
//   the lead-byte table one byte for its kind (1 absent, 2 segment 0,
//                      else present), then LEAD_TABLE_MIN_BYTES bytes from
//                      position -2 on
// Then the tail; bytes behind the 127th are ignored. Missing bytes read
// as 0, so every byte string is a valid case.
inline constexpr size_t LIST_ENTRIES = 12;

// The bytes of the machine block, and of the longest input that matters.
size_t machine_block_bytes();
size_t largest_input_bytes();

FuzzCase decode_case(const uint8_t* data, size_t size);

// The input that decodes to `fuzz_case`, or nothing when the machine
// cannot be described by the block (too many VESA modes, say).
// decode_case(encode_case(c)) is c.
std::optional<std::vector<uint8_t>> encode_case(const FuzzCase& fuzz_case);

// Bytes as a C string literal's contents: printable ASCII as it is,
// everything else as \xNN (or \r, \n, \t).
std::string c_escaped(std::string_view bytes);

// The case in a few lines, for a failure message: the program, the tail
// and the machine as a machine file.
std::string describe_case(const FuzzCase& fuzz_case);

} // namespace fuzz
