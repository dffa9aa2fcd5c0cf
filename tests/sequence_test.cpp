// Runs one after another on the same simulated PC: a switch leaves its
// environment behind, and the next run of either program finds it.
#include "engine/run_state.h"
#include "tests/support/expected_text.h"

#include "programs/host/host_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::Program;

struct Step {
    Program program;
    std::string tail;
    uint8_t exit_code;
    std::string console;
};

struct Sequence {
    std::string name;
    sim::Machine start;
    std::vector<Step> steps;
};

TEST(Sequences, EachRunFindsWhatTheEarlierOnesLeft)
{
    using namespace expected;
    // A BIOS that writes each mode's rows and takes mode 12h with bit 7 too.
    sim::Machine rows_by_mode = sim::default_machine();
    rows_by_mode.status_lines = 0;
    rows_by_mode.bios_modes.insert(0x92);
    rows_by_mode.bios_mode_rows = {{0x03, 24}, {0x12, 29}};
    const Sequence sequences[] = {
        {"JP from US, then a report",
         sim::us_machine(),
         {{Program::tazu, " JP", 0, banner + changed_normal},
          {Program::tazu, "", 1, banner + now_normal + japanese_environment + mode_line_ja(0x03)}}},
        {"VT from US, then a report",
         sim::us_machine(),
         {{Program::tazu, " VT", 0, banner + changed_vtext},
          {Program::tazu, "", 8, banner + now_vtext + japanese_environment + mode_line_ja(0x70)}}},
        {"US from Japanese, then a report",
         sim::default_machine(),
         {{Program::tazu, " US", 0, banner + changed_us},
          {Program::tazu, "", 0, banner + us_environment + mode_line_en(0x03)},
          {Program::tazu, " C", 0, banner + code_page_report(437)}}},
        {"Normal to V-Text and back",
         sim::default_machine(),
         {{Program::tazu, " VT", 0, banner + changed_vtext},
          {Program::tazu, " JP", 0, banner + changed_normal},
          {Program::tazu, "", 1, banner + now_normal + japanese_environment + mode_line_ja(0x03)}}},
        {"Kobu switches, Tazu reports",
         sim::us_machine(),
         {{Program::kobu, " V", 0, kobu_banner + kobu_line("V-Text.")},
          {Program::tazu, " M", 0x70, banner + mode_line_ja(0x70)},
          {Program::kobu, " U", 0, kobu_banner + kobu_line("US.")},
          {Program::tazu, "", 0, banner + us_environment + mode_line_en(0x03)}}},
        {"a virtual mode outlasts the run",
         sim::default_machine(),
         {{Program::tazu, " 12 70", 0, banner + mode_line_ja(0x12) + set_virtual + mode_line_ja(0x70)},
          {Program::tazu, "", 8, banner + now_vtext + japanese_environment + mode_line_ja(0x70)}}},
        {"the rows follow the mode",
         rows_by_mode,
         {{Program::tazu, " 12", 0, banner + mode_line_ja(0x12)},
          {Program::tazu, " L", 30, banner + line_count_report("30")},
          {Program::kobu, " 3", 0, kobu_banner + kobu_line("03h. ")},
          {Program::kobu, " L", 25, kobu_banner + kobu_line("25")}}},
        {"a mode kept without a screen clear outlasts the run",
         rows_by_mode,
         {{Program::tazu, " 92 07", 0, banner + mode_line_ja(0x92) + set_virtual + mode_line_ja(0x87)},
          {Program::tazu, " M", 0x87, banner + mode_line_ja(0x87)},
          {Program::tazu, " L", 30, banner + line_count_report("30")}}},
    };
    for (const Sequence& sequence : sequences) {
        sim::Machine machine = sequence.start;
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            sim::SimulatedPc pc(machine);
            pc.set_command_tail(step.tail);
            host::run_host_program(pc, step.program);
            SCOPED_TRACE(sequence.name + ", step " + std::to_string(i + 1) + ":" + step.tail);
            EXPECT_TRUE(pc.faults.empty());
            EXPECT_EQ(pc.console, step.console);
            EXPECT_EQ(int(pc.exit_code.value_or(0xEE)), int(step.exit_code));
            machine = pc.machine;
        }
    }
}

// What the probes store, for every kind of DOS they must tell apart.
TEST(Probes, StoreVersionAndNlsFlag)
{
    struct Row {
        const char* dos;
        bool type_probe_answered;
        uint8_t major;
        uint8_t minor;
        uint8_t nlsfunc;
        uint8_t want_major;
        uint8_t want_minor;
        uint8_t want_nls_flag;
    };
    const Row rows[] = {
        // The minor version stays what memory held (the host runner's CCh): never read then.
        {"type probe", true, 0x07, 10, 0x01, 0x95, 0xCC, 0x01},
        {"3.20", false, 0x03, 20, 0xFF, 0x03, 20, 0x00},
        {"3.30", false, 0x03, 30, 0xFF, 0x03, 30, 0xFF},
        {"5.00", false, 0x05, 0, 0xFF, 0x05, 0, 0xFF},
        {"major 14h", false, 0x14, 29, 0x00, 0x14, 29, 0x00},
        {"major 10h", false, 0x10, 29, 0xFF, 0x10, 29, 0x00},
        {"major 85h", false, 0x85, 0, 0x00, 0x85, 0, 0xFF},
        {"major 83h", false, 0x83, 29, 0x00, 0x83, 29, 0x00},
        {"major 83h minor 30", false, 0x83, 30, 0x00, 0x83, 30, 0xFF},
    };
    for (const Row& row : rows) {
        sim::Machine machine = sim::default_machine();
        machine.type_probe_answered = row.type_probe_answered;
        machine.dos_major = row.major;
        machine.dos_minor = row.minor;
        machine.nlsfunc = row.nlsfunc;
        sim::SimulatedPc pc(machine);
        pc.set_command_tail(" ?"); // help, too, runs the probes
        host::run_host_program(pc, Program::tazu);
        SCOPED_TRACE(row.dos);
        EXPECT_EQ(run_state.dos_major, row.want_major);
        EXPECT_EQ(run_state.dos_minor, row.want_minor);
        EXPECT_EQ(run_state.nls_flag, row.want_nls_flag);
        EXPECT_EQ(pc.console, expected::banner + expected::usage);
    }
}

} // namespace
