#include "tests/support/run_case.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

MachineChange japanese_in_mode(uint8_t mode)
{
    return MachineChange{.mode = mode};
}

MachineChange us_in_mode(uint8_t mode)
{
    return MachineChange{.us = true, .mode = mode};
}

sim::Machine changed_machine(const MachineChange& change)
{
    sim::Machine m = change.us ? sim::us_machine() : sim::default_machine();
    auto take = [](auto& field, const auto& value) {
        if (value)
            field = *value;
    };
    take(m.type_probe_answered, change.type_probe_answered);
    take(m.dos_major, change.dos_major);
    take(m.dos_minor, change.dos_minor);
    take(m.dos_oem, change.dos_oem);
    take(m.print_string_keeps_al, change.print_string_keeps_al);
    take(m.nlsfunc, change.nlsfunc);
    take(m.code_page, change.code_page);
    take(m.code_page_settable, change.code_page_settable);
    if (change.code_page_refusal) {
        if (*change.code_page_refusal == no_code_page_refusal)
            m.code_page_refusal.reset();
        else
            m.code_page_refusal = uint16_t(*change.code_page_refusal);
    }
    take(m.trailing_blanks_in_tail, change.trailing_blanks_in_tail);
    take(m.batch_words_split_at_delimiters, change.batch_words_split_at_delimiters);
    take(m.for_set_split_at_commas, change.for_set_split_at_commas);
    take(m.batch_line_cut_at_buffer, change.batch_line_cut_at_buffer);
    take(m.output_after_failed_input, change.output_after_failed_input);
    take(m.shell_has_for, change.shell_has_for);
    take(m.unknown_command_named, change.unknown_command_named);
    take(m.syntax_error_message, change.syntax_error_message);
    take(m.lead_table_kind, change.lead_table_kind);
    take(m.lead_table, change.lead_table);
    if (change.first_lead_byte)
        m.lead_table.at(2) = *change.first_lead_byte;
    take(m.lead_table_segment, change.lead_table_segment);
    take(m.lead_table_offset, change.lead_table_offset);
    if (change.mode) {
        m.mode = *change.mode;
        m.display_mode = *change.mode;
    }
    if (change.no_clear)
        m.no_clear = true;
    m.bios_modes.insert(change.bios_modes_added.begin(), change.bios_modes_added.end());
    for (const uint8_t mode : change.bios_modes_removed)
        m.bios_modes.erase(mode);
    m.vesa_modes.insert(change.vesa_modes_added.begin(), change.vesa_modes_added.end());
    if (!change.vesa_mode_bytes.empty())
        m.vesa_mode_bytes = change.vesa_mode_bytes;
    if (change.status_lines) {
        if (*change.status_lines == no_status_service)
            m.status_lines.reset();
        else
            m.status_lines = uint8_t(*change.status_lines);
    }
    take(m.rows_minus_one, change.rows_minus_one);
    if (!change.bios_mode_rows.empty())
        m.bios_mode_rows = change.bios_mode_rows;
    if (!change.vesa_mode_rows.empty())
        m.vesa_mode_rows = change.vesa_mode_rows;
    m.vesa_mono_resets.insert(change.vesa_mono_resets.begin(), change.vesa_mono_resets.end());
    m.bios_mono_resets.insert(change.bios_mono_resets.begin(), change.bios_mono_resets.end());
    m.lead_table_modes.insert(change.lead_table_modes.begin(), change.lead_table_modes.end());
    take(m.columns, change.columns);
    if (!change.bios_mode_columns.empty())
        m.bios_mode_columns = change.bios_mode_columns;
    if (!change.vesa_mode_columns.empty())
        m.vesa_mode_columns = change.vesa_mode_columns;

    sim::SimulatedPc earlier(m);
    for (const uint8_t mode : change.bios_modes_set_before)
        earlier.set_mode(mode);
    for (const uint16_t mode : change.vesa_modes_set_before)
        earlier.vbe_set_mode(mode);
    return earlier.machine;
}

sim::SimulatedPc start_machine(const RunCase& run_case)
{
    sim::SimulatedPc pc(changed_machine(run_case.machine));
    // As pcsim's prompt passes a typed line (tools/pcsim/dos_prompt.cpp):
    // the machine's COMMAND.COM keeps the blanks at its end or drops them.
    std::string tail = run_case.tail;
    while (!pc.machine.trailing_blanks_in_tail && !tail.empty() && (tail.back() == ' ' || tail.back() == '\t'))
        tail.pop_back();
    pc.set_command_tail(tail);
    return pc;
}

std::string case_test_name(const RunCase& run_case)
{
    return test_name(run_case.name);
}

std::vector<std::string> calls_named(const sim::SimulatedPc& pc, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const sim::PlatformCall& call : pc.calls) {
        if (call.text.rfind(prefix, 0) == 0)
            found.push_back(call.text);
    }
    return found;
}

void changes_nothing(const sim::SimulatedPc& pc)
{
    EXPECT_TRUE(calls_named(pc, "set_").empty());
    EXPECT_TRUE(calls_named(pc, "write_").empty());
    EXPECT_TRUE(calls_named(pc, "vbe_").empty());
}

std::vector<RunCase> all_cases()
{
    std::vector<RunCase> cases;
    for (const auto* table : {&spine_cases(), &switch_cases(), &report_cases(), &video_mode_cases(), &kobu_cases()})
        cases.insert(cases.end(), table->begin(), table->end());
    return cases;
}

const RunCase& tazu_case(const std::string& name)
{
    for (const auto* table : {&spine_cases(), &switch_cases(), &report_cases(), &video_mode_cases()}) {
        const auto found = std::find_if(table->begin(), table->end(),
                                        [&](const RunCase& run_case) { return run_case.name == name; });
        if (found != table->end())
            return *found;
    }
    // A table that names a case no table holds is a mistake of the tables.
    std::fprintf(stderr, "no case of Tazu's tables is named \"%s\"\n", name.c_str());
    std::abort();
}
