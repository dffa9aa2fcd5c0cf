// The probes and the three switches: code page, lead-byte table, video mode.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using host::Program;
using sim::SimulatedPc;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes japanese_table = {0x06, 0x00, 0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00, 0x00, 0x00};
const Bytes us_table = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// A table whose first range starts at A1h, with a further range behind the
// two that the switches write; and what each switch leaves of it.
const Bytes unknown_table = {0x04, 0x00, 0xA1, 0xA5, 0x00, 0x00, 0xB0, 0xB1, 0x00, 0x00};
const Bytes unknown_table_after_us = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xB1, 0x00, 0x00};
const Bytes unknown_table_after_jp = {0x06, 0x00, 0x81, 0x9F, 0xE0, 0xFC, 0xB0, 0xB1, 0x00, 0x00};
// The US table with a range standing at +4, and what JP leaves of it.
const Bytes us_table_with_range_at_4 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0xFC};
const Bytes japanese_table_with_range_at_4 = {0x06, 0x00, 0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00, 0xE0, 0xFC};

const std::vector<std::string> japanese_words = {"write_table_word(-2, 0006)", "write_table_word(0, 9F81)",
                                                 "write_table_word(2, FCE0)"};
const std::vector<std::string> us_words = {"write_table_word(-2, 0000)", "write_table_word(0, 0000)",
                                           "write_table_word(2, 0000)"};

// Where in the calls the first call of this name stands, or -1.
long position_of(const SimulatedPc& pc, const std::string& prefix)
{
    for (size_t i = 0; i < pc.calls.size(); ++i) {
        if (pc.calls[i].text.rfind(prefix, 0) == 0)
            return long(i);
    }
    return -1;
}

// What a switch must have done, given what the run began with.
struct SwitchEffect {
    std::vector<std::string> code_page_calls; // set_global_code_page calls, in order
    std::vector<std::string> table_writes;
    Bytes table_after;
    uint16_t code_page_after;
    uint8_t mode_after;
};

std::function<void(const SimulatedPc&)> switched(SwitchEffect want, std::string mode_asked)
{
    return [want, mode_asked](const SimulatedPc& pc) {
        EXPECT_EQ(calls_named(pc, "set_global_code_page"), want.code_page_calls);
        EXPECT_EQ(calls_named(pc, "write_table_word"), want.table_writes);
        EXPECT_EQ(pc.machine.lead_table, want.table_after);
        EXPECT_EQ(pc.machine.code_page, want.code_page_after);
        EXPECT_EQ(int(pc.machine.mode), int(want.mode_after));
        EXPECT_EQ(int(pc.machine.display_mode), int(want.mode_after));
        EXPECT_EQ(calls_named(pc, "set_mode"), std::vector<std::string>{"set_mode(" + mode_asked + ")"});
        // Code page and table first, then the mode, then the banner on the new screen.
        const long mode_set = position_of(pc, "set_mode");
        const long first_print = position_of(pc, "print_string");
        EXPECT_LT(mode_set, first_print);
        if (!want.table_writes.empty()) {
            EXPECT_LT(position_of(pc, "write_table_word"), mode_set);
        }
        if (!want.code_page_calls.empty()) {
            EXPECT_LT(position_of(pc, "set_global_code_page"), mode_set);
            if (!want.table_writes.empty()) {
                EXPECT_LT(position_of(pc, "set_global_code_page"), position_of(pc, "write_table_word"));
            }
        }
    };
}

RunCase tazu_switch(std::string name, std::string tail, MachineChange machine,
                    const std::string& confirmation, SwitchEffect want)
{
    // VT asks for V-Text; JP and US for mode 03h.
    const std::string mode_asked = confirmation == changed_vtext ? "70" : "03";
    return RunCase{name, Program::tazu, tail, machine, banner + confirmation, 0, switched(want, mode_asked)};
}

// A DOS version row: what the probes find, and whether NLSFUNC is asked.
struct VersionRow {
    std::string name;
    bool type_probe_answered;
    uint8_t major;
    uint8_t minor;
    uint8_t nlsfunc;
    bool nlsfunc_asked;
    bool code_page_set; // on JP from the US environment
};

RunCase version_case(const VersionRow& row)
{
    const MachineChange machine{.us = true, .set = {{&Machine::type_probe_answered, row.type_probe_answered}, {&Machine::dos_major, row.major}, {&Machine::dos_minor, row.minor}, {&Machine::nlsfunc, row.nlsfunc}}};
    auto check = [row](const SimulatedPc& pc) {
        EXPECT_EQ(calls_named(pc, "probe_dos_type").size(), 1u);
        EXPECT_EQ(calls_named(pc, "get_version").size(), row.type_probe_answered ? 0u : 1u);
        EXPECT_EQ(calls_named(pc, "nlsfunc_query").size(), row.nlsfunc_asked ? 1u : 0u);
        EXPECT_EQ(calls_named(pc, "set_global_code_page").size(), row.code_page_set ? 1u : 0u);
        EXPECT_EQ(pc.machine.code_page, row.code_page_set ? 932 : 437);
        // The table is written whatever the code page did.
        EXPECT_EQ(pc.machine.lead_table, japanese_table);
    };
    return RunCase{"version " + row.name, Program::tazu, " JP", machine, banner + changed_normal, 0, check};
}

// The probes run before the first character of any command is read.
RunCase probes_first(std::string name, std::string tail, std::string console, uint8_t exit_code)
{
    auto check = [](const SimulatedPc& pc) {
        ASSERT_GE(pc.calls.size(), 4u);
        EXPECT_EQ(pc.calls[0].text.rfind("get_lead_byte_table", 0), 0u);
        EXPECT_EQ(pc.calls[1].text, "probe_dos_type() -> carry set");
        EXPECT_EQ(pc.calls[2].text, "get_version() -> 05 00");
        EXPECT_EQ(pc.calls[3].text, "nlsfunc_query() -> FF");
        EXPECT_EQ(calls_named(pc, "probe_dos_type").size(), 1u);
    };
    return RunCase{"probes run first " + name, Program::tazu, tail, {}, console, exit_code, check};
}

} // namespace

const std::vector<RunCase>& switch_cases()
{
    static const std::vector<RunCase> cases = [] {
        std::vector<RunCase> rows = {
            // name, tail, machine, confirmation; code page calls, table writes, table, code page and mode after
            tazu_switch("JP from US", " JP", us_pc, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("VT from US", " VT", us_pc, changed_vtext, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x70}),
            tazu_switch("vt in lower case behind a slash", " /vt", us_pc, changed_vtext, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x70}),
            tazu_switch("JPN is JP", " -jpn", us_pc, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("JP behind a minus", " -JP", us_pc, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("JP from Japanese touches only the mode", " JP", {}, changed_normal, {{}, {}, japanese_table, 932, 0x03}),
            tazu_switch("VT from Japanese touches only the mode", " VT", {}, changed_vtext, {{}, {}, japanese_table, 932, 0x70}),
            tazu_switch("US from Japanese", " US", {}, changed_us, {{"set_global_code_page(437)"}, us_words, us_table, 437, 0x03}),
            tazu_switch("US from US sets 437 again but leaves the table", " US", {.us = true, .set = {{&Machine::code_page, 850}}}, changed_us, {{"set_global_code_page(437)"}, {}, us_table, 437, 0x03}),
            tazu_switch("US from an unknown environment empties the table", " US", {.set = {{&Machine::lead_table, unknown_table}}}, changed_us, {{"set_global_code_page(437)"}, us_words, unknown_table_after_us, 437, 0x03}),
            tazu_switch("JP from an unknown environment keeps the bytes from +4 on", " JP", {.set = {{&Machine::lead_table, unknown_table}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, unknown_table_after_jp, 932, 0x03}),
            tazu_switch("JP after US writes the ranges in front of what stands at +4", " JP", {.us = true, .set = {{&Machine::lead_table, us_table_with_range_at_4}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table_with_range_at_4, 932, 0x03}),
            tazu_switch("JP when DOS refuses code page 932", " JP", {.us = true, .set = {{&Machine::code_page_settable, false}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 437, 0x03}),
            tazu_switch("JP with NLSFUNC not installed", " JP", {.us = true, .set = {{&Machine::nlsfunc, 0x00}}}, changed_normal, {{}, japanese_words, japanese_table, 437, 0x03}),
            tazu_switch("US with NLSFUNC answering 01h", " US", {.set = {{&Machine::nlsfunc, 0x01}}}, changed_us, {{}, us_words, us_table, 932, 0x03}),
            tazu_switch("JP with the table at offset 0000h", " JP", {.us = true, .set = {{&Machine::lead_table_segment, 0x0C10}, {&Machine::lead_table_offset, 0x0000}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("JP with the table at offset 0001h", " JP", {.us = true, .set = {{&Machine::lead_table_segment, 0x0C10}, {&Machine::lead_table_offset, 0x0001}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            // Only segment 0000h means no table: one at 0001h is a table, here
            // with its first writable byte on the first byte DOS may hold.
            tazu_switch("JP with the table at segment 0001h", " JP", {.us = true, .set = {{&Machine::lead_table_segment, 0x0001}, {&Machine::lead_table_offset, 0x04F2}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            // Word stores at odd addresses in the first 4 KB of memory, and
            // one that runs on past it: 0FFDh, 0FFFh and 1001h.
            tazu_switch("JP with the table at an odd address across 1000h", " JP", {.us = true, .set = {{&Machine::lead_table_segment, 0x00FF}, {&Machine::lead_table_offset, 0x000F}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("JP with the table in the high memory area", " JP", {.us = true, .set = {{&Machine::lead_table_segment, 0xFFFF}, {&Machine::lead_table_offset, 0x0032}}}, changed_normal, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("US with the table at the top of the high memory area", " US", {.set = {{&Machine::lead_table_segment, 0xFFFF}, {&Machine::lead_table_offset, 0xFFE0}}}, changed_us, {{"set_global_code_page(437)"}, us_words, us_table, 437, 0x03}),
            tazu_switch("VT with a mode the BIOS lacks still confirms", " VT", {.us = true, .bios_modes_removed = {0x70}}, changed_vtext, {{"set_global_code_page(932)"}, japanese_words, japanese_table, 932, 0x03}),
            tazu_switch("US followed by JP runs only US", " US JP", {}, changed_us, {{"set_global_code_page(437)"}, us_words, us_table, 437, 0x03}),

            probes_first("before help", " ?", banner + usage, 0),
            probes_first("before an illegal parameter", " J", banner + illegal_parameter, 4),
            probes_first("before a report", " M", banner + mode_line_ja(0x03), 3),
        };
        // The DOS versions the probes must tell apart.
        const VersionRow versions[] = {
            {"type probe answered", true, 0x03, 20, 0xFF, true, true},
            {"3.20", false, 0x03, 20, 0xFF, false, false},
            {"3.30", false, 0x03, 30, 0xFF, true, true},
            {"5.00", false, 0x05, 0, 0xFF, true, true},
            {"major 14h", false, 0x14, 29, 0xFF, true, true},
            {"major 10h", false, 0x10, 29, 0xFF, false, false},
            {"major 85h without NLSFUNC", false, 0x85, 0, 0x00, true, true},
            {"major 83h minor 29", false, 0x83, 29, 0x00, false, false},
            {"5.00 NLSFUNC 00h", false, 0x05, 0, 0x00, true, false},
            {"5.00 NLSFUNC 01h", false, 0x05, 0, 0x01, true, false},
        };
        for (const VersionRow& row : versions)
            rows.push_back(version_case(row));
        return rows;
    }();
    return cases;
}
