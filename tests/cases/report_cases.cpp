// The environment report and the M, C and L reports.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using host::Program;
using sim::SimulatedPc;

namespace {

RunCase report(std::string name, std::string tail, MachineChange machine, std::string console, uint8_t exit_code)
{
    return RunCase{name, Program::tazu, tail, machine, console, exit_code, changes_nothing};
}

// The Japanese environment report: banner, class text and the
// Japanese-environment text on one line, then the mode line.
RunCase japanese_report(uint8_t mode, const std::string& class_text, uint8_t exit_code)
{
    char name[32];
    std::snprintf(name, sizeof name, "Japanese in mode %02Xh", mode);
    return report(name, "", japanese_in_mode(mode), banner + class_text + japanese_environment + mode_line_ja(mode),
                  exit_code);
}

// The line count from the shift status line and the rows byte.
RunCase line_count(std::string name, std::optional<uint8_t> status_lines, uint8_t rows_minus_one, const char* digits, uint8_t exit_code)
{
    return report("L " + name, " L", {.set = {{&Machine::status_lines, status_lines}, {&Machine::rows_minus_one, rows_minus_one}}},
                  banner + line_count_report(digits), exit_code);
}

// The machine as BIOS mode sets leave it, on a PC whose BIOS writes the
// rows of each mode it knows and has no shift status line.
MachineChange after_mode_sets(std::vector<uint8_t> modes)
{
    return {.set = {{&Machine::status_lines, 0}, {&Machine::bios_mode_rows, {{0x03, 24}, {0x12, 29}, {0x70, 36}}}}, .bios_modes_added = {0x92}, .bios_modes_set_before = modes};
}

RunCase code_page(std::string name, std::string tail, uint16_t active, uint16_t named, uint8_t exit_code)
{
    return report("C " + name, tail, {.set = {{&Machine::code_page, active}}}, banner + code_page_report(named), exit_code);
}

const MachineChange unknown_environment_pc{.first_lead_byte = 0xA1};

} // namespace

const std::vector<RunCase>& report_cases()
{
    static const std::vector<RunCase> cases = {
        report("US environment", "", us_in_mode(0x03), banner + us_environment + mode_line_en(0x03), 0),
        report("US environment in mode 12h", "", us_in_mode(0x12), banner + us_environment + mode_line_en(0x12), 0),
        report("US environment in mode 70h", "", us_in_mode(0x70), banner + us_environment + mode_line_en(0x70), 0),
        report("separators only", " / - /", us_in_mode(0x03), banner + us_environment + mode_line_en(0x03), 0),
        report("a line feed ends the line", " \n JP", us_in_mode(0x03), banner + us_environment + mode_line_en(0x03), 0),
        report("a CR inside the tail ends the line", " \r JP", us_in_mode(0x03), banner + us_environment + mode_line_en(0x03), 0),
        japanese_report(0x03, now_normal, 1),
        japanese_report(0x73, now_normal, 1),
        japanese_report(0x70, now_vtext, 8),
        japanese_report(0x50, now_vtext, 8),
        japanese_report(0xFF, now_vtext, 8),
        japanese_report(0x4F, unknown_mode, 36),
        japanese_report(0x12, unknown_mode, 36),
        japanese_report(0x00, unknown_mode, 36),
        report("unknown environment", "", unknown_environment_pc, banner + unknown_environment, 3),
        report("unknown environment of 01h", "  ", {.first_lead_byte = 0x01}, banner + unknown_environment, 3),

        report("M in mode 70h", " M", japanese_in_mode(0x70), banner + mode_line_ja(0x70), 112),
        report("M in mode 03h", " m", japanese_in_mode(0x03), banner + mode_line_ja(0x03), 3),
        report("M in mode FFh", " M", japanese_in_mode(0xFF), banner + mode_line_ja(0xFF), 255),
        report("M in the US environment", " M", us_in_mode(0x13), banner + mode_line_en(0x13), 0x13),
        report("M in an unknown environment shows the English line", " -mode", unknown_environment_pc, banner + mode_line_en(0x03), 3),
        report("M behind a slash", " /M", {}, banner + mode_line_ja(0x03), 3),
        report("M12 is the report, not a mode", " M12", japanese_in_mode(0x03), banner + mode_line_ja(0x03), 3),

        code_page("437", " C", 437, 437, 0),
        code_page("932", " C", 932, 932, 1),
        code_page("850 is named 932", " C", 850, 932, 1),
        code_page("0", " C", 0, 932, 1),
        code_page("cp", " cp", 437, 437, 0),
        code_page("C0 is the report, not mode C0h", " C0", 437, 437, 0),

        line_count("25 lines with a status line", 1, 23, "25", 25),
        line_count("25 lines without a status line", no_status_service, 24, "25", 25),
        line_count("8", 0, 7, "08", 8),
        line_count("100", 1, 98, "00", 100),
        line_count("137", 2, 134, "37", 137),
        line_count("wraps to 0", no_status_service, 255, "00", 0),
        line_count("wraps to 2", 2, 255, "02", 2),
        line_count("255", 0, 254, "55", 255),
        report("L as the word lines", " lines", {}, banner + line_count_report("25"), 25),
        report("L after mode 12h", " L", after_mode_sets({0x12}), banner + line_count_report("30"), 30),
        report("L after mode 70h", " L", after_mode_sets({0x70}), banner + line_count_report("37"), 37),
        report("L after 12h then 03h", " L", after_mode_sets({0x12, 0x03}), banner + line_count_report("25"), 25),
        report("L after 12h kept without a screen clear", " L", after_mode_sets({0x92}), banner + line_count_report("30"), 30),
        report("L after a mode without rows keeps the last mode's", " L", after_mode_sets({0x12, 0x13}), banner + line_count_report("30"), 30),
        report("L after a refused mode", " L", after_mode_sets({0x12, 0x08}), banner + line_count_report("30"), 30),
        report("L after VESA mode 101h", " L", {.set = {{&Machine::status_lines, 0}, {&Machine::vesa_mode_rows, {{0x101, 29}}}}, .vesa_modes_set_before = {0x101}}, banner + line_count_report("30"), 30),
        report("M after a mode kept without a screen clear", " M", after_mode_sets({0x92}), banner + mode_line_ja(0x92), 0x92),
    };
    return cases;
}
