// Kobu: every path of the mini build, and the matters in which it differs
// from Tazu, run through both programs with the same tail.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using sim::Machine;
using host::Program;
using sim::SimulatedPc;

namespace {

const std::string error = kobu_line("Error.");

std::function<void(Machine&)> japanese_in_mode(uint8_t mode)
{
    return [mode](Machine& m) {
        m.mode = mode;
        m.display_mode = mode;
    };
}

void us_pc(Machine& m)
{
    m = sim::us_machine();
}

RunCase kobu(std::string name, std::string tail, std::function<void(Machine&)> machine, std::string console,
             uint8_t exit_code, std::function<void(const SimulatedPc&)> check = {})
{
    return RunCase{"kobu " + name, Program::kobu, tail, machine, console, exit_code, check};
}

// The switch did what Tazu's does: code page and table from the US
// environment, then the mode.
std::function<void(const SimulatedPc&)> switched_to_japanese(uint8_t mode)
{
    return [mode](const SimulatedPc& pc) {
        EXPECT_EQ(calls_named(pc, "set_global_code_page"), std::vector<std::string>{"set_global_code_page(932)"});
        EXPECT_EQ(calls_named(pc, "write_table_word").size(), 3u);
        EXPECT_EQ(pc.machine.lead_table[2], 0x81);
        EXPECT_EQ(int(pc.machine.mode), int(mode));
    };
}

void switched_to_us(const SimulatedPc& pc)
{
    EXPECT_EQ(calls_named(pc, "set_global_code_page"), std::vector<std::string>{"set_global_code_page(437)"});
    EXPECT_EQ(pc.machine.lead_table[2], 0x00);
    EXPECT_EQ(int(pc.machine.mode), 0x03);
}

void nothing_changed(const SimulatedPc& pc)
{
    EXPECT_TRUE(calls_named(pc, "set_").empty());
    EXPECT_TRUE(calls_named(pc, "write_").empty());
    EXPECT_TRUE(calls_named(pc, "vbe_").empty());
}

// One matter in which the two builds differ: the same tail and machine,
// and what each prints and returns.
struct Difference {
    std::string matter;
    std::string tail;
    std::function<void(Machine&)> machine;
    std::string tazu_console;
    uint8_t tazu_exit;
    std::string kobu_console;
    uint8_t kobu_exit;
};

std::vector<RunCase> differences()
{
    const Difference rows[] = {
        {"slash before the command", " /M", {}, banner + mode_line_ja(0x03), 3, kobu_banner + error, 4},
        {"minus before the command", " -J", us_pc, banner + illegal_parameter, 4, kobu_banner + error, 4},
        {"minus before JP", " -JP", us_pc, banner + changed_normal, 0, kobu_banner + error, 4},
        {"help", " ?", {}, banner + usage, 0, kobu_banner + error, 4},
        {"help letter H", " h", {}, banner + usage, 0, kobu_banner + error, 4},
        {"J alone", " J", us_pc, banner + illegal_parameter, 4, kobu_banner + kobu_line("DOS-V."), 0},
        {"V alone", " v", us_pc, banner + illegal_parameter, 4, kobu_banner + kobu_line("V-Text."), 0},
        {"U alone", " U", {}, banner + illegal_parameter, 4, kobu_banner + kobu_line("US."), 0},
        {"illegal parameter text", " X", {}, banner + illegal_parameter, 4, kobu_banner + error, 4},
        {"Japanese environment report", "", {}, banner + now_normal + japanese_environment + mode_line_ja(0x03), 1,
         kobu_banner + kobu_line("DOS-V.") + kobu_mode_line(0x03), 1},
        {"V-Text report", "", japanese_in_mode(0x70), banner + now_vtext + japanese_environment + mode_line_ja(0x70),
         8, kobu_banner + kobu_line("V-Text.") + kobu_mode_line(0x70), 8},
        {"US report", "", us_pc, banner + us_environment + mode_line_en(0x03), 0,
         kobu_banner + kobu_line("US.") + kobu_mode_line(0x03), 0},
        {"mode line", " M", japanese_in_mode(0x70), banner + mode_line_ja(0x70), 0x70,
         kobu_banner + kobu_mode_line(0x70), 0x70},
        {"code page report", " C", {}, banner + code_page_report(932), 1, kobu_banner + kobu_line("932."), 1},
        {"line count report", " L", {}, banner + line_count_report("25"), 25, kobu_banner + kobu_line("25"), 25},
        {"virtual mode written", " 12 07", {}, banner + mode_line_ja(0x12) + set_virtual + mode_line_ja(0x07), 0,
         kobu_banner + kobu_mode_line(0x12) + kobu_mode_line(0x07), 0},
    };
    std::vector<RunCase> cases;
    for (const Difference& row : rows) {
        cases.push_back(RunCase{"difference " + row.matter + " in tazu", Program::tazu, row.tail, row.machine,
                                row.tazu_console, row.tazu_exit, {}});
        cases.push_back(RunCase{"difference " + row.matter + " in kobu", Program::kobu, row.tail, row.machine,
                                row.kobu_console, row.kobu_exit, {}});
    }
    return cases;
}

} // namespace

const std::vector<RunCase>& kobu_cases()
{
    static const std::vector<RunCase> cases = [] {
        std::vector<RunCase> rows = {
            kobu("no lead table", " J", [](Machine& m) { m.lead_table_kind = sim::LeadTableKind::absent; },
                 kobu_banner + error, 3, nothing_changed),
            kobu("illegal slash J", " /J", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal minus M", " -M", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal word help", " help", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal tab", " \tM", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal G", " G", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal byte 80h", " \x80", {}, kobu_banner + error, 4, nothing_changed),
            kobu("illegal in a video mode", " 12/", {}, kobu_banner + error, 4, nothing_changed),

            kobu("US environment", "", us_pc, kobu_banner + kobu_line("US.") + kobu_mode_line(0x03), 0),
            kobu("blanks only", "    ", us_pc, kobu_banner + kobu_line("US.") + kobu_mode_line(0x03), 0),
            kobu("Normal in mode 73h", "", japanese_in_mode(0x73),
                 kobu_banner + kobu_line("DOS-V.") + kobu_mode_line(0x73), 1),
            kobu("V-Text in mode 50h", "", japanese_in_mode(0x50),
                 kobu_banner + kobu_line("V-Text.") + kobu_mode_line(0x50), 8),
            kobu("Japanese in mode 12h", "", japanese_in_mode(0x12), kobu_banner + error + kobu_mode_line(0x12), 36),
            kobu("unknown environment", "", [](Machine& m) { m.lead_table[2] = 0xA1; }, kobu_banner + error, 3),

            kobu("M in mode 03h", " mode", {}, kobu_banner + kobu_mode_line(0x03), 3),
            kobu("C 437", " C", us_pc, kobu_banner + kobu_line("437."), 0),
            kobu("C0 is the code page report", " c0", us_pc, kobu_banner + kobu_line("437."), 0),
            kobu("L 100 lines", " L", [](Machine& m) { m.rows_minus_one = 98; }, kobu_banner + kobu_line("00"), 100),

            kobu("j from US", " j", us_pc, kobu_banner + kobu_line("DOS-V."), 0, switched_to_japanese(0x03)),
            kobu("JP from US", " JP", us_pc, kobu_banner + kobu_line("DOS-V."), 0, switched_to_japanese(0x03)),
            kobu("JUNK from US", " JUNK", us_pc, kobu_banner + kobu_line("DOS-V."), 0, switched_to_japanese(0x03)),
            kobu("VT from US", " VT", us_pc, kobu_banner + kobu_line("V-Text."), 0, switched_to_japanese(0x70)),
            kobu("US from Japanese", " us", {}, kobu_banner + kobu_line("US."), 0, switched_to_us),

            kobu("BIOS mode", " 12", {}, kobu_banner + kobu_mode_line(0x12), 0),
            kobu("refused BIOS mode", " 8", {}, kobu_banner + error + kobu_mode_line(0x03), 3),
            kobu("refused BIOS mode then a blank", " 8 ", {}, kobu_banner + error + kobu_mode_line(0x03), 0),
            kobu("VESA mode", " 101", {}, kobu_banner + kobu_mode_line(0x03), 0),
            kobu("refused VESA mode", " FFF", {}, error + kobu_mode_line(0x03), 3),
            kobu("VESA mode then a letter", " 101X", {}, kobu_banner + error, 4),
            kobu("virtual mode", " 12 07", {}, kobu_banner + kobu_mode_line(0x12) + kobu_mode_line(0x07), 0),
            kobu("virtual mode not a digit", " 3 7X", {}, kobu_banner + kobu_mode_line(0x03), 4),
        };
        for (RunCase& row : differences())
            rows.push_back(std::move(row));
        return rows;
    }();
    return cases;
}
