// Runs the engine, built for the host, once on a simulated PC: the host
// programs' start-up, shared by tazu, kobu, pcsim and the tests.
#pragma once

#include "simulated_pc/simulated_pc.h"

#include <string>
#include <string_view>
#include <vector>

struct BuildProfile;

namespace host {

enum class Program { tazu, kobu };

const BuildProfile& profile_of(Program program);
std::string_view name_of(Program program);

// One run from a fresh run state to terminate; the console, the calls,
// the exit code and the machine's new state are left in `pc`.
void run_host_program(sim::SimulatedPc& pc, Program program);

// The tail COMMAND.COM passes for these arguments: a leading blank, the
// arguments joined by single blanks, cut to 127 characters; no arguments
// give an empty tail.
std::string command_tail_from_arguments(const std::vector<std::string>& arguments);

} // namespace host
