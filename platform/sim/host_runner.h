// Runs the engine, built for the host, once on a simulated PC.
#pragma once

#include "platform/sim/sim_only.h"
#include "platform/sim/simulated_pc.h"

#include <string>
#include <string_view>
#include <vector>

struct BuildProfile;

namespace sim {

enum class Program { tazu, kobu };

const BuildProfile& profile_of(Program program);
std::string_view name_of(Program program);

// Hands the engine's platform calls to `pc` (nullptr: to nobody), for
// tests that call single engine operations.
void attach_pc(SimulatedPc* pc);

// One run from a fresh run state to terminate; the console, the calls,
// the exit code and the machine's new state are left in `pc`.
void run_host_program(SimulatedPc& pc, Program program);

// The tail COMMAND.COM passes for these arguments: a leading blank, the
// arguments joined by single blanks, cut to 127 characters; no arguments
// give an empty tail.
std::string command_tail_from_arguments(const std::vector<std::string>& arguments);

} // namespace sim
