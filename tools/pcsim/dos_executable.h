// Running a DOS executable under CPU emulation (Unicorn) on a simulated
// DOS/V PC. Every DOS and BIOS service the program uses, by interrupt or
// by a store or read of DOS's and the BIOS's memory, is answered by the
// same sim::SimulatedPc that serves the host build, so both record the
// same calls in the same order.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/service_contracts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pcsim {

// A program still running after this many instructions is a runaway.
inline constexpr uint64_t DEFAULT_INSTRUCTION_LIMIT = 1'000'000;

struct DosRun {
    // Instructions executed; each repetition of a REP string instruction counts as one.
    uint64_t instructions = 0;
    // What the program did that the simulated PC does not let pass, with
    // the address (CS:IP) of the instruction; the run ended there.
    std::optional<std::string> fault;
};

// How a run counts the instructions it executes, for the count and the
// runaway limit. By block, Unicorn's count of each block it enters, is
// exact for a run that ends well and costs nothing per instruction; a
// fault may stop a block halfway, so a run that faults is repeated
// counting every instruction, which is exact and names the instruction.
enum class InstructionCounting { by_block, every_instruction };

// One run from the loaded image to INT 21h AH=4Ch or the first fault; the
// console, the calls, the exit code and the machine are left in `pc`
// (and every fault also in pc.faults). Every service scrambles the
// registers its documentation does not promise to keep
// (service_contracts.h) unless told to keep them.
DosRun run_dos_program(sim::SimulatedPc& pc, const LoadedProgram& program,
                       uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT,
                       ServiceRegisters service_registers = ServiceRegisters::scrambled,
                       InstructionCounting counting = InstructionCounting::by_block);

class Cpu;

// Runs one program many times, on one emulator that keeps the code it
// translated: what a run costs beyond the program's own instructions is
// then laying out its memory. Each run starts as run_dos_program's does.
class DosProgramRunner {
public:
    explicit DosProgramRunner(LoadedProgram program, uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT,
                              ServiceRegisters service_registers = ServiceRegisters::scrambled);
    ~DosProgramRunner();
    DosProgramRunner(DosProgramRunner&&) noexcept;

    DosRun run(sim::SimulatedPc& pc);

private:
    LoadedProgram program_;
    uint64_t instruction_limit_;
    ServiceRegisters service_registers_;
    std::unique_ptr<Cpu> cpu_; // made at the first run, dropped after a fault
};

// For a process that ends when its runs are done, as the pcsim command
// does: from here on no emulator is closed, each left to the process's
// end, where the system frees its memory at once. Closing one takes
// about 0.1 ms, a tenth of a whole command, after the output is written.
// Called once, before the first run; the tests never call it.
void leave_emulators_to_process_end();

// The CPU emulator's name and version, as --version shows it.
std::string cpu_emulator_version();

} // namespace pcsim
