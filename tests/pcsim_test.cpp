// pcsim itself: faults of the program under test, loading, the machine
// carried between runs, and the command line as users type it.
#include "simulated_pc/console_text.h"
#include "simulated_pc/host_text.h"
#include "simulated_pc/machine_file.h"
#include "tests/support/expected_text.h"
#include "tests/support/pcsim_in_process.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/batch.h"
#include "tools/pcsim/cli.h"
#include "tools/pcsim/cpu.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/runner.h"

#include <gtest/gtest.h>

#include <unicorn/unicorn.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

using Result = PcsimResult;

// The pcsim program as a shell runs it; `arguments` are shell words.
Result pcsim_binary(const std::string& arguments)
{
    static int runs = 0;
    const std::filesystem::path directory =
        std::filesystem::path(testing::TempDir()) / ("pcsim_binary_" + std::to_string(getpid()) + "_" + std::to_string(++runs));
    std::filesystem::create_directories(directory);
    const std::string command = std::string(PCSIM_BINARY) + " " + arguments + " >" + (directory / "out").string() +
                                " 2>" + (directory / "err").string();
    const int status = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(directory / "out");
    result.err = read_file(directory / "err");
    std::filesystem::remove_all(directory);
    return result;
}

std::string fixture(const std::string& name)
{
    return std::string(FIXTURE_DIR) + "/" + name;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What the host build prints and leaves for one run on `machine`.
sim::SimulatedPc host_run(const sim::Machine& machine, const std::string& tail)
{
    sim::SimulatedPc pc(machine);
    pc.set_command_tail(tail);
    host::run_host_program(pc, host::Program::tazu);
    return pc;
}


struct FixtureRun {
    std::string file;
    std::string console;
    std::optional<int> exit_code;          // none: the run faults
    std::vector<std::string> fault_parts; // what the fault message names
};

std::ostream& operator<<(std::ostream& out, const FixtureRun& run)
{
    return out << run.file;
}

class Fixture : public testing::TestWithParam<FixtureRun> {};

// --json tells a fault from the program's own exit code, 125 included.
TEST_P(Fixture, EndsAsItShould)
{
    const FixtureRun& expected = GetParam();
    const Result result = run_pcsim({"--json", fixture(expected.file)});
    const nlohmann::json report = nlohmann::json::parse(result.out);

    EXPECT_EQ(report["stdout_hex"], sim::hex_bytes(expected.console));
    if (expected.exit_code) {
        EXPECT_EQ(result.status, *expected.exit_code);
        EXPECT_EQ(report["exit"], *expected.exit_code);
        EXPECT_TRUE(report["fault"].is_null()) << report["fault"];
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.status, pcsim::EXIT_FAULT);
        EXPECT_TRUE(report["exit"].is_null());
        ASSERT_TRUE(report["fault"].is_string());
        for (const std::string& part : expected.fault_parts) {
            EXPECT_TRUE(contains(report["fault"], part)) << report["fault"] << " lacks " << part;
            EXPECT_TRUE(contains(result.err, part)) << result.err;
        }
        EXPECT_TRUE(contains(result.err, "pcsim: fault: ")) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Fixture,
    testing::Values(
        FixtureRun{"runaway.com", "", std::nullopt, {"runaway", "1000000 instructions", "CS:IP 2000:0100"}},
        FixtureRun{"unsupported_service.com", "", std::nullopt, {"unsupported service: INT 21h AX=3D00h", "CS:IP 2000:0103"}},
        FixtureRun{"wild_write.com", "", std::nullopt, {"write of 2 bytes at linear B8000h", "outside the program's memory (20000h-2FFFFh)", "CS:IP 2000:0105"}},
        FixtureRun{"qword_over_block_end.com", "", std::nullopt, {"write of 8 bytes at linear 2FFF9h", "CS:IP 2000:0107"}},
        FixtureRun{"byte_below_psp.com", "", std::nullopt, {"write of 1 byte at linear 1FFFFh", "CS:IP 2000:0105"}},
        FixtureRun{"unsupported_interrupt.com", "", std::nullopt, {"unsupported service: INT 16h, at CS:IP 2000:0103"}},
        FixtureRun{"invalid_instruction.com", "", std::nullopt, {"an instruction the CPU does not know, at CS:IP 2000:0100"}},
        FixtureRun{"halt.com", "", std::nullopt, {"the program stopped without terminating through INT 21h AH=4Ch"}},
        FixtureRun{"word_above_table.com", "", std::nullopt, {"write of 2 bytes at linear", "outside the program's memory", "CS:IP 2000:0105"}},
        FixtureRun{"word_below_table.com", "", std::nullopt, {"write of 2 bytes at linear", "outside the program's memory", "CS:IP 2000:0105"}},
        FixtureRun{"table_byte_store.com", "", std::nullopt, {"1-byte store", "lead-byte table", "CS:IP 2000:0105"}},
        FixtureRun{"no_dollar.com", "", std::nullopt, {"print_string: no \"$\" within", "of DS:DX 2000:0400", "CS:IP 2000:0105"}},
        FixtureRun{"wild_vector.com", "", std::nullopt, {"write of 2 bytes at linear 00000h", "CS:IP 2000:0104"}},
        FixtureRun{"far_call_psp.com", "x", 0, {}},
        FixtureRun{"free_memory.com", "\xCC", 0, {}},
        FixtureRun{"bios_word_read.com", "\x03\x50", 0, {}},
        FixtureRun{"flags_after_service.com", "\x06", 0, {}},
        FixtureRun{"exit_125.com", "", 125, {}},
        FixtureRun{"segments_at_start.com", "", 0, {}},
        FixtureRun{"relocated_exe.exe", "relocated, called far", 42, {}}),
    [](const testing::TestParamInfo<FixtureRun>& info) { return test_name(info.param.file); });

TEST(Pcsim, RunawayCountsItsInstructions)
{
    const Result result = run_pcsim({"--stats", fixture("runaway.com")});
    EXPECT_EQ(result.status, pcsim::EXIT_FAULT);
    EXPECT_TRUE(contains(result.err, "pcsim: 1000000 instructions\n")) << result.err;
}

// The JP switch writes the length word at position -2: in front of a table
// at offset 0000h, not at the top of its segment, 64 KB away.
TEST(Pcsim, TableAtOffsetZeroIsWrittenInFrontOfIt)
{
    sim::Machine machine = sim::us_machine();
    machine.lead_table_offset = 0x0000;

    sim::SimulatedPc pc(machine);
    pc.set_command_tail(" JP");
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, TAZU_EXE);

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    const std::vector<std::string> expected_writes = {"write_table_word(-2, 0006)", "write_table_word(0, 9F81)",
                                                      "write_table_word(2, FCE0)"};
    std::vector<std::string> writes;
    for (const sim::PlatformCall& call : pc.calls) {
        if (call.text.rfind("write_table_word", 0) == 0)
            writes.push_back(call.text);
    }
    EXPECT_EQ(writes, expected_writes);
    EXPECT_EQ(pc.machine.lead_table, (std::vector<uint8_t>{0x06, 0x00, 0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(pc.machine == host_run(machine, " JP").machine);
}

// A machine put together in code is held to the machine file's rules
// before a run, by the host build as by the DOS executables: here a
// lead-byte table over the BIOS data area.
TEST(Pcsim, RefusesAMachineItCannotHold)
{
    sim::Machine machine = sim::default_machine();
    machine.lead_table_segment = 0x0040;
    machine.lead_table_offset = 0x0000;
    for (const std::string program : {"host:tazu", TAZU_EXE}) {
        sim::SimulatedPc pc(machine);
        EXPECT_THROW(pcsim::open_and_run(pc, program), sim::MachineFileError) << program;
        EXPECT_TRUE(pc.calls.empty()) << program;
    }
    // The emulator itself holds it to them too, run on its own.
    sim::SimulatedPc pc(machine);
    pcsim::Cpu cpu(pcsim::load_program(pcsim::read_program_file(TAZU_EXE)), pcsim::DEFAULT_INSTRUCTION_LIMIT,
                   pcsim::ServiceRegisters::scrambled, pcsim::InstructionCounting::by_block);
    EXPECT_THROW(cpu.run(pc), sim::MachineFileError);
    EXPECT_TRUE(pc.calls.empty());
}

// The first 4 KB are a device page, whose callbacks get an unaligned
// store byte by byte; the write guard judges each store as the program
// made it, so a word store at an odd address there is one word store, and
// two byte stores side by side stay two byte stores.
TEST(Pcsim, ByteStoresOfTwoInstructionsStayByteStores)
{
    sim::Machine machine = sim::default_machine();
    machine.lead_table_segment = 0x00A2; // linear 00A2Fh: odd, inside the device page
    machine.lead_table_offset = 0x000F;

    sim::SimulatedPc pc(machine);
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("table_byte_pair.com"));

    ASSERT_TRUE(outcome.fault.has_value());
    EXPECT_TRUE(contains(*outcome.fault, "a 1-byte store at linear 00A2Fh")) << *outcome.fault;
    EXPECT_TRUE(contains(*outcome.fault, "CS:IP 2000:0105")) << *outcome.fault;
    EXPECT_EQ(pc.machine.lead_table, machine.lead_table);
}

// A word the program stores into the table in the first 4 KB is there
// when it reads the table back, byte for byte.
TEST(Pcsim, AWordStoredInTheDevicePageIsReadBack)
{
    sim::Machine machine = sim::default_machine();
    machine.lead_table_segment = 0x00A2; // linear 00A30h, even: one word store for the device page
    machine.lead_table_offset = 0x0010;

    sim::SimulatedPc pc(machine);
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("table_word_read_back.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    EXPECT_EQ(pc.console, "A");
    // The machine's table starts at the length word in front of DS:SI.
    ASSERT_GE(pc.machine.lead_table.size(), 4u);
    EXPECT_EQ(pc.machine.lead_table[2], 'A');
    EXPECT_EQ(pc.machine.lead_table[3], '$');
}

// DOS reads a text to print from the first 4 KB as from anywhere else:
// here from a lead-byte table laid there (linear 00A2Dh).
TEST(Pcsim, PrintsATextFromTheDevicePage)
{
    sim::Machine machine = sim::default_machine();
    machine.lead_table_segment = 0x00A2;
    machine.lead_table_offset = 0x000F;
    machine.lead_table = {'H', 'i', '$', 0, 0, 0, 0, 0, 0, 0};

    sim::SimulatedPc pc(machine);
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("print_low.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    EXPECT_EQ(pc.console, "Hi");

    // A text across the end of the 4 KB is read on both sides of it, as
    // the table was laid there (linear 00FFCh to 01005h).
    sim::Machine across = sim::default_machine();
    across.lead_table_segment = 0x00FF;
    across.lead_table_offset = 0x000E;
    across.lead_table = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', '$'};
    sim::SimulatedPc across_pc(across);
    const pcsim::Outcome across_outcome = pcsim::open_and_run(across_pc, fixture("print_across_4k.com"));
    ASSERT_FALSE(across_outcome.fault.has_value()) << *across_outcome.fault;
    EXPECT_EQ(across_pc.console, "ABCDEFGHI");

    // Over the rows byte DOS reads what is there, and asks the video BIOS nothing.
    sim::SimulatedPc bios_data(sim::default_machine());
    const pcsim::Outcome no_dollar = pcsim::open_and_run(bios_data, fixture("print_bios_data.com"));
    ASSERT_TRUE(no_dollar.fault.has_value());
    EXPECT_TRUE(contains(*no_dollar.fault, "no \"$\" within")) << *no_dollar.fault;
    for (const sim::PlatformCall& call : bios_data.calls)
        EXPECT_EQ(call.text.find("read_rows"), std::string::npos) << call.text;
}

// What a program reads of the BIOS data area follows the mode it set:
// the mode byte without the no-clear bit, the new mode's rows and columns, the bit
// in the video control byte; and AH=0Fh joins byte and bit.
TEST(Pcsim, BiosDataFollowsTheModeSet)
{
    sim::Machine machine = sim::default_machine();
    machine.bios_modes.insert(0x92);
    machine.bios_mode_rows = {{0x12, 0x1D}};
    machine.bios_mode_columns = {{0x12, 0x64}};

    sim::SimulatedPc pc(machine);
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("bios_data_after_mode.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    EXPECT_EQ(sim::hex_bytes(pc.console), "121D648087");
    EXPECT_EQ(pc.machine.mode, 0x07);
    EXPECT_TRUE(pc.machine.no_clear);
    EXPECT_EQ(pc.machine.rows_minus_one, 0x1D);
}

// Before its first service a program finds the machine's mode and its
// no-clear bit in the BIOS data area already, as DOS leaves them.
TEST(Pcsim, BiosDataHoldsTheMachineBeforeAnyService)
{
    sim::Machine machine = sim::default_machine();
    machine.no_clear = true;

    sim::SimulatedPc pc(machine);
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("bios_data_at_start.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    EXPECT_EQ(sim::hex_bytes(pc.console), sim::hex_bytes(std::string{char(machine.mode), '\x80'}));
}

// A fault the run ends with, whether the CPU's write guard or the
// simulated PC found it, is also the one fault in the PC's list, and
// names the instruction that made it, though the run counted by block.
TEST(Pcsim, FaultOfADosRunIsInThePcsFaults)
{
    for (const auto& [file, address] : {std::pair{"wild_write.com", "CS:IP 2000:0105"},
                                        std::pair{"unsupported_service.com", "CS:IP 2000:0103"}}) {
        SCOPED_TRACE(file);
        sim::SimulatedPc pc(sim::default_machine());
        const pcsim::DosRun run =
            pcsim::run_dos_program(pc, pcsim::load_program(pcsim::read_program_file(fixture(file))));

        ASSERT_TRUE(run.fault.has_value());
        EXPECT_EQ(pc.faults, std::vector<std::string>{*run.fault});
        EXPECT_TRUE(contains(*run.fault, address)) << *run.fault;
    }
}

// With standard output and standard error in one file, what pcsim says
// of a line stands behind the line as the transcript shows it typed.
TEST(Pcsim, MessagesFollowTheirLineInOneStream)
{
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"host:tazu < NOFILE.TXT", "line 2: input from NOFILE.TXT: File not found"},
        {"LOOP", "LOOP line 3: the batch files ran"},
    };
    const std::filesystem::path drive = scratch_directory("pcsim_one_stream");
    write_file(drive / "LOOP.BAT", "@ECHO OFF\r\n:AGAIN\r\nGOTO AGAIN\r\n");
    for (const auto& [line, message] : cases) {
        write_file(drive / "session.txt", "host:tazu US\n" + line + "\n");
        const std::string both = (drive / "both.txt").string();
        const std::string command = std::string(PCSIM_BINARY) + " --drive " + drive.string() + " --session " +
                                    (drive / "session.txt").string() + " >" + both + " 2>&1";
        std::system(command.c_str());
        const std::string text = read_file(both);
        const size_t typed = text.find("C:\\>" + line + "\n");
        const size_t said = text.find(message);
        ASSERT_NE(typed, std::string::npos) << text;
        ASSERT_NE(said, std::string::npos) << text;
        EXPECT_LT(typed, said) << text;
    }
    // And a program's --trace follows what the program showed.
    const std::string both = (drive / "both.txt").string();
    std::system((std::string(PCSIM_BINARY) + " --trace --raw host:tazu M >" + both + " 2>&1").c_str());
    const std::string text = read_file(both);
    EXPECT_EQ(text.rfind("Tazu.exe <multimode", 0), 0u) << text;
    EXPECT_NE(text.find("\nget_lead_byte_table()"), std::string::npos) << text;
}

// A program started without file names finds two unopened FCBs in its
// PSP: the default drive, a blank name and extension, and zeros behind.
TEST(Pcsim, PspHoldsTwoUnopenedFcbs)
{
    sim::SimulatedPc pc(sim::default_machine());
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("psp_fcbs.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    const std::string unopened = std::string(1, '\0') + std::string(11, ' ');
    EXPECT_EQ(sim::hex_bytes(pc.console),
              sim::hex_bytes(unopened + std::string(4, '\0') + unopened + std::string(8, '\0')));
}

// "--" ends the options: what follows is the program, also when it
// looks like an option.
TEST(Pcsim, DoubleDashEndsTheOptions)
{
    const Result run = run_pcsim({"--raw", "--", "host:tazu", "US"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Changed to the US environment.")) << run.out;
    // In front of it, a word of two characters or more that starts with "-" is an option; "-" alone is a name.
    EXPECT_TRUE(contains(run_pcsim({"-x", "host:tazu"}).err, "unknown option -x"));
    EXPECT_TRUE(contains(run_pcsim({"-", "host:tazu"}).err, "-: Bad command or file name"));
    const Result option_after = run_pcsim({"--", "--json"});
    EXPECT_EQ(option_after.status, pcsim::EXIT_USAGE);
    EXPECT_TRUE(contains(option_after.err, "--json")) << option_after.err;
}

// A program loads at the PSP segment it is given, and runs there as at
// the usual one.
TEST(Pcsim, ProgramsLoadAtAnotherPsp)
{
    const struct {
        const char* file;
        std::string console;
        int exit_code;
    } cases[] = {{"relocated_exe.exe", "relocated, called far", 42}, {"exit_125.com", "", 125}};
    for (const auto& [file, console, exit_code] : cases) {
        const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(fixture(file)), 0x3000);
        EXPECT_EQ(program.psp_segment, 0x3000) << file;
        sim::SimulatedPc pc(sim::default_machine());
        const pcsim::DosRun run = pcsim::run_dos_program(pc, program);
        ASSERT_FALSE(run.fault.has_value()) << *run.fault;
        EXPECT_EQ(pc.console, console) << file;
        EXPECT_EQ(pc.exit_code, exit_code) << file;
    }
}

// Counting by block runs a program that ends well to its end: the run
// counting every instruction is for faults, not a second chance.
TEST(Pcsim, CountingByBlockRunsAGoodProgramToItsEnd)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(TAZU_EXE));
    sim::SimulatedPc pc(sim::default_machine());
    pcsim::Cpu cpu(program, pcsim::DEFAULT_INSTRUCTION_LIMIT, pcsim::ServiceRegisters::scrambled,
                   pcsim::InstructionCounting::by_block);
    const pcsim::DosRun run = cpu.run(pc);
    EXPECT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_EQ(pc.exit_code, host_run(sim::default_machine(), "").exit_code);
    // A limit of exactly the instructions the program takes lets it end.
    sim::SimulatedPc again(sim::default_machine());
    pcsim::Cpu exact(program, run.instructions, pcsim::ServiceRegisters::scrambled, pcsim::InstructionCounting::by_block);
    const pcsim::DosRun within = exact.run(again);
    EXPECT_FALSE(within.fault.has_value()) << *within.fault;
}

// Counting by block, a runaway is stopped at the start of the block that
// would cross the limit: here its one jump.
TEST(Pcsim, CountingByBlockNamesTheRunawaysBlock)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(fixture("runaway.com")));
    sim::SimulatedPc pc(sim::default_machine());
    pcsim::Cpu cpu(program, 1000, pcsim::ServiceRegisters::scrambled, pcsim::InstructionCounting::by_block);
    const pcsim::DosRun run = cpu.run(pc);
    ASSERT_TRUE(run.fault.has_value());
    EXPECT_TRUE(contains(*run.fault, "runaway")) << *run.fault;
    EXPECT_TRUE(contains(*run.fault, "at CS:IP 2000:0100")) << *run.fault;
}

// An emulator whose run faulted runs the next one as its own: the
// fixture faults in mode 03h only.
TEST(Pcsim, AnEmulatorsFaultIsNotItsNextRuns)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(fixture("fault_in_mode_03.com")));
    pcsim::Cpu cpu(program, pcsim::DEFAULT_INSTRUCTION_LIMIT, pcsim::ServiceRegisters::scrambled,
                   pcsim::InstructionCounting::every_instruction);
    sim::SimulatedPc in_mode_03(sim::default_machine());
    ASSERT_TRUE(cpu.run(in_mode_03).fault.has_value());
    sim::Machine vtext = sim::default_machine();
    vtext.mode = 0x70;
    vtext.display_mode = 0x70;
    sim::SimulatedPc in_mode_70(vtext);
    const pcsim::DosRun run = cpu.run(in_mode_70);
    EXPECT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_EQ(in_mode_70.exit_code, 0);
}

// A PC that carries a fault of an earlier run: the next run's services
// see no new fault in it.
TEST(Pcsim, AnEarlierFaultIsNotTheNextRuns)
{
    sim::SimulatedPc pc(sim::default_machine());
    pc.faults.push_back("a fault of an earlier run");
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("bios_data_at_start.com"));

    EXPECT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    EXPECT_EQ(pc.exit_code, 0);
    EXPECT_EQ(pc.faults, std::vector<std::string>{"a fault of an earlier run"});
}

// Reading the rows byte asks the video BIOS for the rows; reading the
// words beside it does not.
TEST(Pcsim, BiosDataBesideTheRowsIsNoRowsRead)
{
    sim::SimulatedPc pc(sim::default_machine());
    const pcsim::Outcome outcome = pcsim::open_and_run(pc, fixture("bios_data_beside_rows.com"));

    ASSERT_FALSE(outcome.fault.has_value()) << *outcome.fault;
    ASSERT_EQ(pc.calls.size(), 1U);
    EXPECT_EQ(pc.calls[0].text, "terminate(00)");
}

// An emulator that runs a program again keeps the code it translated,
// never what the earlier run left: its own bytes changed, a lead-byte
// table where this machine has none, a value on the x87 stack. Each run
// is what a fresh one is.
TEST(Pcsim, AnEmulatorRunAgainStartsAsAFreshOne)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(fixture("left_over.com")));
    sim::Machine without_table = sim::default_machine();
    without_table.lead_table_kind = sim::LeadTableKind::absent;

    pcsim::DosProgramRunner reused(program);
    for (const sim::Machine& machine : {sim::default_machine(), sim::default_machine(), without_table}) {
        sim::SimulatedPc again(machine);
        ASSERT_FALSE(reused.run(again).fault.has_value());
        sim::SimulatedPc fresh(machine);
        ASSERT_FALSE(pcsim::DosProgramRunner(program).run(fresh).fault.has_value());
        EXPECT_EQ(sim::hex_bytes(again.console), sim::hex_bytes(fresh.console));
    }
    sim::SimulatedPc fresh(without_table);
    ASSERT_FALSE(pcsim::DosProgramRunner(program).run(fresh).fault.has_value());
    EXPECT_EQ(sim::hex_bytes(fresh.console), "00CC00");

    // The registers a service leaves undefined take the same junk on a
    // reused emulator as on a fresh one (EAX's upper half behind INT 21h
    // AH=30h), and a run counts its own instructions only (exit_125.com has 2).
    const pcsim::LoadedProgram upper = pcsim::load_program(pcsim::read_program_file(fixture("upper_half.com")));
    const pcsim::LoadedProgram two = pcsim::load_program(pcsim::read_program_file(fixture("exit_125.com")));
    pcsim::DosProgramRunner reused_upper(upper);
    pcsim::DosProgramRunner reused_two(two);
    for (int run = 0; run < 2; ++run) {
        sim::SimulatedPc again(sim::default_machine());
        ASSERT_FALSE(reused_upper.run(again).fault.has_value());
        sim::SimulatedPc fresh_pc(sim::default_machine());
        ASSERT_FALSE(pcsim::DosProgramRunner(upper).run(fresh_pc).fault.has_value());
        EXPECT_EQ(sim::hex_bytes(again.console), sim::hex_bytes(fresh_pc.console)) << run;
        sim::SimulatedPc counted(sim::default_machine());
        EXPECT_EQ(reused_two.run(counted).instructions, 2u) << run;
    }
}

// A simulated PC whose tail no one set holds an empty one, as DOS passes
// it: a count of 0, then the CR.
TEST(Pcsim, AFreshPcHoldsAnEmptyTail)
{
    sim::SimulatedPc pc(sim::default_machine());
    const pcsim::DosRun run =
        pcsim::run_dos_program(pc, pcsim::load_program(pcsim::read_program_file(fixture("tail_first_byte.com"))));
    ASSERT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_EQ(pc.console, "\r");
}

// An emulator that is done with gives its memory back: fifty of them, each
// made and run once, leave the process about as large as one does.
TEST(Pcsim, EmulatorsGiveBackTheirMemory)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(fixture("far_call_psp.com")));
    const auto run_once = [&] {
        sim::SimulatedPc pc(sim::default_machine());
        ASSERT_FALSE(pcsim::DosProgramRunner(program).run(pc).fault.has_value());
    };
    const auto mapped_kb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmSize:", 0) == 0)
                return std::stol(line.substr(7));
        }
        return 0L;
    };
    run_once();
    const long before = mapped_kb();
    ASSERT_GT(before, 0);
    for (int run = 0; run < 50; ++run)
        run_once();
    EXPECT_LT(mapped_kb() - before, 16 * 1024) << "kB mapped before: " << before;
}

TEST(Pcsim, StateCarriesTheMachineFromRunToRun)
{
    const std::filesystem::path state = scratch_directory("pcsim") / "pc.json";

    const Result switched = pcsim_binary("--state " + state.string() + " " TAZU_EXE " US");
    EXPECT_EQ(switched.status, 0) << switched.err;
    EXPECT_TRUE(contains(switched.out, expected::changed_us));
    EXPECT_TRUE(sim::load_machine_file(state.string()) == host_run(sim::default_machine(), " US").machine);

    const Result reported = pcsim_binary("--state " + state.string() + " " TAZU_EXE);
    EXPECT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(reported.out, host_run(sim::us_machine(), "").console);
    EXPECT_TRUE(contains(reported.out, expected::us_environment));
}

// A run on a --state leaves no descriptor open behind it: the lock, its
// folder and the listing of stale temporaries are all closed.
TEST(Pcsim, AStateRunLeavesNoDescriptorOpen)
{
    const auto open_descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const std::filesystem::path state = scratch_directory("pcsim") / "pc.json";
    ASSERT_EQ(run_pcsim({"--state", state.string(), "host:tazu", "US"}).status, 0);
    const auto before = open_descriptors();
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(run_pcsim({"--state", state.string(), "host:tazu", "JP"}).status, 0);
    EXPECT_EQ(open_descriptors(), before);
    // Nor does a drive's listing, which a name in another case reads.
    const std::filesystem::path drive = state.parent_path();
    std::ofstream(drive / "out.txt") << "x";
    std::ofstream(drive / "session.txt") << "host:tazu M >> OUT.TXT\n";
    const auto before_listing = open_descriptors();
    ASSERT_EQ(run_pcsim({"--drive", drive.string(), "--session", (drive / "session.txt").string()}).status, 0);
    EXPECT_EQ(open_descriptors(), before_listing);
}

// A missing state file starts from the named machine; an existing one
// goes on as it is, whatever --machine names.
TEST(Pcsim, StateStartsFromTheNamedMachine)
{
    const std::filesystem::path state = scratch_directory("pcsim") / "pc.json";
    const Result started = run_pcsim({"--machine", "us", "--state", state.string(), TAZU_EXE});
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(started.out, host_run(sim::us_machine(), "").console);
    EXPECT_TRUE(sim::load_machine_file(state.string()) == sim::us_machine());

    ASSERT_EQ(run_pcsim({"--state", state.string(), "host:tazu", "JP"}).status, 0);
    const sim::Machine japanese = sim::load_machine_file(state.string());
    const Result going_on = run_pcsim({"--machine", "us", "--state", state.string(), TAZU_EXE});
    EXPECT_EQ(going_on.out, host_run(japanese, "").console);
    EXPECT_NE(going_on.out, started.out);
}

TEST(Pcsim, BadMachineFileStopsBeforeTheRun)
{
    const std::filesystem::path state = scratch_directory("pcsim") / "pc.json";
    const std::string text = R"({"mode": 3, "rows_minus_one": 300})";
    std::ofstream(state) << text;

    const Result result = run_pcsim({"--state", state.string(), "host:tazu", "US"});
    EXPECT_EQ(result.status, pcsim::EXIT_USAGE);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(contains(result.err, "`rows_minus_one`")) << result.err;
    EXPECT_TRUE(contains(result.err, state.string())) << result.err;
    EXPECT_EQ(read_file(state), text);
}

TEST(Pcsim, JsonHoldsTheRunAsTheHostBuildMadeIt)
{
    const Result result = run_pcsim({"--json", "--trace", TAZU_EXE, "VT"});
    const sim::SimulatedPc host = host_run(sim::default_machine(), " VT");
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(result.out);

    std::vector<std::string> calls;
    for (const sim::PlatformCall& call : host.calls)
        calls.push_back(call.marked);
    EXPECT_EQ(report["calls"], nlohmann::ordered_json(calls));
    EXPECT_EQ(report["machine"], sim::machine_to_json(host.machine));
    EXPECT_EQ(report["stdout_hex"], sim::hex_bytes(host.console));
    EXPECT_EQ(report["stdout_utf8"], sim::cp932_to_utf8(host.console));
    EXPECT_TRUE(contains(report["stdout_utf8"].get<std::string>(), "日本語環境に切り替えました")) << report["stdout_utf8"];
    EXPECT_EQ(report["exit"], 0);
    EXPECT_GT(report["instructions"].get<uint64_t>(), 0u);
    // The calls are the object's alone: standard error stays empty.
    EXPECT_EQ(result.err, "");
}

// A program that faults before its first service has an empty list of
// calls, not none.
TEST(Pcsim, JsonListsNoCallsAsAnEmptyList)
{
    const Result result = run_pcsim({"--json", "--trace", fixture("byte_below_psp.com")});
    EXPECT_EQ(result.status, pcsim::EXIT_FAULT) << result.err;
    EXPECT_EQ(nlohmann::ordered_json::parse(result.out)["calls"], nlohmann::ordered_json::array());
}

// The object is UTF-8 text: what the program printed in Japanese is
// written as its characters, not as \u escapes.
TEST(Pcsim, JsonWritesTheCharactersAsUtf8)
{
    const Result result = run_pcsim({"--json", TAZU_EXE, "JP"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "\"stdout_utf8\":")) << result.out;
    EXPECT_TRUE(contains(result.out, "日本語環境に切り替えました")) << result.out;
    EXPECT_FALSE(contains(result.out, "\\u")) << result.out;
}

TEST(Pcsim, TraceMarksHexadecimalAndDecodesUnderUtf8)
{
    // Line count 25 ends the program with ERRORLEVEL 19h.
    const Result lines = run_pcsim({"--trace", TAZU_EXE, "L"});
    EXPECT_EQ(lines.status, 25);
    EXPECT_TRUE(contains(lines.err, "\nterminate(19h)\n")) << lines.err;
    EXPECT_TRUE(contains(lines.err, "read_rows_minus_one() -> 17h\n")) << lines.err;
    EXPECT_TRUE(contains(lines.err, "get_lead_byte_table() -> 0C00h:0100h\n")) << lines.err;

    const std::string japanese = "print_string(\"DOS/V(V-Text)、日本語環境に切り替えました。\\x0D\\x0A\")\n";
    EXPECT_TRUE(contains(run_pcsim({"--trace", "--utf8", TAZU_EXE, "VT"}).err, japanese));
    const Result raw = run_pcsim({"--trace", "--raw", TAZU_EXE, "VT"});
    EXPECT_FALSE(contains(raw.err, japanese));
    EXPECT_TRUE(contains(raw.err, "print_string(\"DOS/V(V-Text)\\x81A")) << raw.err;
    // Decimal stays decimal: a code page has no mark.
    EXPECT_TRUE(contains(run_pcsim({"--trace", TAZU_EXE, "US"}).err, "set_global_code_page(437)\n"));
}

TEST(Pcsim, ConsoleIsUtf8OnATerminalAndRawOtherwise)
{
    const std::string shift_jis = host_run(sim::default_machine(), "").console;
    EXPECT_EQ(run_pcsim({"host:tazu"}, true).out, sim::cp932_to_utf8(shift_jis));
    EXPECT_EQ(run_pcsim({"host:tazu"}, false).out, shift_jis);
    EXPECT_EQ(run_pcsim({"--raw", "host:tazu"}, true).out, shift_jis);
    EXPECT_EQ(run_pcsim({"--utf8", "host:tazu"}, false).out, sim::cp932_to_utf8(shift_jis));
    EXPECT_TRUE(contains(run_pcsim({"--utf8", TAZU_EXE}).out, "日本語環境です。"));
}

TEST(Pcsim, ArgumentsBecomeTheTailAsCommandComBuildsIt)
{
    // pcsim's own options end at PROGRAM: --help here is Tazu's, an illegal parameter.
    const Result help = run_pcsim({TAZU_EXE, "/?"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, expected::banner + expected::usage);
    const Result illegal = run_pcsim({KOBU_COM, "--help"});
    EXPECT_EQ(illegal.status, 4);
    EXPECT_EQ(run_pcsim({"--raw", TAZU_EXE, "u", "s"}).out, run_pcsim({"--tail", " u s", TAZU_EXE}).out);
    // The longest tail DOS passes (128 is refused below): KOBU's answer to a word it does not know.
    const Result longest = run_pcsim({"--raw", "--tail", " " + std::string(126, 'x'), KOBU_COM});
    EXPECT_EQ(longest.status, illegal.status) << longest.err;
    EXPECT_EQ(longest.err, "");
}

TEST(Pcsim, TailIsTakenVerbatimWithEscapes)
{
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"\\t", "\t"},        {"\\r", "\r"},          {"\\x81\\x40", "\x81\x40"}, {"\\x4G", "\x04G"},
        {"a\\\\b", "a\\b"},   {"\\101\\0", "A\0"s},   {"\\\"", "\""},           {" VT", " VT"}};
    for (const auto& [typed, bytes] : escapes)
        EXPECT_EQ(pcsim::decode_tail_escapes(typed), bytes) << typed;
    for (const std::string typed : {"\\q", "\\", "\\xZ", "\\777"})
        EXPECT_THROW(pcsim::decode_tail_escapes(typed), std::invalid_argument) << typed;

    // A tab is no separator: the tail a shell cannot type is an illegal parameter.
    const Result tab = run_pcsim({"--tail", " \\tVT", TAZU_EXE});
    EXPECT_EQ(tab.status, 4);
    EXPECT_EQ(tab.out, expected::banner + expected::illegal_parameter);
}

TEST(Pcsim, UsageErrorsStopBeforeTheRun)
{
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"--frobnicate", "host:tazu"},
        {"--machine"},
        {"--state", "a.json", "--save", "b.json", "host:tazu"},
        {"--tail", " VT", "host:tazu", "US"},
        {"--tail", "\\q", "host:tazu"},
        {"--tail", std::string(128, 'x'), "host:tazu"},
        {"--machine", "/nonexistent/pc.json", "host:tazu"},
        {"/nonexistent/TAZU.EXE"},
        {"--session", "/nonexistent/session.txt"},
        {"--session", "-", "host:tazu"},
        {"--session", "-", "--tail", " VT"},
        {"--machine", "us", "--machine", "us", "host:tazu"},
        {"--json", "--json", "host:tazu"},
        {"--raw", "--utf8", "host:tazu"},
        {"--machine", "no-such-machine", "host:tazu"},
    };
    for (const std::vector<std::string>& arguments : wrong) {
        const Result result = run_pcsim(arguments);
        EXPECT_EQ(result.status, pcsim::EXIT_USAGE) << testing::PrintToString(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(contains(result.err, "pcsim: ")) << result.err;
    }
}

TEST(Pcsim, MachinesAreFoundByName)
{
    const Result listed = run_pcsim({"--list-machines"});
    EXPECT_EQ(listed.status, 0);
    // Two lines each: the name, blanks and what it models; then, indented, its file.
    std::map<std::string, std::string> described;
    std::map<std::string, std::string> files;
    std::vector<std::string> in_order;
    std::istringstream lines(listed.out);
    for (std::string line, file; std::getline(lines, line) && std::getline(lines, file);) {
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const std::string name = line.substr(0, blank);
        in_order.push_back(name);
        described[name] = line.substr(line.find_first_not_of(' ', blank));
        ASSERT_EQ(file.find_first_not_of(' '), 14u) << file;
        files[name] = file.substr(14);
    }
    EXPECT_TRUE(std::is_sorted(in_order.begin(), in_order.end())) << listed.out; // by name
    const std::vector<std::pair<std::string, sim::Machine>> named = {
        {"default", sim::default_machine()},
        {"us", sim::us_machine()},
        {"dosbox", sim::load_machine_file(MACHINES_DIR "/dosbox.json")},
        {"dosbox-x-dosv", sim::load_machine_file(MACHINES_DIR "/dosbox-x-dosv.json")},
        {"msdos4-qemu", sim::load_machine_file(MACHINES_DIR "/msdos4-qemu.json")},
    };
    for (const auto& [name, machine] : named) {
        EXPECT_GT(described[name].size(), 20u) << name << " is not described: " << listed.out;
        EXPECT_TRUE(std::filesystem::equivalent(files[name], MACHINES_DIR "/" + name + ".json")) << files[name];
        const Result run = run_pcsim({"--machine", name, "host:tazu"});
        const sim::SimulatedPc host = host_run(machine, "");
        EXPECT_EQ(run.status, *host.exit_code) << name << ": " << run.err;
        EXPECT_EQ(run.out, host.console) << name;
        // The name may be joined to its option by "=".
        const Result joined = run_pcsim({"--machine=" + name, "host:tazu"});
        EXPECT_EQ(joined.status, *host.exit_code) << name << ": " << joined.err;
        EXPECT_EQ(joined.out, host.console) << name;
    }

    // A word with a "." or a "/" is a file, even where a machine has its name.
    const std::filesystem::path directory = scratch_directory("pcsim");
    std::ofstream(directory / "us.json") << R"({"mode": 112})";
    const Result from_file = run_pcsim({"--json", "--machine", (directory / "us.json").string(), "host:tazu", "M"});
    EXPECT_EQ(nlohmann::ordered_json::parse(from_file.out)["machine"]["mode"], 0x70);

    const Result unknown = run_pcsim({"--machine", "pc98", "host:tazu"});
    EXPECT_EQ(unknown.status, pcsim::EXIT_USAGE);
    EXPECT_TRUE(contains(unknown.err, "no machine named pc98")) << unknown.err;
    EXPECT_TRUE(contains(unknown.err, "./pc98")) << unknown.err;
}

// An MZ .EXE of one paragraph of code (MOV AX,4C00h; INT 21h) behind a
// two-paragraph header, with 16 paragraphs more as its minimum: its block
// ends 0210h bytes behind the PSP.
std::string small_exe(uint16_t ip, uint16_t sp)
{
    std::string file(48, '\0');
    auto word = [&](size_t offset, uint16_t value) {
        file[offset] = char(value & 0xFF);
        file[offset + 1] = char(value >> 8);
    };
    file[0] = 'M';
    file[1] = 'Z';
    word(0x02, 48); // bytes in the last page
    word(0x04, 1);  // pages
    word(0x08, 2);  // header paragraphs
    word(0x0A, 0x10);
    word(0x10, sp);
    word(0x14, ip);
    word(0x18, 0x1C);
    file.replace(32, 5, "\xB8\x00\x4C\xCD\x21"s);
    return file;
}

struct BadInput {
    std::string name;
    // Words of the command line; "@" stands for the test's folder and a "/".
    std::vector<std::string> arguments;
    std::string machine;  // the text of @pc.json, which must be left as it is
    std::string program;  // the bytes of @prog and of @VTEXT.BAT
    std::string reason;   // a part of the one line pcsim writes
};

std::ostream& operator<<(std::ostream& out, const BadInput& bad)
{
    return out << bad.name;
}

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, StopBeforeTheRunNamingTheReason)
{
    const BadInput& bad = GetParam();
    const std::filesystem::path directory = scratch_directory("pcsim");
    const std::string folder = directory.string() + "/";
    std::ofstream(directory / "pc.json", std::ios::binary) << bad.machine;
    std::ofstream(directory / "prog", std::ios::binary) << bad.program;
    std::ofstream(directory / "VTEXT.BAT", std::ios::binary) << bad.program;
    ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0); // a pipe no one writes to
    std::string command;
    for (std::string argument : bad.arguments) {
        for (size_t at; (at = argument.find('@')) != std::string::npos;)
            argument.replace(at, 1, folder);
        command += " '" + argument + "'";
    }

    const Result result = pcsim_binary(command);
    EXPECT_EQ(result.status, pcsim::EXIT_USAGE) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(contains(result.err, bad.reason)) << result.err;
    // One line, or a usage error's two with the pointer to --help.
    EXPECT_TRUE(std::count(result.err.begin(), result.err.end(), '\n') == 1 ||
                contains(result.err, "\nTry 'pcsim --help'.\n"))
        << result.err;
    EXPECT_EQ(read_file(directory / "pc.json"), bad.machine);
}

const std::string good_machine = R"({"mode": 3})";

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    testing::Values(
        BadInput{"number beyond a double", {"--state", "@pc.json", "host:tazu"}, R"({"mode": 1e400})", "",
                 "field `mode`: 1e400 is out of range of any number"},
        BadInput{"negative number beyond a double", {"--state", "@pc.json", "host:tazu"}, R"({"dos": {"major": -1e400}})",
                 "", "field `dos.major`: -1e400 is out of range"},
        BadInput{"whole number with a decimal point", {"--state", "@pc.json", "host:tazu"}, R"({"mode": 3.0})", "",
                 "found 3.0, a whole number written with a decimal point or an exponent; write 3"},
        BadInput{"number that only a double holds", {"--state", "@pc.json", "host:tazu"}, R"({"mode": 1e308})", "",
                 "field `mode`: 1e+308 is out of range (0 to 255)"},
        BadInput{"number beyond 64 bits", {"--state", "@pc.json", "host:tazu"}, R"({"code_page": 99999999999999999999})",
                 "", "field `code_page`: 1e+20 is out of range (0 to 65535)"},
        BadInput{"NUL and junk behind the object", {"--state", "@pc.json", "host:tazu"}, "{\"mode\": 3}\0junk"s, "",
                 "a NUL byte at byte 11"},
        BadInput{"text behind the object", {"--state", "@pc.json", "host:tazu"}, R"({"mode": 3} {"mode": 4})", "",
                 "expected end of input"},
        BadInput{"key given twice", {"--state", "@pc.json", "host:tazu"}, R"({"mode": 3, "mode": 112})", "",
                 "field `mode`: is given twice"},
        BadInput{"key given twice inside dos", {"--state", "@pc.json", "host:tazu"},
                 R"({"dos": {"major": 5, "major": 6}})", "", "field `dos.major`: is given twice"},
        BadInput{"machine file too large", {"--state", "@pc.json", "host:tazu"},
                 "{" + std::string(sim::MACHINE_FILE_MAX_BYTES, ' ') + "}", "", "larger than 1048576 bytes"},
        BadInput{"machine a directory", {"--machine", "@", "--save", "@pc.json", "host:tazu"}, good_machine, "",
                 "is a directory, not a file"},
        BadInput{"machine an endless device", {"--machine", "/dev/zero", "--save", "@pc.json", "host:tazu"},
                 good_machine, "", "machine file /dev/zero: is a character device, not a file"},
        BadInput{"machine a random device", {"--machine", "/dev/urandom", "--save", "@pc.json", "host:tazu"},
                 good_machine, "", "is a character device"},
        BadInput{"machine a pipe no one writes to", {"--machine", "@fifo", "--save", "@pc.json", "host:tazu"}, good_machine,
                 "", "fifo: not valid JSON"},
        BadInput{"machine missing", {"--machine", "@none.json", "--save", "@pc.json", "host:tazu"}, good_machine, "",
                 "none.json: No such file or directory"},
        BadInput{"program a directory", {"--state", "@pc.json", "@"}, good_machine, "", "is a directory, not a file"},
        BadInput{"program an endless device", {"--state", "@pc.json", "/dev/zero"}, good_machine, "",
                 "/dev/zero: is a character device, not a file"},
        BadInput{"program missing", {"--state", "@pc.json", "@none.exe"}, good_machine, "",
                 "none.exe: Bad command or file name (not in "},
        BadInput{"text", {"--state", "@pc.json", "@prog"}, good_machine, "TAZU VT\r\n\x1A",
                 "prog: a text (printable characters in lines), not a program"},
        BadInput{"file DOS does not run", {"--drive", "@", "--state", "@pc.json", "PC.JSON"}, good_machine, "",
                 "PC.JSON: not a program; COMMAND.COM runs .COM, .EXE and .BAT files only"},
        BadInput{"drive the PC lacks", {"--drive", "@", "--state", "@pc.json", "a:prog"}, good_machine, "",
                 "a:prog: there is no drive A:"},
        BadInput{"drive the floppy's PC lacks", {"--drive", "@", "--machine", "msdos4-qemu", "C:prog"}, good_machine, "",
                 "C:prog: there is no drive C:; the simulated PC has drive A: only"},
        BadInput{"program missing by its path", {"--state", "@pc.json", "@nope"}, good_machine, "",
                 "nope: Bad command or file name (no .COM, .EXE or .BAT of that name in /"},
        BadInput{"program missing by its DOS name", {"--drive", "@", "--state", "@pc.json", "NOPE"}, good_machine, "",
                 "NOPE: Bad command or file name (no .COM, .EXE or .BAT of that name in /"},
        BadInput{"host build's old name", {"--drive", "@", "--state", "@pc.json", "tazu"}, good_machine, "",
                 "the host build is host:tazu"},
        BadInput{"drive no folder", {"--drive", "@pc.json", "--state", "@pc.json", "prog"}, good_machine, "",
                 "not a folder"},
        BadInput{"empty program", {"--state", "@pc.json", "@prog"}, good_machine, "", "prog: an empty file, not a program"},
        BadInput{".COM program beyond its segment", {"--state", "@pc.json", "@prog"}, good_machine,
                 std::string(0xFF00, '\x90'), "does not fit in one segment"},
        BadInput{"entry point behind the load module", {"--state", "@pc.json", "@prog"}, good_machine,
                 small_exe(0x0010, 0x0100), "the entry point 2010:0010 lies outside the load module"},
        BadInput{"stack behind the program's memory", {"--state", "@pc.json", "@prog"}, good_machine,
                 small_exe(0x0000, 0x0112), "the stack 2010:0112 lies outside the program's memory (2010:0000 up to 2021:0000)"},
        BadInput{"save into a missing folder", {"--machine", "@pc.json", "--save", "@no/pc.json", "host:tazu", "US"},
                 good_machine, "", "pc.json: cannot be written: folder "},
        BadInput{"state a directory", {"--machine", "@pc.json", "--save", "@", "host:tazu", "US"}, good_machine, "",
                 "cannot be written: is a directory"},
        BadInput{"machine given twice", {"--machine", "@pc.json", "--machine", "@pc.json", "host:tazu"}, good_machine, "",
                 "--machine is given twice"},
        BadInput{"state given twice", {"--state", "@pc.json", "--state", "@pc.json", "host:tazu", "US"}, good_machine, "",
                 "--state is given twice"},
        BadInput{"machine given twice, once joined by =", {"--machine=@pc.json", "--machine", "@pc.json", "host:tazu"},
                 good_machine, "", "--machine is given twice"},
        BadInput{"a switch given a value", {"--json=yes", "host:tazu"}, good_machine, "", "--json takes no value"},
        BadInput{"an encoding given a value", {"--utf8=yes", "host:tazu"}, good_machine, "", "--utf8 takes no value"},
        BadInput{"state below a file", {"--state", "@pc.json/pc.json", "host:tazu"}, good_machine, "",
                 "pc.json/pc.json: Not a directory"},
        BadInput{"an encoding given twice", {"--utf8", "--utf8", "host:tazu"}, good_machine, "", "--utf8 is given twice"}),
    [](const testing::TestParamInfo<BadInput>& info) { return test_name(info.param.name); });

TEST(Pcsim, ExeWithinItsMemoryRuns)
{
    // The stack at the top of the block, a word below the one refused above.
    const std::filesystem::path directory = scratch_directory("pcsim");
    std::ofstream(directory / "edge.exe", std::ios::binary) << small_exe(0x0000, 0x0110);
    const Result result = run_pcsim({(directory / "edge.exe").string()});
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST(Pcsim, SaveReplacesTheFileWhole)
{
    const std::filesystem::path directory = scratch_directory("pcsim");
    const std::filesystem::path state = directory / "pc.json";
    std::ofstream(state) << R"({"mode": 3})";
    const Result result = run_pcsim({"--state", state.string(), "host:tazu", "US"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(sim::load_machine_file(state.string()) == host_run(sim::machine_from_json({{"mode", 3}}), " US").machine);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()), 1);
}

// As a new user meets it: the program itself, from a shell.
TEST(PcsimBinary, ShowsTazusUsageAndItsOwn)
{
    const Result tazu = pcsim_binary(TAZU_EXE " /?");
    EXPECT_EQ(tazu.status, 0);
    EXPECT_EQ(tazu.out, expected::banner + expected::usage);

    const Result own = pcsim_binary("--help");
    EXPECT_EQ(own.status, 0);
    EXPECT_TRUE(contains(own.out, "Usage: pcsim")) << own.out;
    EXPECT_TRUE(contains(own.out, "125")) << own.out;
    // --version names the CPU emulator it runs on, as the library says it is.
    const Result version = pcsim_binary("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(contains(version.out, "\nCPU emulation: Unicorn " + std::to_string(UC_API_MAJOR) + "." +
                                          std::to_string(UC_API_MINOR) + "\n"))
        << version.out;
    // The limits it names are the ones it keeps.
    std::string flowing = own.out;
    std::replace(flowing.begin(), flowing.end(), '\n', ' ');
    EXPECT_TRUE(contains(flowing, "runs " + std::to_string(pcsim::BATCH_LINE_LIMIT) + " lines")) << own.out;
    EXPECT_TRUE(contains(flowing, "more than " + std::to_string(pcsim::CALL_DEPTH_LIMIT) + " deep")) << own.out;
    EXPECT_TRUE(contains(flowing, "at most " + std::to_string(COMMAND_TAIL_MAX) + " characters")) << own.out;
    // The exit statuses it names are the ones it gives.
    EXPECT_TRUE(contains(flowing, std::to_string(pcsim::EXIT_FAULT) + " when the program faulted")) << own.out;
    EXPECT_TRUE(contains(flowing, std::to_string(pcsim::EXIT_USAGE) + " when pcsim could not start")) << own.out;
    EXPECT_TRUE(contains(flowing, std::to_string(pcsim::EXIT_NOT_SAVED) + " when the program ran but")) << own.out;
    // And the exit status it gives a session that ran to its end, whatever the last ERRORLEVEL.
    const std::string session_status = "A session exits with ";
    ASSERT_TRUE(contains(flowing, session_status)) << own.out;
    const int named = std::atoi(flowing.c_str() + flowing.find(session_status) + session_status.size());
    const std::filesystem::path session = scratch_directory("pcsim") / "ended.txt";
    std::ofstream(session) << "host:tazu M\n";
    EXPECT_EQ(pcsim_binary("--session " + session.string()).status, named);
}

// --trace under --utf8 shows a printed text decoded, its blanks as they
// are and its line ends escaped, so that each call keeps to its line.
TEST(PcsimBinary, TracesPrintedTextDecoded)
{
    const Result run = run_pcsim({"--utf8", "--trace", TAZU_EXE});
    EXPECT_TRUE(contains(run.err, "print_string(\"Tazu.exe <multimode Mivo (VORNa Zelvana)>\\x0D\\x0A US and")) << run.err;
}

// Into a file, not a terminal, the console goes as the program wrote it:
// code page 932, not UTF-8.
TEST(PcsimBinary, WritesTheConsoleRawIntoAFile)
{
    const Result run = pcsim_binary(TAZU_EXE);
    EXPECT_EQ(run.out, run_pcsim({TAZU_EXE}).out);
    EXPECT_TRUE(contains(run.out, "\x8C\xBB\x8D\xDD")) << run.out; // the report's first word, in code page 932
}

TEST(PcsimBinary, StopsALoopingProgram)
{
    const Result result = pcsim_binary(fixture("runaway.com"));
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.err, "pcsim: fault: runaway: still running after 1000000 instructions, at CS:IP 2000:0100\n");
}

TEST(PcsimBinary, RunsASessionFromStandardInput)
{
    const std::filesystem::path session = scratch_directory("pcsim") / "session.txt";
    std::ofstream(session) << "host:tazu M\n" TAZU_EXE " L\n";
    const Result result = pcsim_binary("--session - <" + session.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "C:\\>host:tazu M\n" + pcsim_binary("host:tazu M").out + "ERRORLEVEL 3\n\nC:\\>" TAZU_EXE " L\n" +
                              pcsim_binary(TAZU_EXE " L").out + "ERRORLEVEL 25\n\n");
}

TEST(PcsimBinary, ExitsWithTheProgramsExitCode)
{
    const Result result = pcsim_binary(TAZU_EXE " L");
    EXPECT_EQ(result.status, 25);
    EXPECT_EQ(result.err, "");
}

} // namespace
