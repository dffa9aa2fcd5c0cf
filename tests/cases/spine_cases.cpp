// Start-up, dispatch, help, illegal parameters and the missing lead-byte table.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using host::Program;
using sim::SimulatedPc;

namespace {

// Nothing of the machine changes, and no probe runs before the run ends.
void nothing_ran(const SimulatedPc& pc)
{
    EXPECT_TRUE(calls_named(pc, "probe_dos_type").empty());
    EXPECT_TRUE(calls_named(pc, "get_version").empty());
    EXPECT_TRUE(calls_named(pc, "nlsfunc_query").empty());
    EXPECT_TRUE(calls_named(pc, "get_mode").empty());
}

// The probes ran, and nothing in DOS or on the display was changed.
void only_probed(const SimulatedPc& pc)
{
    EXPECT_EQ(calls_named(pc, "probe_dos_type").size(), 1u);
    EXPECT_EQ(calls_named(pc, "get_version").size(), 1u);
    EXPECT_TRUE(calls_named(pc, "set_").empty());
    EXPECT_TRUE(calls_named(pc, "write_").empty());
    EXPECT_TRUE(calls_named(pc, "vbe_").empty());
    EXPECT_EQ(pc.machine, sim::default_machine());
}

RunCase help(std::string name, std::string tail)
{
    return RunCase{"help " + name, Program::tazu, tail, {}, banner + usage, 0, only_probed};
}

RunCase illegal(std::string name, std::string tail)
{
    return RunCase{"illegal " + name, Program::tazu, tail, {}, banner + illegal_parameter, 4, only_probed};
}

// An illegal parameter on the US PC, where Kobu's one-letter switches would switch.
RunCase illegal_on_us_pc(std::string name, std::string tail)
{
    return RunCase{"illegal " + name + " on the US PC", Program::tazu, tail, us_pc, banner + illegal_parameter, 4,
                   changes_nothing};
}

RunCase no_table(std::string name, std::string tail, MachineChange machine)
{
    return RunCase{"no lead table " + name, Program::tazu, tail, machine, banner + no_lead_table, 3, nothing_ran};
}

const MachineChange absent_table{.set = {{&Machine::lead_table_kind, sim::LeadTableKind::absent}}};

} // namespace

const std::vector<RunCase>& spine_cases()
{
    static const std::vector<RunCase> cases = {
        help("slash question mark", " /?"),
        help("question mark", " ?"),
        help("lower-case h", " h"),
        help("H", " H"),
        help("word help", " help"),
        help("minus question mark", " -?"),
        help("slash h", " /h"),
        help("many separators", " //--  /H"),
        help("no leading blank", "?"), // no leading blank: a caller's EXEC may pass none

        illegal("J alone", " J"),
        illegal("V alone", " V"),
        illegal("U alone", " U"),
        illegal("lower-case j", " j"),
        illegal("J then a blank", " J P"),
        illegal("tab", " \t"),
        illegal("tab before a command", " \tVT"),
        illegal("NUL", std::string(" \0", 2)),
        illegal("comma", " ,"),
        illegal("exclamation mark", " !"),
        illegal("full stop", " ."),
        illegal("byte 80h", " \x80"),
        illegal("Shift-JIS lead byte", " \x93\xFA"),
        illegal("byte FFh", " \xFF"),
        illegal("G", " G"),
        illegal("colon", " :"),
        illegal("at sign", " @"),
        illegal("tilde", " ~"),
        illegal("word", " xyz"),
        illegal("JX", " JX"),
        illegal("VS", " VS"),
        illegal("X", " X"),
        illegal_on_us_pc("J alone", " J"),
        illegal_on_us_pc("lower-case v", " v"),
        illegal_on_us_pc("minus J", " -J"),

        no_table("absent", " M", absent_table),
        no_table("segment 0", " /?", {.set = {{&Machine::lead_table_kind, sim::LeadTableKind::segment0}}}),
        no_table("first byte FFh", " VT", {.first_lead_byte = 0xFF}),
        no_table("empty tail", "", absent_table),
    };
    return cases;
}
