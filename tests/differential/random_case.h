// Seeded random cases for the differential batch: a tail made mostly of
// the grammar's own words, separators and line ends, and a machine whose
// fields lean towards the values the programs test for.
#pragma once

#include "tests/fuzz/fuzz_case.h"

#include <cstdint>

namespace differential {

// Case `index` of the batch with `seed`: the same pair gives the same
// case on every host, so a failure can be regenerated from its numbers.
// The lead-byte table always lies where pcsim's DOS keeps its tables.
fuzz::FuzzCase random_case(uint64_t seed, uint64_t index);

} // namespace differential
