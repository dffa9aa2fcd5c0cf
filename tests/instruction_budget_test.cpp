// The work a run does, and its count: no case of the tables may take TAZU.EXE or KOBU.COM
// (the shipped -Oz build) over the instruction budget under pcsim's CPU
// emulation. DOS and BIOS services run in the simulated PC, outside the
// count. Instruction counts are deterministic, so this is a check, not a
// timing.
#include "tests/support/run_case.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <gtest/gtest.h>

namespace {

TEST(InstructionBudget, NoCaseRunsOverIt)
{
    const pcsim::LoadedProgram tazu = pcsim::load_program(pcsim::read_program_file(TAZU_EXE));
    const pcsim::LoadedProgram kobu = pcsim::load_program(pcsim::read_program_file(KOBU_COM));
    for (const RunCase& run_case : all_cases()) {
        sim::SimulatedPc pc = start_machine(run_case);
        const pcsim::DosRun run =
            pcsim::run_dos_program(pc, run_case.program == host::Program::tazu ? tazu : kobu);
        ASSERT_FALSE(run.fault.has_value()) << run_case.name << ": " << *run.fault;
        EXPECT_LE(run.instructions, uint64_t(RUN_INSTRUCTION_BUDGET)) << run_case.name;
    }
}

// Counting by block is exact: on every case, the count and the run are
// those of counting every instruction.
TEST(InstructionCount, ByBlockIsTheCountOfEveryInstruction)
{
    const pcsim::LoadedProgram tazu = pcsim::load_program(pcsim::read_program_file(TAZU_EXE));
    const pcsim::LoadedProgram kobu = pcsim::load_program(pcsim::read_program_file(KOBU_COM));
    for (const RunCase& run_case : all_cases()) {
        const pcsim::LoadedProgram& program = run_case.program == host::Program::tazu ? tazu : kobu;
        sim::SimulatedPc by_block = start_machine(run_case);
        sim::SimulatedPc every_instruction = by_block;
        const pcsim::DosRun counted_by_block = pcsim::run_dos_program(by_block, program);
        const pcsim::DosRun counted_each = pcsim::run_dos_program(
            every_instruction, program, pcsim::DEFAULT_INSTRUCTION_LIMIT, pcsim::ServiceRegisters::scrambled,
            pcsim::InstructionCounting::every_instruction);
        EXPECT_EQ(counted_by_block.instructions, counted_each.instructions) << run_case.name;
        EXPECT_EQ(by_block.console, every_instruction.console) << run_case.name;
    }
}

} // namespace
