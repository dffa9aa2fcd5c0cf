// One run of a program on a simulated PC, as a line of a table: the
// program, its command tail, the machine, and what must come of it.
//
// The same tables run on the host build and, through pcsim, on TAZU.EXE
// and KOBU.COM.
#pragma once

#include "programs/host/host_runner.h"
#include "platform/sim/simulated_pc.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct RunCase {
    std::string name;
    host::Program program = host::Program::tazu;
    std::string tail;  // the characters behind the program name, as DOS passes them, without the CR
    std::function<void(sim::Machine&)> machine; // changes to the default machine, or none
    std::string console; // every byte printed, exactly
    uint8_t exit_code = 0;
    // Further expectations on the machine and the calls after the run, or none.
    std::function<void(const sim::SimulatedPc&)> check;
};

inline std::ostream& operator<<(std::ostream& out, const RunCase& run_case)
{
    return out << run_case.name;
}

// The simulated PC a case starts on.
sim::SimulatedPc start_machine(const RunCase& run_case);

// A case's name as GoogleTest accepts it.
std::string case_test_name(const RunCase& run_case);

// The calls of a run whose text begins with `prefix`.
std::vector<std::string> calls_named(const sim::SimulatedPc& pc, const std::string& prefix);

// Every table of cases, for suites that run them all.
const std::vector<RunCase>& spine_cases();
const std::vector<RunCase>& switch_cases();
const std::vector<RunCase>& report_cases();
const std::vector<RunCase>& video_mode_cases();
const std::vector<RunCase>& kobu_cases();
std::vector<RunCase> all_cases();
