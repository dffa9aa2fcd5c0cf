// Kobu: every path of the mini build. Where Kobu runs a row of Tazu's
// tables, the row is named, not restated: on the same path Kobu keeps
// Tazu's exit code and effects and prints its own texts; where it differs,
// the row says what Kobu prints and returns. The rest are Kobu's own tails.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using host::Program;
using sim::SimulatedPc;

namespace {

const std::string error = kobu_line("Error.");

RunCase kobu(std::string name, std::string tail, MachineChange machine, std::string console, uint8_t exit_code,
             std::function<void(const SimulatedPc&)> check = {})
{
    return RunCase{"kobu " + name, Program::kobu, tail, machine, console, exit_code, check};
}

// Kobu on Tazu's row: the same path, so the same exit code and the same
// effects on the machine (the row's check), in Kobu's own texts.
RunCase same_as_tazu(std::string name, const std::string& tazu_row, std::string console)
{
    const RunCase& tazu = tazu_case(tazu_row);
    return RunCase{"kobu " + name, Program::kobu, tazu.tail, tazu.machine, console, tazu.exit_code, tazu.check};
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

// One matter in which the two builds differ: Tazu's row, whose tail and
// machine Kobu runs too, and what Kobu prints and returns there.
struct Difference {
    std::string matter;
    std::string tazu_row;
    std::string kobu_console;
    uint8_t kobu_exit;
};

std::vector<RunCase> differences()
{
    const Difference rows[] = {
        {"slash before the command", "M behind a slash", kobu_banner + error, 4},
        {"minus before the command", "illegal minus J on the US PC", kobu_banner + error, 4},
        {"minus before JP", "JP behind a minus", kobu_banner + error, 4},
        {"help", "help question mark", kobu_banner + error, 4},
        {"help letter H", "help lower-case h", kobu_banner + error, 4},
        {"J alone", "illegal J alone on the US PC", kobu_banner + kobu_line("DOS-V."), 0},
        {"V alone", "illegal lower-case v on the US PC", kobu_banner + kobu_line("V-Text."), 0},
        {"U alone", "illegal U alone", kobu_banner + kobu_line("US."), 0},
        {"illegal parameter text", "illegal X", kobu_banner + error, 4},
        {"Japanese environment report", "Japanese in mode 03h", kobu_banner + kobu_line("DOS-V.") + kobu_mode_line(0x03), 1},
        {"V-Text report", "Japanese in mode 70h", kobu_banner + kobu_line("V-Text.") + kobu_mode_line(0x70), 8},
        {"US report", "US environment", kobu_banner + kobu_line("US.") + kobu_mode_line(0x03), 0},
        {"mode line", "M in mode 70h", kobu_banner + kobu_mode_line(0x70), 0x70},
        {"code page report", "C 932", kobu_banner + kobu_line("932."), 1},
        {"line count report", "L 25 lines with a status line", kobu_banner + kobu_line("25"), 25},
        {"virtual mode written", "mode 12 07", kobu_banner + kobu_mode_line(0x12) + kobu_mode_line(0x07), 0},
    };
    std::vector<RunCase> cases;
    for (const Difference& row : rows) {
        const RunCase& tazu = tazu_case(row.tazu_row);
        cases.push_back(RunCase{"difference " + row.matter + " in kobu", Program::kobu, tazu.tail, tazu.machine,
                                row.kobu_console, row.kobu_exit, {}});
    }
    return cases;
}

} // namespace

const std::vector<RunCase>& kobu_cases()
{
    static const std::vector<RunCase> cases = [] {
        std::vector<RunCase> rows = {
            kobu("no lead table", " J", {.set = {{&Machine::lead_table_kind, sim::LeadTableKind::absent}}}, kobu_banner + error, 3, changes_nothing),
            kobu("illegal slash J", " /J", {}, kobu_banner + error, 4, changes_nothing),
            kobu("illegal minus M", " -M", {}, kobu_banner + error, 4, changes_nothing),
            kobu("illegal word help", " help", {}, kobu_banner + error, 4, changes_nothing),
            kobu("illegal tab", " \tM", {}, kobu_banner + error, 4, changes_nothing),
            same_as_tazu("illegal G", "illegal G", kobu_banner + error),
            same_as_tazu("illegal byte 80h", "illegal byte 80h", kobu_banner + error),
            same_as_tazu("illegal in a video mode", "mode slash behind a digit", kobu_banner + error),

            same_as_tazu("US environment", "US environment", kobu_banner + kobu_line("US.") + kobu_mode_line(0x03)),
            kobu("blanks only", "    ", us_pc, kobu_banner + kobu_line("US.") + kobu_mode_line(0x03), 0),
            same_as_tazu("Normal in mode 73h", "Japanese in mode 73h", kobu_banner + kobu_line("DOS-V.") + kobu_mode_line(0x73)),
            same_as_tazu("V-Text in mode 50h", "Japanese in mode 50h", kobu_banner + kobu_line("V-Text.") + kobu_mode_line(0x50)),
            same_as_tazu("Japanese in mode 12h", "Japanese in mode 12h", kobu_banner + error + kobu_mode_line(0x12)),
            same_as_tazu("unknown environment", "unknown environment", kobu_banner + error),

            kobu("M in mode 03h", " mode", {}, kobu_banner + kobu_mode_line(0x03), 3),
            kobu("C 437", " C", us_pc, kobu_banner + kobu_line("437."), 0),
            kobu("C0 is the code page report", " c0", us_pc, kobu_banner + kobu_line("437."), 0),
            same_as_tazu("L 100 lines", "L 100", kobu_banner + kobu_line("00")),

            kobu("j from US", " j", us_pc, kobu_banner + kobu_line("DOS-V."), 0, switched_to_japanese(0x03)),
            same_as_tazu("JP from US", "JP from US", kobu_banner + kobu_line("DOS-V.")),
            kobu("JUNK from US", " JUNK", us_pc, kobu_banner + kobu_line("DOS-V."), 0, switched_to_japanese(0x03)),
            same_as_tazu("VT from US", "VT from US", kobu_banner + kobu_line("V-Text.")),
            kobu("US from Japanese", " us", {}, kobu_banner + kobu_line("US."), 0, switched_to_us),

            same_as_tazu("BIOS mode", "mode 12", kobu_banner + kobu_mode_line(0x12)),
            same_as_tazu("refused BIOS mode", "mode refused BIOS mode", kobu_banner + error + kobu_mode_line(0x03)),
            kobu("refused BIOS mode then a blank", " 8 ", {}, kobu_banner + error + kobu_mode_line(0x03), 3),
            same_as_tazu("VESA mode", "mode 101", kobu_banner + kobu_mode_line(0x03)),
            same_as_tazu("refused VESA mode", "mode refused VESA mode", error + kobu_mode_line(0x03)),
            same_as_tazu("VESA mode then a letter", "mode 101 then a letter", kobu_banner + error),
            same_as_tazu("virtual mode", "mode 12 07", kobu_banner + kobu_mode_line(0x12) + kobu_mode_line(0x07)),
            same_as_tazu("virtual mode not a digit", "mode 3 7X", kobu_banner + kobu_mode_line(0x03)),
        };
        for (RunCase& row : differences())
            rows.push_back(std::move(row));
        // A batch file's KOBU 99 > NUL, on a machine that passes the blank
        // in front of the redirection and on one that drops it: blanks
        // alone behind the real mode leave its code as it is.
        const std::pair<const char*, std::string> redirected[] = {
            {"99 then a blank", kobu_banner + error + kobu_mode_line(0x03)},
            {"99 then two blanks", kobu_banner + error + kobu_mode_line(0x03)},
            {"FFF then a blank", error + kobu_mode_line(0x03)},
            {"3 then a blank", kobu_banner + kobu_mode_line(0x03)},
            {"12 then a blank", kobu_banner + kobu_mode_line(0x12)},
            {"99 70", kobu_banner + error + kobu_mode_line(0x03) + kobu_mode_line(0x70)},
            {"99 X", kobu_banner + error + kobu_mode_line(0x03)},
        };
        for (const auto& [row, console] : redirected) {
            for (const char* machine : {", blanks kept", ", blanks dropped"}) {
                const std::string name = row + std::string(machine);
                rows.push_back(same_as_tazu(name, "mode " + name, console));
            }
        }
        return rows;
    }();
    return cases;
}
