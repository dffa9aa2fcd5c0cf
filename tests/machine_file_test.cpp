// Machine files: what a hand-written file may say, what it may not, and
// that a saved machine loads back as it was.
#include "simulated_pc/machine_file.h"
#include "simulated_pc/machine_schema.h"
#include "tests/differential/random_case.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace {

struct BadFile {
    std::string name;
    std::string text;
    std::string field;   // what the error names
    std::string problem; // a part of its message
};

std::ostream& operator<<(std::ostream& out, const BadFile& bad)
{
    return out << bad.name;
}

class BadMachineFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadMachineFile, IsRefusedNamingTheField)
{
    const BadFile& bad = GetParam();
    try {
        sim::parse_machine(bad.text);
        FAIL() << "accepted: " << bad.text;
    } catch (const sim::MachineFileError& error) {
        EXPECT_EQ(error.field(), bad.field);
        EXPECT_NE(std::string(error.what()).find(bad.problem), std::string::npos) << error.what();
        if (!bad.field.empty()) {
            EXPECT_NE(std::string(error.what()).find("`" + bad.field + "`"), std::string::npos) << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMachineFile,
    testing::Values(
        BadFile{"unknown field", R"({"colour": 7})", "colour", "unknown field"},
        BadFile{"unknown field in dos", R"({"dos": {"revision": 1}})", "dos.revision", "unknown field"},
        BadFile{"dos not an object", R"({"dos": 5})", "dos", "expected an object"},
        BadFile{"number as a string", R"({"mode": "03"})", "mode", "found a string"},
        BadFile{"fraction", R"({"rows_minus_one": 23.5})", "rows_minus_one", "found a fraction"},
        BadFile{"flag as a number", R"({"code_page_settable": 1})", "code_page_settable", "expected true or false"},
        BadFile{"mode above FFh", R"({"mode": 256})", "mode", "out of range (0 to 255)"},
        BadFile{"negative DOS version", R"({"dos": {"major": -1}})", "dos.major", "out of range"},
        BadFile{"code page above FFFFh", R"({"code_page": 65536})", "code_page", "out of range (0 to 65535)"},
        BadFile{"lead table too short", R"({"lead_table": [0, 0, 0, 0]})", "lead_table", "4 bytes"},
        BadFile{"lead table byte above FFh", R"({"lead_table": [6, 0, 300, 159, 224, 252, 0, 0, 0, 0]})",
                "lead_table[2]", "out of range"},
        BadFile{"lead table word", R"({"lead_table": "missing"})", "lead_table", "\"absent\" or \"segment0\""},
        BadFile{"lead table outside DOS's memory", R"({"lead_table_segment": 40960})", "lead_table_segment",
                "outside DOS's memory"},
        BadFile{"lead table over the BIOS data area", R"({"lead_table_segment": 64, "lead_table_offset": 0})",
                "lead_table_segment", "outside DOS's memory"},
        BadFile{"BIOS mode list not an array", R"({"bios_modes": 3})", "bios_modes", "expected an array"},
        BadFile{"VESA mode above FFFFh", R"({"vesa_modes": [256, 70000]})", "vesa_modes[1]", "out of range"},
        BadFile{"VESA mode byte not a pair", R"({"vesa_mode_bytes": [[264]]})", "vesa_mode_bytes[0]",
                "expected a pair"},
        BadFile{"BIOS mode rows not a pair", R"({"bios_mode_rows": [[18, 29, 1]]})", "bios_mode_rows[0]",
                "expected a pair [BIOS mode, rows minus one]"},
        BadFile{"BIOS mode rows for a mode with bit 7", R"({"bios_mode_rows": [[146, 29]]})", "bios_mode_rows[0][0]",
                "out of range (0 to 127)"},
        BadFile{"BIOS mode rows above FFh", R"({"bios_mode_rows": [[18, 256]]})", "bios_mode_rows[0][1]",
                "out of range (0 to 255)"},
        BadFile{"BIOS mode rows listing a mode twice", R"({"bios_mode_rows": [[3, 24], [18, 29], [3, 49]]})",
                "bios_mode_rows[2][0]", "mode 3 (03h) is listed twice (first in `bios_mode_rows[0]`)"},
        BadFile{"VESA mode rows listing a mode twice", R"({"vesa_mode_rows": [[257, 29], [257, 24]]})",
                "vesa_mode_rows[1][0]", "mode 257 (101h) is listed twice"},
        BadFile{"VESA mode rows not an array", R"({"vesa_mode_rows": {"257": 29}})", "vesa_mode_rows",
                "expected an array"},
        BadFile{"no-clear flag as a number", R"({"no_clear": 1})", "no_clear", "expected true or false"},
        BadFile{"status lines as a string", R"({"status_lines": "none"})", "status_lines", "found a string"},
        BadFile{"description not a string", R"({"description": 3})", "description", "expected a string"},
        BadFile{"measured not an object", R"({"measured": "DOSBox"})", "measured", "expected an object"},
        BadFile{"measured without its date",
                R"({"measured": {"emulator": "DOSBox", "version": "0.74", "configuration": "-", "probe": "P"}})",
                "measured.date", "is missing or empty"},
        BadFile{"measured with an unknown field", R"({"measured": {"host": "x"}})", "measured.host", "unknown field"},
        BadFile{"measured version a number", R"({"measured": {"version": 74}})", "measured.version",
                "expected a string"},
        BadFile{"not JSON", R"({"mode": 3,})", "", "not valid JSON"},
        BadFile{"not an object", R"([3])", "", "one JSON object"}),
    [](const testing::TestParamInfo<BadFile>& info) { return test_name(info.param.name); });

sim::Machine every_field_changed()
{
    sim::Machine machine = sim::default_machine();
    machine.type_probe_answered = true;
    machine.dos_major = 0x84;
    machine.dos_minor = 2;
    machine.nlsfunc = 0x00;
    machine.code_page = 437;
    machine.code_page_settable = false;
    machine.lead_table = {0x04, 0x00, 0x81, 0x9F, 0x00, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
    machine.lead_table_segment = 0x1234;
    machine.lead_table_offset = 0x0000;
    machine.mode = 0x70;
    machine.display_mode = 0x12;
    machine.vesa_mode = 0x108;
    machine.bios_modes = {0x03, 0x70};
    machine.vesa_modes = {0x108, 0xFFF};
    machine.vesa_mode_bytes = {{0x108, 0x70}, {0xFFF, 0x03}};
    machine.vesa_mono_resets = {0x104, 0x1F3};
    machine.status_lines.reset();
    machine.rows_minus_one = 24;
    machine.no_clear = true;
    machine.bios_mode_rows = {{0x03, 24}, {0x12, 29}, {0x70, 36}};
    machine.vesa_mode_rows = {{0x101, 29}, {0xFFF, 59}};
    return machine;
}

TEST(MachineFile, SavedMachinesLoadBackUnchanged)
{
    // A machine without a table keeps no table bytes: they load as the default's.
    sim::Machine absent = sim::us_machine();
    absent.lead_table_kind = sim::LeadTableKind::absent;
    absent.lead_table = sim::default_machine().lead_table;
    sim::Machine segment0 = sim::default_machine();
    segment0.lead_table_kind = sim::LeadTableKind::segment0;
    for (const sim::Machine& machine : {sim::default_machine(), sim::us_machine(), every_field_changed(), absent, segment0})
        EXPECT_TRUE(sim::parse_machine(sim::format_machine(machine)) == machine) << sim::format_machine(machine);
}

TEST(MachineFile, DescriptionAndSourceLoadBackUnchanged)
{
    const sim::MachineFile file{
        .description = "a PC measured \"somewhere\"",
        .measured = sim::MachineSource{.emulator = "DOSBox", .version = "0.74-3", .configuration = "[cpu] core=dynamic",
                                       .probe = "PROBE.COM, 10 bytes, SHA-256 00", .date = "2026-12-20"},
        .machine = every_field_changed(),
    };
    const std::string text = sim::format_machine_file(file);
    EXPECT_TRUE(sim::parse_machine_file(text) == file) << text;
    // What a machine holds comes behind what the file says about it.
    EXPECT_EQ(text.find("\n  \"description\": "), 1u) << text;
}

// Each named machine's file is written as the machine-file code writes
// it, every field listed: a field added to the machine shows up here.
TEST(MachineFile, NamedMachinesAreWrittenAsTheWriterWritesThem)
{
    for (const char* name : {"default", "us", "dosbox", "dosbox-x-dosv", "msdos4-qemu"}) {
        const std::string text = read_file(std::string(MACHINES_DIR "/") + name + ".json");
        EXPECT_EQ(text, sim::format_machine_file(sim::parse_machine_file(text))) << name;
    }
}

// The differential batch's machines vary every field of the machine, and
// each of them is a machine file that loads back as it was.
TEST(MachineFile, RandomMachinesVaryEveryField)
{
    std::set<std::string> varied;
    for (uint64_t index = 0; index < 2000; ++index) {
        const sim::Machine machine = differential::random_case(7, index).machine;
        for (const sim::MachineField& field : sim::MACHINE_FIELDS) {
            if (!sim::same_field(field, machine, sim::default_machine()))
                varied.insert(std::string(field.name));
        }
        ASSERT_TRUE(sim::parse_machine(sim::format_machine(machine)) == machine) << sim::format_machine(machine);
    }
    for (const sim::MachineField& field : sim::MACHINE_FIELDS)
        EXPECT_TRUE(varied.count(std::string(field.name)))
            << "tests/differential/random_case.cpp never varies " << field.name;
}

TEST(MachineFile, MissingFieldsKeepTheDefaultMachine)
{
    EXPECT_TRUE(sim::parse_machine("{}") == sim::default_machine());

    const sim::Machine vtext = sim::parse_machine(R"({"mode": 112, "dos": {"minor": 2}})");
    EXPECT_EQ(vtext.mode, 0x70);
    EXPECT_EQ(vtext.display_mode, 0x70); // follows mode unless given
    EXPECT_EQ(vtext.dos_major, 5);
    EXPECT_EQ(vtext.dos_minor, 2);
    EXPECT_EQ(vtext.lead_table, sim::default_machine().lead_table);

    const sim::Machine faked = sim::parse_machine(R"({"mode": 112, "display_mode": 3, "status_lines": null})");
    EXPECT_EQ(faked.display_mode, 0x03);
    EXPECT_FALSE(faked.status_lines.has_value());
}

TEST(MachineFile, ExampleFilesAreTheDefaultAndTheUsMachine)
{
    EXPECT_TRUE(sim::load_machine_file(MACHINES_DIR "/default.json") == sim::default_machine());
    EXPECT_TRUE(sim::load_machine_file(MACHINES_DIR "/us.json") == sim::us_machine());
}

} // namespace
