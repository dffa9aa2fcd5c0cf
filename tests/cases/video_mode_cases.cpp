// Real (BIOS and VESA) video modes and the virtual mode behind them.
#include "tests/support/expected_text.h"
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

using namespace expected;
using host::Program;
using sim::SimulatedPc;

namespace {

// What the video state must be after the run, and which mode services ran.
struct VideoEffect {
    std::vector<std::string> mode_calls; // set_mode, vbe_set_mode and write_mode_byte calls, in order
    uint8_t mode_byte;                   // 0040h:0049h afterwards
    uint8_t display_mode;                // what the display really runs in
    std::optional<uint16_t> vesa_mode;
    bool no_clear = false;               // bit 7 of 0040h:0087h, which AH=0Fh adds to the mode byte
};

std::vector<std::string> mode_changing_calls(const SimulatedPc& pc)
{
    std::vector<std::string> found;
    for (const sim::PlatformCall& call : pc.calls) {
        for (const char* name : {"set_mode", "vbe_set_mode", "write_mode_byte"}) {
            if (call.text.rfind(name, 0) == 0)
                found.push_back(call.text);
        }
    }
    return found;
}

RunCase video(std::string name, std::string tail, MachineChange machine, std::string console, uint8_t exit_code,
              VideoEffect want)
{
    auto check = [want](const SimulatedPc& pc) {
        EXPECT_EQ(mode_changing_calls(pc), want.mode_calls);
        EXPECT_EQ(int(pc.machine.mode), int(want.mode_byte));
        EXPECT_EQ(int(pc.machine.display_mode), int(want.display_mode));
        EXPECT_EQ(pc.machine.vesa_mode, want.vesa_mode);
        EXPECT_EQ(pc.machine.no_clear, want.no_clear);
        // Only the switches touch DOS's code page and table.
        EXPECT_TRUE(calls_named(pc, "set_global_code_page").empty());
        EXPECT_TRUE(calls_named(pc, "write_table_word").empty());
    };
    return RunCase{"mode " + name, Program::tazu, tail, machine, console, exit_code, check};
}

const MachineChange accepts_vesa_010{.vesa_modes_added = {0x010}};
const MachineChange accepts_0c_and_1a{.bios_modes_added = {0x0C, 0x1A}};

// A machine in `mode` whose BIOS sets mode 03h from mode 07h before it
// refuses VESA mode 108h (which the default machine lacks).
MachineChange mono_resets_108_in(uint8_t mode, bool no_clear)
{
    return {.set = {{&Machine::no_clear, no_clear}, {&Machine::vesa_mono_resets, {0x108}}}, .mode = mode};
}
// A BIOS that takes mode 13h with bit 7, the "keep the screen" flag.
const MachineChange accepts_93{.bios_modes_added = {0x93}};

// A batch file's TAZU 99 > NUL leaves the blank in front of the
// redirection at the end of the line. The default DOS/V PC's COMMAND.COM
// passes it on (" 99 "), DOSBox's drops it (" 99"); the program must end
// alike on both. Kobu's table names these rows with the same endings.
const char* const blanks_kept = ", blanks kept";
const char* const blanks_dropped = ", blanks dropped";
const MachineChange drops_trailing_blanks{.set = {{&Machine::trailing_blanks_in_tail, false}}};

} // namespace

const std::vector<RunCase>& video_mode_cases()
{
    // Built here, not at namespace scope: the texts it joins live in another
    // file, whose strings need not be initialised before this file's.
    const std::string refused = banner + cannot_set_mode + mode_line_ja(0x03);
    static const std::vector<RunCase> cases = [&refused] {
        std::vector<RunCase> rows = {
            // One digit, two digits, three digits; then the end or a blank.
            video("3", " 3", {}, banner + mode_line_ja(0x03), 0, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("12", " 12", {}, banner + mode_line_ja(0x12), 0, {{"set_mode(12)"}, 0x12, 0x12, {}}),
            video("12 ended by a line feed", " 12\n7", {}, banner + mode_line_ja(0x12), 0, {{"set_mode(12)"}, 0x12, 0x12, {}}),
            video("101", " 101", {}, banner + mode_line_ja(0x03), 0, {{"vbe_set_mode(101) -> 004F"}, 0x03, 0x03, 0x101}),
            video("101 then a blank", " 101 ", {}, banner + mode_line_ja(0x03), 0, {{"vbe_set_mode(101) -> 004F"}, 0x03, 0x03, 0x101}),
            video("101 then a letter", " 101X", {}, banner + illegal_parameter, 4, {{"vbe_set_mode(101) -> 004F"}, 0x03, 0x03, 0x101}),
            video("four digits", " 1012", {}, banner + illegal_parameter, 4, {{"vbe_set_mode(101) -> 004F"}, 0x03, 0x03, 0x101}),
            video("3 then a letter", " 3X", {}, banner + illegal_parameter, 4, {{}, 0x03, 0x03, {}}),
            video("12 then a letter", " 12G", {}, banner + illegal_parameter, 4, {{}, 0x03, 0x03, {}}),
            video("slash behind a digit", " 12/", {}, banner + illegal_parameter, 4, {{}, 0x03, 0x03, {}}),
            video("minus behind a digit", " 1-3", {}, banner + illegal_parameter, 4, {{}, 0x03, 0x03, {}}),

            // The number of digits chooses the service, not the value.
            video("10 is BIOS mode 10h", " 10", {}, banner + mode_line_ja(0x10), 0, {{"set_mode(10)"}, 0x10, 0x10, {}}),
            video("010 is VESA mode 010h", " 010", accepts_vesa_010, banner + mode_line_ja(0x03), 0, {{"vbe_set_mode(010) -> 004F"}, 0x03, 0x03, 0x010}),
            video("0C is BIOS mode 0Ch", " 0C", accepts_0c_and_1a, banner + mode_line_ja(0x0C), 0, {{"set_mode(0C)"}, 0x0C, 0x0C, {}}),
            video("lower-case digits", " 1a", accepts_0c_and_1a, banner + mode_line_ja(0x1A), 0, {{"set_mode(1A)"}, 0x1A, 0x1A, {}}),
            video("lower-case VESA digits", " 10f", {.vesa_modes_added = {0x10F}}, banner + mode_line_ja(0x03), 0, {{"vbe_set_mode(10F) -> 004F"}, 0x03, 0x03, 0x10F}),
            video("VESA mode reported by the BIOS", " 101", {.set = {{&Machine::vesa_mode_bytes, {{0x101, 0x69}}}}}, banner + mode_line_ja(0x69), 0, {{"vbe_set_mode(101) -> 004F"}, 0x69, 0x03, 0x101}),
            video("in the US environment the line is English", " 13", us_pc, banner + mode_line_en(0x13), 0, {{"set_mode(13)"}, 0x13, 0x13, {}}),

            // A BIOS mode the adapter refuses.
            video("refused BIOS mode", " 8", {}, refused, 3, {{"set_mode(08)"}, 0x03, 0x03, {}}),
            video("refused BIOS mode 0C", " 0c", {}, refused, 3, {{"set_mode(0C)"}, 0x03, 0x03, {}}),
            video("refused BIOS mode then blanks", " 8   ", {}, refused, 3, {{"set_mode(08)"}, 0x03, 0x03, {}}),
            video("refused BIOS mode then a virtual mode", " 8 07", {}, refused + set_virtual + mode_line_ja(0x07), 0, {{"set_mode(08)", "write_mode_byte(07)"}, 0x07, 0x03, {}}),

            // A VESA mode the adapter refuses: no banner, and nothing behind it is read.
            video("refused VESA mode", " FFF", {}, cannot_set_mode + mode_line_ja(0x03), 3, {{"vbe_set_mode(FFF) -> 014F"}, 0x03, 0x03, {}}),
            video("refused VESA mode then a virtual mode", " 108 07", {}, cannot_set_mode + mode_line_ja(0x03), 3, {{"vbe_set_mode(108) -> 014F"}, 0x03, 0x03, {}}),
            video("refused VESA mode then a letter", " 108X", {}, cannot_set_mode + mode_line_ja(0x03), 3, {{"vbe_set_mode(108) -> 014F"}, 0x03, 0x03, {}}),
            // A BIOS that switches a monochrome mode byte (07h) to colour mode
            // 03h before it refuses some VESA modes; from other modes, or for
            // modes it does not list, the refusal changes nothing.
            video("refused VESA mode that first sets mode 03h", " 108", mono_resets_108_in(0x07, true),
                  cannot_set_mode + mode_line_ja(0x03), 3, {{"vbe_set_mode(108) -> 014F"}, 0x03, 0x03, {}}),
            video("refused VESA mode that sets mode 03h only from 07h", " 108", mono_resets_108_in(0x12, false),
                  cannot_set_mode + mode_line_ja(0x12), 3, {{"vbe_set_mode(108) -> 014F"}, 0x12, 0x12, {}}),
            video("refused VESA mode the BIOS does not list for the switch", " 109", mono_resets_108_in(0x07, false),
                  cannot_set_mode + mode_line_ja(0x07), 3, {{"vbe_set_mode(109) -> 014F"}, 0x07, 0x07, {}}),

            // The virtual mode.
            video("12 07", " 12 07", {}, banner + mode_line_ja(0x12) + set_virtual + mode_line_ja(0x07), 0, {{"set_mode(12)", "write_mode_byte(07)"}, 0x07, 0x12, {}}),
            video("12 7", " 12 7", {}, banner + mode_line_ja(0x12) + set_virtual + mode_line_ja(0x07), 0, {{"set_mode(12)", "write_mode_byte(07)"}, 0x07, 0x12, {}}),
            video("3 701 reads two digits", " 3 701", {}, banner + mode_line_ja(0x03) + set_virtual + mode_line_ja(0x70), 0, {{"set_mode(03)", "write_mode_byte(70)"}, 0x70, 0x03, {}}),
            video("3 7 9 reads one digit", " 3 7 9", {}, banner + mode_line_ja(0x03) + set_virtual + mode_line_ja(0x07), 0, {{"set_mode(03)", "write_mode_byte(07)"}, 0x07, 0x03, {}}),
            video("3 7X", " 3 7X", {}, banner + mode_line_ja(0x03), 4, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("3 X", " 3 X", {}, banner + mode_line_ja(0x03), 4, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("3 then a slash", " 3 /", {}, banner + mode_line_ja(0x03), 4, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("several blanks before the virtual mode", " 13    ff", {}, banner + mode_line_ja(0x13) + set_virtual + mode_line_ja(0xFF), 0, {{"set_mode(13)", "write_mode_byte(FF)"}, 0xFF, 0x13, {}}),
            video("virtual mode ended by a line feed", " 12 7\n", {}, banner + mode_line_ja(0x12) + set_virtual + mode_line_ja(0x07), 0, {{"set_mode(12)", "write_mode_byte(07)"}, 0x07, 0x12, {}}),
            video("VESA mode then a virtual mode", " 101 70", {}, banner + mode_line_ja(0x03) + set_virtual + mode_line_ja(0x70), 0, {{"vbe_set_mode(101) -> 004F", "write_mode_byte(70)"}, 0x70, 0x03, 0x101}),
            video("virtual mode in the US environment", " 12 07", us_pc, banner + mode_line_en(0x12) + set_virtual + mode_line_en(0x07), 0, {{"set_mode(12)", "write_mode_byte(07)"}, 0x07, 0x12, {}}),

            // Bit 7 of a BIOS mode keeps the screen: the mode byte gets 13h, the
            // flag goes to 0040h:0087h, and AH=0Fh reports the two together.
            video("93 is 13h without a screen clear", " 93", accepts_93, banner + mode_line_ja(0x93), 0, {{"set_mode(93)"}, 0x13, 0x13, {}, true}),
            video("93 07 reports the flag over the virtual mode", " 93 07", accepts_93, banner + mode_line_ja(0x93) + set_virtual + mode_line_ja(0x87), 0, {{"set_mode(93)", "write_mode_byte(07)"}, 0x07, 0x13, {}, true}),
            video("a mode without bit 7 clears the flag", " 3", {.set = {{&Machine::no_clear, true}}, .mode = 0x13}, banner + mode_line_ja(0x03), 0, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("93 refused where the BIOS does not list it", " 93", {}, refused, 3, {{"set_mode(93)"}, 0x03, 0x03, {}}),
            video("VESA mode reported with bit 7", " 093", {.set = {{&Machine::vesa_mode_bytes, {{0x093, 0x93}}}}, .vesa_modes_added = {0x093}}, banner + mode_line_ja(0x93), 0, {{"vbe_set_mode(093) -> 004F"}, 0x13, 0x03, 0x093, true}),
            // From 100h up the value is the mode byte's, bit 7 included, so a
            // virtual mode written behind it replaces all of it.
            video("VESA mode from 100h reported with bit 7", " 150 0D", {.set = {{&Machine::vesa_mode_bytes, {{0x150, 0xB8}}}}, .vesa_modes_added = {0x150}}, banner + mode_line_ja(0xB8) + set_virtual + mode_line_ja(0x0D), 0, {{"vbe_set_mode(150) -> 004F", "write_mode_byte(0D)"}, 0x0D, 0x03, 0x150, false}),
        };

        // Blanks alone behind the real mode are no virtual mode: its own code
        // stands, a refusal's 3 as well as a success's 0, whether the blanks
        // reach the program or not. A virtual mode or an illegal character
        // behind the blank still decides the code.
        const RunCase redirected[] = {
            video("99 then a blank", " 99 ", {}, refused, 3, {{"set_mode(99)"}, 0x03, 0x03, {}}),
            video("99 then two blanks", " 99  ", {}, refused, 3, {{"set_mode(99)"}, 0x03, 0x03, {}}),
            video("FFF then a blank", " FFF ", {}, cannot_set_mode + mode_line_ja(0x03), 3, {{"vbe_set_mode(FFF) -> 014F"}, 0x03, 0x03, {}}),
            video("3 then a blank", " 3 ", {}, banner + mode_line_ja(0x03), 0, {{"set_mode(03)"}, 0x03, 0x03, {}}),
            video("12 then a blank", " 12 ", {}, banner + mode_line_ja(0x12), 0, {{"set_mode(12)"}, 0x12, 0x12, {}}),
            video("99 70", " 99 70", {}, refused + set_virtual + mode_line_ja(0x70), 0, {{"set_mode(99)", "write_mode_byte(70)"}, 0x70, 0x03, {}}),
            video("99 X", " 99 X", {}, refused, 4, {{"set_mode(99)"}, 0x03, 0x03, {}}),
        };
        for (const RunCase& row : redirected) {
            for (const bool kept : {true, false}) {
                RunCase on_machine = row;
                on_machine.name += kept ? blanks_kept : blanks_dropped;
                if (!kept)
                    on_machine.machine = drops_trailing_blanks;
                rows.push_back(std::move(on_machine));
            }
        }
        return rows;
    }();
    return cases;
}
