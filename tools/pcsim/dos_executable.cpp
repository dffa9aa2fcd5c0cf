// DOS executables run on the emulated CPU: once, or many times on one
// emulator that keeps its translated code.
#include "tools/pcsim/dos_executable.h"

#include "tools/pcsim/cpu.h"

#include <memory>
#include <vector>

namespace pcsim {

std::string cpu_emulator_version()
{
    unsigned major = 0;
    unsigned minor = 0;
    uc_version(&major, &minor);
    return "Unicorn " + std::to_string(major) + "." + std::to_string(minor);
}

namespace {

// Set once by leave_emulators_to_process_end: then the runners' emulators,
// at their end, are kept here, reachable, so that a leak checker does not
// count them. An emulator dropped after a fault is closed as before, so a
// long session's faults do not pile up.
bool emulators_left_to_process_end = false;
std::vector<std::unique_ptr<Cpu>>* emulators_left = nullptr;

void close_or_keep(std::unique_ptr<Cpu> cpu)
{
    if (cpu && emulators_left_to_process_end)
        emulators_left->push_back(std::move(cpu));
}

// A run that faulted again from the start, on a fresh emulator that counts
// every instruction: the count and the address of the fault are then
// exact. The run is repeated exactly, from `before`, the PC it began on.
DosRun recount(sim::SimulatedPc& pc, const sim::SimulatedPc& before, const LoadedProgram& program,
               uint64_t instruction_limit, ServiceRegisters service_registers)
{
    pc = before;
    Cpu cpu(program, instruction_limit, service_registers, InstructionCounting::every_instruction);
    return cpu.run(pc);
}

} // namespace

DosRun run_dos_program(sim::SimulatedPc& pc, const LoadedProgram& program, uint64_t instruction_limit,
                       ServiceRegisters service_registers, InstructionCounting counting)
{
    const sim::SimulatedPc before = pc;
    Cpu cpu(program, instruction_limit, service_registers, counting);
    const DosRun run = cpu.run(pc);
    return run.fault && counting == InstructionCounting::by_block ? recount(pc, before, program, instruction_limit, service_registers) : run;
}

void leave_emulators_to_process_end()
{
    emulators_left_to_process_end = true;
    if (!emulators_left)
        emulators_left = new std::vector<std::unique_ptr<Cpu>>;
}

DosProgramRunner::DosProgramRunner(LoadedProgram program, uint64_t instruction_limit,
                                   ServiceRegisters service_registers)
    : program_(std::move(program)), instruction_limit_(instruction_limit), service_registers_(service_registers)
{
}

DosProgramRunner::~DosProgramRunner()
{
    close_or_keep(std::move(cpu_));
}

DosProgramRunner::DosProgramRunner(DosProgramRunner&&) noexcept = default;

DosRun DosProgramRunner::run(sim::SimulatedPc& pc)
{
    if (!cpu_)
        cpu_ = std::make_unique<Cpu>(program_, instruction_limit_, service_registers_, InstructionCounting::by_block);
    const sim::SimulatedPc before = pc;
    const DosRun run = cpu_->run(pc);
    if (!run.fault)
        return run;
    // A fault may have left a store where no later run rewrites memory.
    cpu_.reset();
    return recount(pc, before, program_, instruction_limit_, service_registers_);
}

} // namespace pcsim
