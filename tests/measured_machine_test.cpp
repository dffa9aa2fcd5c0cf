// The machine a probe's dump gives. The dumps here are what PROBE.COM
// would print on a DOS that behaves as a machine file says, printed by
// the simulated PC itself: a measured machine must come back from its own
// dump unchanged, and a dump the model cannot hold is refused by line.
#include "simulated_pc/host_text.h"
#include "simulated_pc/machine_file.h"
#include "tools/machine_writer/measured_machine.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using sim::hex;

std::string video_after(sim::SimulatedPc& pc)
{
    const sim::Machine& m = pc.machine;
    const std::string status_lines = m.status_lines ? "00" + hex(*m.status_lines, 2) : "ABCD";
    return "0F.AX=" + hex(pc.get_columns(), 2) + hex(pc.get_mode(), 2) + " 1D02.BX=" + status_lines + " 49=" + hex(m.mode, 2) +
           " 84=" + hex(m.rows_minus_one, 2) + " 87=" + hex(m.no_clear ? 0xE0 : 0x60, 2);
}

std::string found_line(const sim::Machine& m)
{
    return "found 49=" + hex(m.mode, 2) + " 84=" + hex(m.rows_minus_one, 2) + " 4F03.AX=004F 4F03.BX=" +
           hex(m.vesa_mode.value_or(m.mode), 4) + "\n";
}

std::string vbe_sweeps(const std::string& state, const sim::Machine& from)
{
    std::string dump;
    for (unsigned digit = 0; digit < 16; ++digit) {
        dump += "run " + state + " V" + hex(digit, 1) + "\n" + found_line(from);
        for (unsigned low = 0; low < 256; ++low) {
            sim::SimulatedPc pc(from);
            const unsigned mode = digit << 8 | low;
            const uint16_t status = pc.vbe_set_mode(uint16_t(mode));
            dump += "set 10/4F02 BX=" + hex(mode, 4) + " AX=" + hex(status, 4) + " " + video_after(pc) + "\n";
        }
    }
    return dump;
}

std::string bios_sweep(const std::string& state, const sim::Machine& from)
{
    std::string dump = "run " + state + " B\n" + found_line(from);
    for (unsigned mode = 0; mode < 256; ++mode) {
        sim::SimulatedPc pc(from);
        const uint8_t al = pc.set_mode(uint8_t(mode));
        dump += "set 10/00 AL=" + hex(mode, 2) + " AX=00" + hex(al, 2) + " " + video_after(pc) + "\n";
    }
    return dump;
}

// What PROBE.COM prints, in the states the writer reads, on a DOS that
// does what `m` says.
std::string dump_of(const sim::Machine& m)
{
    std::string dump = "run start F\n";
    dump += "reg 21/0900 AX=09" + std::string(m.print_string_keeps_al ? "41" : "24") + " CF=0\n";
    dump += "reg 21/3000 AX=" + hex(m.dos_minor, 2) + hex(m.dos_major, 2) + " BX=" + hex(m.dos_oem, 2) + "00 CF=0\n";
    dump += std::string("reg 21/4412 AX=0001 CF=") + (m.type_probe_answered ? "0" : "1") + "\n";
    dump += "reg 2F/1400 AX=14" + hex(m.nlsfunc, 2) + " CF=0\n";
    switch (m.lead_table_kind) {
    case sim::LeadTableKind::absent:
        dump += "reg 21/6300 AX=6300 DS=CS SI=5353 CF=1\n";
        break;
    case sim::LeadTableKind::segment0:
        dump += "reg 21/6300 AX=6300 DS=0000 SI=0000 CF=0\ntable\n";
        break;
    case sim::LeadTableKind::present:
        dump += "reg 21/6300 AX=6300 DS=" + hex(m.lead_table_segment, 4) + " SI=" + hex(m.lead_table_offset, 4) +
                " CF=0\ntable";
        for (const uint8_t byte : m.lead_table)
            dump += " " + hex(byte, 2);
        dump += "\n";
        break;
    }
    dump += "reg 21/6601 AX=6601 BX=" + hex(m.code_page, 4) + " DX=" + hex(m.code_page, 4) + " CF=0\n";
    dump += "reg 10/1D02 AX=1D02 BX=00" + hex(m.status_lines.value_or(0), 2) + " CF=0\n";
    dump += "bios 49=" + hex(m.mode, 2) + " 4A=00" + hex(m.columns, 2) + " 84=" + hex(m.rows_minus_one, 2) +
            " 85=0010 87=" + hex(m.no_clear ? 0xE0 : 0x60, 2) + "\n";

    dump += "run start T\n";
    // The count, the characters, the CR: " T" and the two blanks typed behind it, or not.
    dump += m.trailing_blanks_in_tail ? "tail 04 20 54 20 20 0D\n" : "tail 02 20 54 0D\n";
    dump += "run start P\n";
    for (const uint16_t page : {437, 932}) {
        const bool refused = !m.code_page_settable && m.code_page_refusal;
        dump += "reg 21/6602 PAGE=" + hex(page, 4) + " AX=" + (refused ? hex(*m.code_page_refusal, 4) : "6602") +
                " CF=" + (refused ? "1" : "0") + "\n";
        dump += "reg 21/6601 AX=6601 BX=" + hex(m.code_page_settable ? page : m.code_page, 4) + " CF=0\n";
    }

    dump += bios_sweep("start", m) + vbe_sweeps("start", m);

    // TAZU US empties the lead-byte table's bytes -2 to +3.
    sim::Machine us = m;
    if (us.lead_table_kind == sim::LeadTableKind::present)
        std::fill_n(us.lead_table.begin(), sim::LEAD_TABLE_WRITABLE_BYTES, 0);
    dump += bios_sweep("us", us);

    sim::SimulatedPc in_mode_07(m);
    in_mode_07.set_mode(0x07);
    return dump + bios_sweep("mode07", in_mode_07.machine) + vbe_sweeps("mode07", in_mode_07.machine);
}

sim::Machine named(const char* name)
{
    return sim::load_machine_file(std::string(MACHINES_DIR "/") + name + ".json");
}

// The measured machines list every mode they accept, as a measurement does.
TEST(MeasuredMachine, ComesBackFromItsOwnDump)
{
    for (const char* name : {"dosbox", "dosbox-x-dosv", "msdos4-qemu"}) {
        const sim::Machine machine = named(name);
        sim::Machine measured = sim::machine_from_dump(sim::parse_dump(dump_of(machine)));
        // No probe sees how the shell splits a batch file's words: the writer
        // keeps that from the earlier file (KeepsWhatNoProbeSees).
        measured.batch_words_split_at_delimiters = machine.batch_words_split_at_delimiters;
        measured.for_set_split_at_commas = machine.for_set_split_at_commas;
        measured.for_output_opened_per_command = machine.for_output_opened_per_command;
        measured.echo_state_with_full_stop = machine.echo_state_with_full_stop;
        measured.for_do_behind_parenthesis = machine.for_do_behind_parenthesis;
        measured.batch_line_cut_at_buffer = machine.batch_line_cut_at_buffer;
        measured.output_after_failed_input = machine.output_after_failed_input;
        measured.shell_has_for = machine.shell_has_for;
        measured.unknown_command_named = machine.unknown_command_named;
        measured.syntax_error_message = machine.syntax_error_message;
        measured.set_value_may_hold_equals = machine.set_value_may_hold_equals;
        measured.environment_space = machine.environment_space;
        measured.environment_full_keeps_part = machine.environment_full_keeps_part;
        measured.runs_after_failed_input = machine.runs_after_failed_input;
        measured.failed_output_form = machine.failed_output_form;
        measured.batch_echo_form = machine.batch_echo_form;
        measured.prompt_shows_folder = machine.prompt_shows_folder;
        measured.pause_message = machine.pause_message;
        measured.unknown_command_quoted = machine.unknown_command_quoted;
        measured.boot_environment = machine.boot_environment;
        measured.current_drive = machine.current_drive;
        EXPECT_EQ(sim::format_machine(measured), sim::format_machine(machine)) << name;
    }
}

// The mode the PC is in at the start is read, V-Text's too, and its columns.
TEST(MeasuredMachine, ReadsTheModeItStartsIn)
{
    sim::Machine machine = named("dosbox-x-dosv");
    machine.mode = machine.display_mode = 0x70;
    machine.columns = 40;
    const sim::Machine measured = sim::machine_from_dump(sim::parse_dump(dump_of(machine)));
    EXPECT_EQ(measured.mode, 0x70);
    EXPECT_EQ(measured.columns, 40);
    EXPECT_EQ(measured.display_mode, 0x70); // what the screen shows, the mode it starts in
}

// A table byte is any byte up to FFh.
TEST(MeasuredMachine, ReadsTableBytesUpToFF)
{
    sim::Machine machine = named("dosbox-x-dosv");
    machine.lead_table[5] = 0xFF;
    EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump_of(machine))).lead_table, machine.lead_table);
}

// A VESA mode the PC is in at the start, from the lowest, 100h, on.
TEST(MeasuredMachine, ReadsTheVesaModeItStartsIn)
{
    for (const uint16_t mode : {uint16_t(0x100), uint16_t(0x101)}) {
        sim::Machine machine = named("dosbox-x-dosv");
        machine.vesa_mode = mode;
        EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump_of(machine))).vesa_mode, mode) << mode;
    }
}

TEST(MeasuredMachine, ReadsWhatTheServicesAnswer)
{
    sim::Machine changed = named("dosbox-x-dosv");
    // Without a table, no address is measured: the default's stays.
    changed.lead_table_kind = sim::LeadTableKind::absent;
    changed.lead_table_segment = sim::default_machine().lead_table_segment;
    changed.lead_table_offset = sim::default_machine().lead_table_offset;
    // nor are modes that need a table
    changed.lead_table_modes.clear();
    changed.code_page_settable = true;
    changed.type_probe_answered = true;
    changed.status_lines.reset();
    changed.dos_major = 7;
    changed.dos_minor = 10;
    changed.no_clear = true;
    changed.trailing_blanks_in_tail = true;
    // No probe sees the shell's ways with a batch file: the defaults stay.
    changed.batch_words_split_at_delimiters = true;
    changed.for_set_split_at_commas = true;
    changed.for_output_opened_per_command = true;
    changed.echo_state_with_full_stop = false;
    changed.for_do_behind_parenthesis = false;
    changed.batch_line_cut_at_buffer = true;
    changed.output_after_failed_input = false;
    changed.shell_has_for = true;
    changed.unknown_command_named = false;
    changed.syntax_error_message = 0;
    changed.set_value_may_hold_equals = false;
    changed.environment_space = 130;
    changed.environment_full_keeps_part = true;
    changed.runs_after_failed_input = false;
    changed.failed_output_form = 0;
    changed.batch_echo_form = 0;
    changed.prompt_shows_folder = false;
    changed.pause_message = 0;
    changed.unknown_command_quoted = false;
    changed.boot_environment = 0;
    const sim::Machine measured = sim::machine_from_dump(sim::parse_dump(dump_of(changed)));
    EXPECT_EQ(sim::format_machine(measured), sim::format_machine(changed));

    sim::Machine segment0 = named("dosbox");
    segment0.lead_table_kind = sim::LeadTableKind::segment0;
    EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump_of(segment0))).lead_table_kind,
              sim::LeadTableKind::segment0);
}

// The writer keeps from the earlier file what no probe sees.
TEST(MeasuredMachine, KeepsWhatNoProbeSees)
{
    const sim::Machine machine = named("dosbox");
    ASSERT_FALSE(machine.batch_words_split_at_delimiters);
    const sim::Dump dump = sim::parse_dump(dump_of(machine));
    const sim::MachineFile earlier{.description = "earlier", .measured = {}, .machine = machine};
    const sim::Machine kept = sim::measured_machine_file(dump, {}, "", earlier, "2027-01-02").machine;
    EXPECT_FALSE(kept.batch_words_split_at_delimiters);
    EXPECT_FALSE(kept.shell_has_for);
    EXPECT_FALSE(kept.for_set_split_at_commas);
    EXPECT_FALSE(kept.for_output_opened_per_command);
    EXPECT_TRUE(kept.echo_state_with_full_stop);
    EXPECT_FALSE(kept.batch_line_cut_at_buffer);
    EXPECT_TRUE(kept.unknown_command_named);
    EXPECT_EQ(kept.syntax_error_message, 2);
    EXPECT_TRUE(kept.set_value_may_hold_equals);
    EXPECT_EQ(kept.environment_space, 1026);
    EXPECT_FALSE(kept.environment_full_keeps_part);
    EXPECT_TRUE(kept.runs_after_failed_input);
    EXPECT_EQ(kept.failed_output_form, 1);
    EXPECT_EQ(kept.batch_echo_form, 1);
    EXPECT_TRUE(kept.prompt_shows_folder);
    EXPECT_EQ(kept.pause_message, 1);
    EXPECT_EQ(kept.boot_environment, 1);
    // Whatever else the dump cannot tell is kept too: the whole machine comes back.
    EXPECT_EQ(sim::format_machine(kept), sim::format_machine(machine));
    EXPECT_TRUE(sim::measured_machine_file(dump, {}, "", std::nullopt, "2027-01-02").machine.batch_words_split_at_delimiters);
    // MS-DOS 4.00 on QEMU runs from its floppy, A:; without an earlier file the drive is C:.
    const sim::MachineFile floppy{.description = "earlier", .measured = {}, .machine = named("msdos4-qemu")};
    const sim::Dump floppy_dump = sim::parse_dump(dump_of(floppy.machine));
    EXPECT_EQ(sim::measured_machine_file(floppy_dump, {}, "", floppy, "2027-01-02").machine.current_drive, 0);
    EXPECT_EQ(sim::measured_machine_file(floppy_dump, {}, "", std::nullopt, "2027-01-02").machine.current_drive, 2);
}

struct BadDump {
    std::string name;
    std::function<std::string(std::string)> change; // of a good dump
    std::string line;                                // the start of the line it names; "": none
    std::string problem;
};

std::ostream& operator<<(std::ostream& out, const BadDump& bad)
{
    return out << bad.name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The number of the dump's first line that starts with `prefix`.
size_t line_of(const std::string& dump, const std::string& prefix)
{
    if (dump.rfind(prefix, 0) == 0)
        return 1;
    const size_t at = dump.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    return size_t(std::count(dump.begin(), dump.begin() + std::ptrdiff_t(at + 1), '\n')) + 1;
}

class RefusedDump : public testing::TestWithParam<BadDump> {};

TEST_P(RefusedDump, NamesTheLine)
{
    const std::string good = dump_of(named("dosbox-x-dosv"));
    const BadDump& bad = GetParam();
    const std::string text = bad.change(good);
    try {
        sim::machine_from_dump(sim::parse_dump(text));
        FAIL() << "accepted";
    } catch (const sim::MeasurementError& error) {
        EXPECT_NE(std::string(error.what()).find(bad.problem), std::string::npos) << error.what();
        EXPECT_EQ(error.line(), bad.line.empty() ? 0 : line_of(text, bad.line)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedDump,
    testing::Values(
        BadDump{"a state missing",
                [](std::string dump) { return dump.substr(0, dump.find("run mode07 V0")); }, "",
                "no run of V0 in the state mode07"},
        BadDump{"a refusal with another status",
                [](std::string dump) {
                    return replaced(dump, "set 10/4F02 BX=0104 AX=014F", "set 10/4F02 BX=0104 AX=024F");
                },
                "set 10/4F02 BX=0104", "mode 104h answers 024Fh"},
        BadDump{"a sweep a mode short",
                [](std::string dump) {
                    const size_t at = dump.find("set 10/00 AL=FF");
                    return dump.erase(at, dump.find('\n', at) + 1 - at);
                },
                "run start B", "255 of its 256 sets"},
        BadDump{"the table in the probe's own segment",
                [](std::string dump) { return replaced(dump, "DS=03F9", "DS=CS"); }, "reg 21/6300",
                "the probe's own segment"},
        BadDump{"a typed tail without its CR",
                [](std::string dump) { return replaced(dump, "tail 02 20 54 0D", "tail 02 20 54"); }, "tail",
                "its count, that many characters and a CR"},
        BadDump{"a tail byte past FFh",
                [](std::string dump) { return replaced(dump, "tail 02 20 54 0D", "tail 02 20 100 0D"); }, "tail",
                "the tail byte \"100\" is no hexadecimal byte"},
        BadDump{"a table byte past FFh",
                [](std::string dump) { return replaced(dump, "CF=0\ntable ", "CF=0\ntable 100 "); }, "table",
                "the table byte \"100\" is no hexadecimal byte"},
        BadDump{"a run line with a word too many",
                [](std::string dump) { return replaced(dump, "run start B", "run start B again"); },
                "run start B", "a run is \"run STATE COMMAND\""},
        BadDump{"a command run again, and again",
                [](std::string dump) { return dump + "run  start T\nrun   start T\n"; }, "run  start T",
                "a second run of T in the state start"},
        BadDump{"a record twice in one run",
                [](std::string dump) { return replaced(dump, "tail 02 20 54 0D", "tail 02 20 54 0D\ntail  02 20 54 0D"); },
                "tail  02", "a second \"tail \" in the run of line"},
        BadDump{"a record missing",
                [](std::string dump) {
                    const size_t at = dump.find("reg 21/3000");
                    return dump.erase(at, dump.find('\n', at) + 1 - at);
                },
                "run start F", "the run has no \"reg 21/3000\""},
        BadDump{"a record without a field it needs",
                [](std::string dump) { return replaced(dump, "reg 21/3000 AX=0005", "reg 21/3000 CX=0005"); },
                "reg 21/3000", "\"reg 21/3000\" has no field AX"},
        BadDump{"an empty dump", [](std::string) { return std::string("\n\n"); }, "", "the dump holds no run"},
        BadDump{"a record before any run", [](std::string dump) { return "bios 49=03\n" + dump; }, "bios",
                "before the first"},
        BadDump{"rows that differ with bit 7",
                [](std::string dump) {
                    const size_t at = dump.find("set 10/00 AL=92 ");
                    const size_t rows = dump.find(" 84=", at);
                    return dump.replace(rows, 6, " 84=00");
                },
                "set 10/00 AL=92", "mode 12h leaves the rows 29 and, with bit 7, 0; the model keeps one per mode"},
        BadDump{"columns that differ with bit 7",
                [](std::string dump) {
                    const size_t at = dump.find("set 10/00 AL=92 ");
                    const size_t columns = dump.find(" 0F.AX=", at);
                    return dump.replace(columns, 9, " 0F.AX=28");
                },
                "set 10/00 AL=92", "mode 12h leaves the columns 80 and, with bit 7, 40"},
        BadDump{"an AL that differs with bit 7",
                [](std::string dump) { return replaced(dump, "set 10/00 AL=92 AX=0092", "set 10/00 AL=92 AX=0020"); },
                "set 10/00 AL=92", "mode 92h leaves AL 20h, and without bit 7 12h"},
        BadDump{"no code page set",
                [](std::string dump) {
                    for (size_t at; (at = dump.find("reg 21/6602 ")) != std::string::npos;)
                        dump.erase(at, dump.find('\n', at) + 1 - at);
                    return dump;
                },
                "run start P", "the run sets no code page"},
        BadDump{"a number of nine digits",
                [](std::string dump) { return replaced(dump, "reg 21/3000 AX=0005", "reg 21/3000 AX=000000005"); },
                "reg 21/3000", "AX"},
        BadDump{"a sweep out of order",
                [](std::string dump) { return replaced(dump, "set 10/00 AL=10", "set 10/00 AL=11"); },
                "set 10/00 AL=11",
                "AL=11 where the sweep is at 10h"},
        BadDump{"a refused VESA mode that changes the mode byte",
                [](std::string dump) {
                    const size_t at = dump.find("set 10/4F02 BX=0104 AX=014F ");
                    const size_t mode_byte = dump.find(" 49=", at);
                    return dump.replace(mode_byte, 6, " 49=12");
                },
                "set 10/4F02 BX=0104 AX=014F",
                "mode 104h is refused, yet the mode byte or the rows changed; the model lets a refusal change nothing "
                "but from mode 07h"},
        BadDump{"a set of another service in a sweep",
                [](std::string dump) { return replaced(dump, "set 10/00 AL=10", "set 10/11 AL=10"); },
                "set 10/11 AL=10", "a set of 10/11 in a sweep of 10/00"}),
    [](const testing::TestParamInfo<BadDump>& info) { return test_name(info.param.name); });

// A table the simulated PC cannot hold (here over the BIOS data area) is
// refused with the machine file's reason.
TEST(MeasuredMachine, RefusesATableOutsideDosMemory)
{
    const std::string dump = replaced(dump_of(named("dosbox-x-dosv")), "DS=03F9", "DS=0040");
    try {
        sim::machine_from_dump(sim::parse_dump(dump));
        ADD_FAILURE() << "accepted";
    } catch (const sim::MeasurementError& error) {
        EXPECT_NE(std::string(error.what()).find("the measured machine cannot be simulated: field `lead_table_segment`"),
                  std::string::npos)
            << error.what();
        EXPECT_EQ(error.line(), 0u) << "the fault is the machine's, no line's";
    }
}

// A dump's table (cut short, or run on past the table) that the simulated
// PC cannot hold is refused with the machine file's reason, on each side
// of each bound.
TEST(MeasuredMachine, RefusesATableOfAWrongLength)
{
    for (const size_t length : {sim::LEAD_TABLE_MIN_BYTES - 1, sim::LEAD_TABLE_MIN_BYTES, sim::LEAD_TABLE_MAX_BYTES,
                                sim::LEAD_TABLE_MAX_BYTES + 1}) {
        sim::Machine machine = named("dosbox-x-dosv");
        machine.lead_table.resize(length, 0);
        const bool fits = length >= sim::LEAD_TABLE_MIN_BYTES && length <= sim::LEAD_TABLE_MAX_BYTES;
        try {
            EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump_of(machine))).lead_table, machine.lead_table);
            EXPECT_TRUE(fits) << length << " bytes accepted";
        } catch (const sim::MeasurementError& error) {
            EXPECT_FALSE(fits) << error.what();
            EXPECT_NE(std::string(error.what())
                          .find("the measured machine cannot be simulated: field `lead_table`: " +
                                std::to_string(length) + " bytes; the table needs from 10 to 256"),
                      std::string::npos)
                << error.what();
        }
    }
}

// A refused mode that first sets mode 03h from mode 07h is measured as
// one whatever mode it asks for: 83h, mode 03h with the screen kept, too.
TEST(MeasuredMachine, MonochromeResetsOfEveryMode)
{
    for (const uint8_t mode : {uint8_t(0x78), uint8_t(0x83)}) {
        sim::Machine machine = named("dosbox");
        machine.bios_modes.erase(mode);
        machine.bios_mono_resets = {mode};
        const sim::Machine measured = sim::machine_from_dump(sim::parse_dump(dump_of(machine)));
        EXPECT_EQ(measured.bios_mono_resets, machine.bios_mono_resets) << int(mode);
        EXPECT_EQ(measured.bios_modes, machine.bios_modes) << int(mode);
    }
}

// A number of eight digits is read (nine are refused, RefusedDump).
TEST(MeasuredMachine, ReadsEightDigits)
{
    const std::string dump = replaced(dump_of(named("dosbox-x-dosv")), "DS=03F9", "DS=000003F9");
    EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump)).lead_table_segment, 0x03F9);
}

// A tail byte of FFh is read as any other.
TEST(MeasuredMachine, ReadsTailBytesUpToFF)
{
    const std::string dump = replaced(dump_of(named("dosbox-x-dosv")), "tail 02 20 54 0D", "tail 02 20 FF 0D");
    EXPECT_FALSE(sim::machine_from_dump(sim::parse_dump(dump)).trailing_blanks_in_tail);
}

// DOSes print their hexadecimal digits in either case.
TEST(MeasuredMachine, ReadsLowerCaseDigits)
{
    for (const auto& [typed, segment] : {std::pair{"03f9", 0x03F9}, std::pair{"0a00", 0x0A00}}) {
        const std::string dump = replaced(dump_of(named("dosbox-x-dosv")), "DS=03F9", std::string("DS=") + typed);
        EXPECT_EQ(sim::machine_from_dump(sim::parse_dump(dump)).lead_table_segment, segment) << typed;
    }
}

// A mode that needs a lead byte is one of 00h-7Fh; its bit-7 twin,
// refused with it, is no mode of its own.
TEST(MeasuredMachine, LeadTableModesWithoutBit7)
{
    sim::Machine machine = named("dosbox-x-dosv");
    machine.bios_modes.insert({0x00, 0x80});
    machine.lead_table_modes.insert(0x00);
    const sim::Machine measured = sim::machine_from_dump(sim::parse_dump(dump_of(machine)));
    EXPECT_EQ(measured.lead_table_modes, machine.lead_table_modes);
}

TEST(MeasuredMachine, KeepsTheDateWhileNothingElseChanges)
{
    const sim::Machine machine = named("dosbox");
    const sim::Dump dump = sim::parse_dump(dump_of(machine));
    const sim::MachineSource source{.emulator = "DOSBox", .version = "0.74-3", .configuration = "cycles=max",
                                    .probe = "PROBE.COM, 1 bytes, SHA-256 00", .date = ""};
    const sim::MachineFile first = sim::measured_machine_file(dump, source, "DOSBox", std::nullopt, "2026-12-01");
    ASSERT_TRUE(first.measured.has_value());
    EXPECT_EQ(first.measured->date, "2026-12-01");

    // Measured again later: the same bytes.
    const sim::MachineFile again = sim::measured_machine_file(dump, source, "DOSBox", first, "2026-12-20");
    EXPECT_EQ(sim::format_machine_file(again), sim::format_machine_file(first));

    // Another version of the emulator, or another machine, is a new measurement.
    sim::MachineSource newer = source;
    newer.version = "0.74-4";
    EXPECT_EQ(sim::measured_machine_file(dump, newer, "DOSBox", first, "2026-12-20").measured->date, "2026-12-20");
    sim::Machine other = machine;
    other.rows_minus_one = 23;
    const sim::Dump other_dump = sim::parse_dump(dump_of(other));
    EXPECT_EQ(sim::measured_machine_file(other_dump, source, "DOSBox", first, "2026-12-20").measured->date,
              "2026-12-20");
}

TEST(MeasuredMachine, ProbeIsNamedBySizeAndHash)
{
    const auto folder = scratch_directory("probe");
    write_file(folder / "PROBE.COM", "abc");
    // SHA-256 of "abc", FIPS 180-2's example.
    EXPECT_EQ(sim::probe_identity((folder / "PROBE.COM").string()),
              "PROBE.COM, 3 bytes, SHA-256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_THROW(sim::probe_identity((folder / "missing.com").string()), sim::MeasurementError);
    // No more than a segment: 64 KB is read, a byte more refused.
    write_file(folder / "SEGMENT.COM", std::string(0x10000, '\x90'));
    EXPECT_NE(sim::probe_identity((folder / "SEGMENT.COM").string()).find(", 65536 bytes, "), std::string::npos);
    write_file(folder / "LARGER.COM", std::string(0x10001, '\x90'));
    EXPECT_THROW(sim::probe_identity((folder / "LARGER.COM").string()), sim::MeasurementError);
}

// machine-writer's command line, run as the DOS suites run it.
struct WriterRun {
    int status;
    std::string output; // standard output and error
};

WriterRun machine_writer(const std::string& arguments, const std::string& redirections = "2>&1")
{
    const std::string command = std::string(MACHINE_WRITER) + " " + arguments + " " + redirections;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(MachineWriter, WritesChecksAndRefuses)
{
    const auto folder = scratch_directory("machine_writer_cli");
    write_file(folder / "PROBE.COM", "abc");
    write_file(folder / "dosbox.dump", dump_of(named("dosbox")));
    const std::string machine = (folder / "machine.json").string();
    const std::string options = "--dump " + (folder / "dosbox.dump").string() + " --machine " + machine +
                                " --emulator DOSBox --emulator-version 0.74-3 --configuration cycles=max --probe " +
                                (folder / "PROBE.COM").string();

    const auto utc_date = [] {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
        return std::string(text);
    };
    const std::string day_before = utc_date();
    WriterRun run = machine_writer(options + " --description 'as measured'");
    const std::string day_after = utc_date();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("written"), std::string::npos) << run.output;
    const std::string written = read_file(machine);
    EXPECT_EQ(sim::parse_machine_file(written).description, "as measured");
    // A new file is dated the day it was measured, in UTC.
    ASSERT_TRUE(sim::parse_machine_file(written).measured.has_value());
    const std::string dated = sim::parse_machine_file(written).measured->date;
    EXPECT_TRUE(dated == day_before || dated == day_after) << dated;

    run = machine_writer(options + " --check");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("is what the dump measured"), std::string::npos) << run.output;
    run = machine_writer(options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("unchanged"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(machine), written);

    // A machine file one field away from the dump: --check fails and writes nothing.
    sim::MachineFile changed = sim::parse_machine_file(written);
    changed.machine.rows_minus_one = uint8_t(changed.machine.rows_minus_one + 1);
    const std::string changed_text = sim::format_machine_file(changed);
    write_file(machine, changed_text);
    run = machine_writer(options + " --check");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("differs from what the dump measured"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(machine), changed_text);
    // without --check it is written again, as measured
    run = machine_writer(options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_file(machine), written);

    // --format keeps a file in the writer's form, and puts one back in it
    run = machine_writer("--format " + machine);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(machine + ": unchanged"), std::string::npos) << run.output;
    write_file(machine, written + "\n");
    run = machine_writer("--format " + machine);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(machine + ": rewritten"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(machine), written);

    // A dump past 64 MiB is refused before it is read as one; one of 64 MiB
    // (here zeros, sparse on disk) is read and refused by what it holds.
    const auto with_dump = [&](const std::filesystem::path& dump) {
        return options.substr(0, options.find("--dump")) + "--dump " + dump.string() +
               options.substr(options.find(" --machine"));
    };
    write_file(folder / "64MiB.dump", "");
    std::filesystem::resize_file(folder / "64MiB.dump", 64 << 20);
    write_file(folder / "past64MiB.dump", "");
    std::filesystem::resize_file(folder / "past64MiB.dump", (64 << 20) + 1);
    write_file(folder / "outside.dump", replaced(dump_of(named("dosbox-x-dosv")), "DS=03F9", "DS=0040"));

    // wrong command lines: each refused with exit 2, a message and the usage;
    // a dump's fault is told of the dump, not of the machine file
    const struct {
        std::string arguments;
        std::string message;
    } wrong[] = {
        {options + " --probe " + (folder / "PROBE.COM").string(), "--probe is given twice"},
        {options.substr(0, options.find(" --probe")), "--probe is missing"},
        {options + " --colour red", "unknown argument --colour"},
        {options + " --description", "--description needs a value"},
        {"--format", "--format needs a FILE"},
        {"--format " + (folder / "absent.json").string(), "absent.json"},
        {options.substr(0, options.find("--dump")) + "--dump " + (folder / "absent.dump").string() +
             options.substr(options.find(" --machine")),
         "absent.dump: No such file"},
        {with_dump(folder / "past64MiB.dump"), "past64MiB.dump: larger than 67108864 bytes"},
        {with_dump(folder / "64MiB.dump"), "64MiB.dump: line 1: a record before the first \"run\" line"},
        {with_dump(folder / "outside.dump"), machine + ": the measured machine cannot be simulated"},
    };
    for (const auto& [arguments, message] : wrong) {
        run = machine_writer(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("machine-writer: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << arguments << "\n" << run.output;
    }
    EXPECT_EQ(read_file(machine), written);

    // standard output that takes nothing: exit 1
    EXPECT_EQ(WEXITSTATUS(std::system((std::string(MACHINE_WRITER) + " --help > /dev/full 2>/dev/null").c_str())), 1);
    EXPECT_EQ(WEXITSTATUS(std::system((std::string(MACHINE_WRITER) + " --format " + machine + " > /dev/full 2>/dev/null").c_str())),
              1);
}

// --help alone shows the usage, to the exit statuses, and exits 0; with
// anything else it is an argument like another.
TEST(MachineWriter, HelpShowsTheUsage)
{
    WriterRun run = machine_writer("--help");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("Usage: machine-writer ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Exit status: 0 done, 1 FILE differs (--check), 2 a wrong option"), std::string::npos)
        << run.output;
    run = machine_writer("--help --check");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("machine-writer: unknown argument --help"), std::string::npos) << run.output;
}

// A standard output that takes nothing is named with the reason the
// system gave, as for any file the writer cannot write.
TEST(MachineWriter, NamesWhyStandardOutputTookNothing)
{
    const auto folder = scratch_directory("machine_writer_full");
    const std::string machine = (folder / "machine.json").string();
    write_file(machine, sim::format_machine_file(sim::MachineFile{}));
    for (const std::string& arguments : {std::string("--help"), "--format " + machine}) {
        // standard error to the pipe, standard output to the full device
        const WriterRun run = machine_writer(arguments, "2>&1 >/dev/full");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.output.find("machine-writer: writing standard output: " + std::string(std::strerror(ENOSPC))),
                  std::string::npos)
            << arguments << "\n"
            << run.output;
    }
}

} // namespace
