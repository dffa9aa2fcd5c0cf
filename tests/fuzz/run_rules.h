// What every run must respect, whatever its tail and machine: the rules
// that hold on every path, checked after a run on the simulated PC.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "tests/fuzz/fuzz_case.h"

#include <string>
#include <vector>

namespace fuzz {

// Every rule the finished run on `after` broke, one line each; empty
// when it kept them all. `fuzz_case` is what it started from.
std::vector<std::string> broken_rules(const FuzzCase& fuzz_case, const sim::SimulatedPc& after);

} // namespace fuzz
