// DOS executables run on the emulated CPU: once, or many times on one
// emulator that keeps its translated code.
#include "tools/pcsim/dos_executable.h"

#include "tools/pcsim/cpu.h"

#include <memory>

namespace pcsim {

std::string cpu_emulator_version()
{
    unsigned major = 0;
    unsigned minor = 0;
    uc_version(&major, &minor);
    return "Unicorn " + std::to_string(major) + "." + std::to_string(minor);
}

DosRun run_dos_program(sim::SimulatedPc& pc, const LoadedProgram& program, uint64_t instruction_limit,
                       ServiceRegisters service_registers)
{
    Cpu cpu(program, instruction_limit, service_registers);
    return cpu.run(pc);
}

DosProgramRunner::DosProgramRunner(LoadedProgram program, uint64_t instruction_limit,
                                   ServiceRegisters service_registers)
    : program_(std::move(program)), instruction_limit_(instruction_limit), service_registers_(service_registers)
{
}

DosProgramRunner::~DosProgramRunner() = default;
DosProgramRunner::DosProgramRunner(DosProgramRunner&&) noexcept = default;
DosProgramRunner& DosProgramRunner::operator=(DosProgramRunner&&) noexcept = default;

DosRun DosProgramRunner::run(sim::SimulatedPc& pc)
{
    if (!cpu_)
        cpu_ = std::make_unique<Cpu>(program_, instruction_limit_, service_registers_);
    const DosRun run = cpu_->run(pc);
    // A fault may have left a store where no later run rewrites memory.
    if (run.fault)
        cpu_.reset();
    return run;
}

} // namespace pcsim
