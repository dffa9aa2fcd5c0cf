// One run of a program on a simulated DOS/V PC, whichever kind it is: a
// host build of the engine (tazu, kobu) or a DOS executable.
#pragma once

#include "programs/host/host_runner.h"
#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/dos_executable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pcsim {

struct Outcome {
    std::optional<uint64_t> instructions; // DOS executables only
    std::optional<std::string> fault;     // the first fault; the run ended there
};

// host:tazu and host:kobu name the host builds; anything else is a DOS executable's path.
std::optional<host::Program> host_program_named(std::string_view name);

// A program as pcsim runs it: a host build, or a DOS executable read and
// loaded once, on an emulator that a session keeps from run to run.
struct Runnable {
    std::optional<host::Program> host;
    std::optional<DosProgramRunner> dos; // when not a host build
};

// The program `name` names, a host build or the path of a DOS executable,
// read and loaded; throws LoadError for a file DOS could not load.
Runnable open_program(const std::string& name, uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT);

// Runs `program` once on `pc` with the tail already set in it. Throws
// sim::MachineFileError for a machine the simulated PC cannot hold; then
// nothing has run.
Outcome run_opened(sim::SimulatedPc& pc, Runnable& program);

// open_program, then run_opened; throws as they do.
Outcome open_and_run(sim::SimulatedPc& pc, const std::string& program,
                    uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT);

// A tail typed with C escapes (\t, \r, \n, \\, \", \xHH, \ooo and the
// others of C) to its bytes; throws std::invalid_argument on a bad escape.
std::string decode_tail_escapes(std::string_view typed);

} // namespace pcsim
