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
    for (const FieldSetting& setting : change.set)
        setting.apply(m);
    if (change.first_lead_byte)
        m.lead_table.at(2) = *change.first_lead_byte;
    if (change.mode) {
        m.mode = *change.mode;
        m.display_mode = *change.mode;
    }
    m.bios_modes.insert(change.bios_modes_added.begin(), change.bios_modes_added.end());
    for (const uint8_t mode : change.bios_modes_removed)
        m.bios_modes.erase(mode);
    m.vesa_modes.insert(change.vesa_modes_added.begin(), change.vesa_modes_added.end());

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
        const auto found =
            std::find_if(table->begin(), table->end(), [&](const RunCase& run_case) { return run_case.name == name; });
        if (found != table->end())
            return *found;
    }
    // A table that names a case no table holds is a mistake of the tables.
    std::fprintf(stderr, "no case of Tazu's tables is named \"%s\"\n", name.c_str());
    std::abort();
}
