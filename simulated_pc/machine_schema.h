// The machine's fields, once: the name a machine file gives each field of
// sim::Machine, its type and range, and what it means.
//
// The file's reader and writer (machine_file.cpp) are made from this
// table, and so are the table of docs/pcsim.md, the fuzz input's machine
// block and the machine-file fuzzer's dictionary (tests/fuzz), and the
// differential batch's random machines; tests/machine_schema_test.cpp
// tries each of them on every row. A new field of Machine is a new row here.
#pragma once

#include "simulated_pc/host_only.h"
#include "simulated_pc/simulated_pc.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sim {

// The lead-byte table is one field of the file and two of the machine:
// its kind and, for a table that is present, its bytes.
struct LeadTableMember {
    // The struct has no data, so two of them compare equal whatever the machines hold: equality
    // here says that both rows are the lead-byte table's, not that the tables match. same_field()
    // looks at the kind and the bytes for that. The operator is still needed for MachineMember to
    // be comparable, as std::variant offers == only when every alternative has it; pointers to
    // members have it built in.
    bool operator==(const LeadTableMember&) const = default;
};

// Where a field lives in Machine; the member's type is the field's type.
using MachineMember = std::variant<bool Machine::*, uint8_t Machine::*, uint16_t Machine::*,
                                   std::optional<uint8_t> Machine::*, std::optional<uint16_t> Machine::*,
                                   std::set<uint8_t> Machine::*, std::set<uint16_t> Machine::*,
                                   std::vector<std::pair<uint16_t, uint8_t>> Machine::*,
                                   std::map<uint8_t, uint8_t> Machine::*, std::map<uint16_t, uint8_t> Machine::*,
                                   LeadTableMember>;

// One row of the table, filled by position in MACHINE_FIELDS: name, member, maximum, pair,
// meaning. A new member put in the middle shifts the values of every row behind it, so the rows
// have to change with it. The string_views own nothing; they point at string literals, which last
// for the whole run, and a row built from a temporary string would be left dangling. A row whose
// values are not pairs leaves `pair` empty. For a bool the maximum is 1, though
// field_value_words() writes "true or false" without reading it.
struct MachineField {
    // As the file names it; "dos.major" is `major` in the file's object `dos`.
    std::string_view name;
    // The active alternative does two jobs: it says where the value lives, read as
    // `machine.*member`, and by its type how the value is compared and described. No type occurs
    // twice in the variant, so the type alone tells the cases apart. `maximum` has to fit the
    // number type chosen here, at most 0xFF for uint8_t and 0xFFFF for uint16_t, and may be
    // tighter, as the 25 of `current_drive` is. Code that visits this member has to treat
    // LeadTableMember apart, since it points at nothing in Machine.
    MachineMember member;
    // The largest number the field holds (a list's elements, a pair's
    // first number; a pair's second is a byte).
    uint32_t maximum;
    // A pair's two numbers, as the messages and the docs name them.
    std::string_view pair;
    // What the field means, for the docs' table.
    std::string_view meaning;
};

// In the order in which a machine file lists them.
inline constexpr std::array MACHINE_FIELDS{
    MachineField{"dos.type_probe_answered", &Machine::type_probe_answered, 1, "",
                 "INT 21h AX=4412h clears the carry"},
    MachineField{"dos.major", &Machine::dos_major, 0xFF, "", "AL of INT 21h AX=3000h"},
    MachineField{"dos.minor", &Machine::dos_minor, 0xFF, "", "AH of INT 21h AX=3000h"},
    MachineField{"dos.oem", &Machine::dos_oem, 0xFF, "", "BH of INT 21h AX=3000h, the OEM number (BL and CX are 0)"},
    MachineField{"dos.print_string_keeps_al", &Machine::print_string_keeps_al, 1, "",
                 "INT 21h AH=09h leaves AL as it was; otherwise AL comes back as 24h"},
    MachineField{"nlsfunc", &Machine::nlsfunc, 0xFF, "", "AL of INT 2Fh AX=1400h; 255 means NLSFUNC is installed"},
    MachineField{"code_page", &Machine::code_page, 0xFFFF, "", "the active global code page"},
    MachineField{"code_page_settable", &Machine::code_page_settable, 1, "", "whether INT 21h AX=6602h takes effect"},
    MachineField{"code_page_refusal", &Machine::code_page_refusal, 0xFFFF, "",
                 "what AX=6602h answers when it does not take effect: the carry set and this error code in AX "
                 "(default 2); null, the carry clear and AX as it was"},
    MachineField{"trailing_blanks_in_tail", &Machine::trailing_blanks_in_tail, 1, "",
                 "whether COMMAND.COM passes the blanks at the end of a typed line (its redirections taken out) "
                 "on to the program's command tail; DOSBox and DOSBox-X drop them"},
    MachineField{"batch_words_split_at_delimiters", &Machine::batch_words_split_at_delimiters, 1, "",
                 "whether COMMAND.COM splits a batch file's parameters and a FOR set at \",\", \";\" and \"=\" as "
                 "at blanks, as MS-DOS does; DOSBox and DOSBox-X split them at blanks only"},
    MachineField{"for_set_split_at_commas", &Machine::for_set_split_at_commas, 1, "",
                 "whether a FOR set is split at commas where `batch_words_split_at_delimiters` is false, as DOSBox-X "
                 "splits it (its parameters it splits at blanks only)"},
    MachineField{"for_output_opened_per_command", &Machine::for_output_opened_per_command, 1, "",
                 "whether each command a FOR runs opens the FOR line's output file anew, as MS-DOS's COMMAND.COM "
                 "does (`> F` keeps only the last command's output); there, once an IF has run its command, the FOR's "
                 "later commands write to the console. DOSBox-X opens the file once for the whole FOR"},
    MachineField{"echo_state_with_full_stop", &Machine::echo_state_with_full_stop, 1, "",
                 "whether ECHO alone answers \"ECHO is on.\" or \"ECHO is off.\" with a full stop, as both "
                 "DOSBoxes do, rather than MS-DOS's \"ECHO is on\""},
    MachineField{"for_do_behind_parenthesis", &Machine::for_do_behind_parenthesis, 1, "",
                 "whether FOR takes DO right behind its set's \")\" (`IN (a b)DO`), as DOSBox-X does; MS-DOS's "
                 "COMMAND.COM wants a delimiter between them and answers \"Syntax error\""},
    MachineField{"batch_line_cut_at_buffer", &Machine::batch_line_cut_at_buffer, 1, "",
                 "whether COMMAND.COM keeps only the first 127 characters of a batch line, redirections included, "
                 "as MS-DOS's line buffer does; DOSBox and DOSBox-X read the whole line, take its redirections "
                 "out and cut only the tail"},
    MachineField{"output_after_failed_input", &Machine::output_after_failed_input, 1, "",
                 "whether a line whose input file cannot be opened still sends its output to the file it names "
                 "(`< NOFILE > OUT` makes OUT), as DOSBox 0.74 does; DOSBox-X leaves the output on the console"},
    MachineField{"shell_has_for", &Machine::shell_has_for, 1, "",
                 "whether COMMAND.COM has FOR; DOSBox 0.74's shell has none (\"Illegal command: FOR.\")"},
    MachineField{"unknown_command_named", &Machine::unknown_command_named, 1, "",
                 "whether a name that is no internal command and no program gets \"Illegal command: NAME.\" on "
                 "standard output, as DOSBox 0.74's shell answers, rather than MS-DOS's \"Bad command or file name\""},
    MachineField{"syntax_error_message", &Machine::syntax_error_message, 2, "",
                 "what a batch line's syntax error (IF \"a=b\"==\"x\") shows: 0 \"Syntax error\" on the screen, as "
                 "MS-DOS's COMMAND.COM; 1 \"Syntax error\" on standard output, where the line's redirection takes it "
                 "(DOSBox-X); 2 \"The syntax of the command is incorrect.\" there (DOSBox 0.74)"},
    MachineField{"set_value_may_hold_equals", &Machine::set_value_may_hold_equals, 1, "",
                 "whether SET takes a value that holds \"=\" (`SET V=a=b`), as both DOSBoxes do; MS-DOS's "
                 "COMMAND.COM wants one \"=\" on the line, shows \"Syntax error\" on the screen and leaves V"},
    MachineField{"environment_space", &Machine::environment_space, 0xFFFF, "",
                 "the bytes of the shell's environment that SET's variables may take, each NAME=value and its 0: "
                 "the block less the boot's own variables and the 0 that ends them (MS-DOS 4.00: 160 - 29 - 1 = 130)"},
    MachineField{"environment_full_keeps_part", &Machine::environment_full_keeps_part, 1, "",
                 "whether a SET that does not fit keeps what fits of NAME=value (the old value gone) and shows "
                 "\"Out of environment space\" on the screen, as MS-DOS's COMMAND.COM; otherwise \"Not enough "
                 "environment space left.\" goes to standard output and nothing changes (DOSBox, DOSBox-X)"},
    MachineField{"runs_after_failed_input", &Machine::runs_after_failed_input, 1, "",
                 "whether the command of a line whose input file cannot be opened still runs, as in both DOSBoxes; "
                 "MS-DOS's COMMAND.COM shows \"File not found\" on the screen, opens no output file and runs nothing"},
    MachineField{"failed_output_form", &Machine::failed_output_form, 2, "",
                 "what a line whose output file cannot be made (no such folder or drive, a name DOS makes no file "
                 "of) does: 0 \"File creation error\" on the screen (\"Syntax error\" for a name with \") and "
                 "nothing runs, as MS-DOS's COMMAND.COM; 1 the command runs, its output on the console (DOSBox "
                 "0.74); 2 \"File creation error - NAME\" on the screen (nothing for a name with \"), and the "
                 "command runs with its output lost (DOSBox-X)"},
    MachineField{"batch_echo_form", &Machine::batch_echo_form, 2, "",
                 "how a batch line echoed under ECHO ON is spaced: 0 a blank line in front of it unless the line "
                 "read before was empty, as MS-DOS's COMMAND.COM (which echoes an empty line as the prompt alone); "
                 "1 a blank line behind every line read, @ lines too, once its command has run, as DOSBox 0.74; "
                 "2 no blank line, as DOSBox-X. Both DOSBoxes neither echo nor space an empty line. Only 0 echoes each "
                 "command a FOR runs, as a line, and ends the FOR with a blank line; DOSBox-X echoes the FOR line "
                 "alone"},
    MachineField{"prompt_shows_folder", &Machine::prompt_shows_folder, 1, "",
                 "whether the prompt in front of an echoed batch line is `C:\\>` ($P$G), as both DOSBoxes show it; "
                 "MS-DOS's COMMAND.COM, with no PROMPT set, shows its default `C>` ($N$G)"},
    MachineField{"pause_message", &Machine::pause_message, 2, "",
                 "what PAUSE writes to standard output: 0 \"Press any key to continue . . .\" and two line ends "
                 "(MS-DOS); 1 \"Press any key to continue.\" and one (DOSBox 0.74); 2 \"Press any key to "
                 "continue . . .\" and one (DOSBox-X)"},
    MachineField{"unknown_command_quoted", &Machine::unknown_command_quoted, 1, "",
                 "whether a name that is no internal command and no program gets `Bad command or filename - "
                 "\"NAME\"` on standard output, as DOSBox-X answers, where `unknown_command_named` is false"},
    MachineField{"boot_environment", &Machine::boot_environment, 2, "",
                 "the variables the shell's environment holds before a batch file sets any, as SET lists them: "
                 "0 \"PATH=\" and \"COMSPEC=C:\\COMMAND.COM\", C: the `current_drive` (MS-DOS 4.00 with no AUTOEXEC.BAT of its own); "
                 "1 \"PATH=Z:\\\", \"COMSPEC=Z:\\COMMAND.COM\", \"BLASTER=A220 I7 D1 H5 T6\" (DOSBox 0.74); "
                 "2 \"PATH=Z:\\;Z:\\SYSTEM;Z:\\BIN;Z:\\DOS;Z:\\4DOS;Z:\\DEBUG;Z:\\TEXTUTIL\", "
                 "\"COMSPEC=Z:\\COMMAND.COM\", \"PROMPT=$P$G\", \"BLASTER=A220 I7 D1 H5 T6\" (DOSBox-X)"},
    MachineField{"current_drive", &Machine::current_drive, 25, "",
                 "the drive the session's folder stands for, as INT 21h AH=19h numbers it (0 A:, 2 C:): the only "
                 "drive, which the prompt names and a typed path may name; MS-DOS 4.00 on QEMU boots from its "
                 "floppy (0), both DOSBoxes run from the drive C: they mount (2)"},
    MachineField{"lead_table", LeadTableMember{}, 0xFF, "",
                 "the lead-byte table's bytes from position -2 on (length word, ranges, end pair, ...); or "
                 "`\"absent\"` (INT 21h AX=6300h sets the carry) or `\"segment0\"` (it clears the carry but "
                 "leaves DS at 0000h); a machine without a table keeps no bytes"},
    MachineField{"lead_table_segment", &Machine::lead_table_segment, 0xFFFF, "",
                 "the segment of the table's first range (default 0C00h)"},
    MachineField{"lead_table_offset", &Machine::lead_table_offset, 0xFFFF, "",
                 "its offset (default 0100h); 0 puts the length word in the paragraph in front"},
    MachineField{"mode", &Machine::mode, 0xFF, "", "the BIOS mode byte 0040h:0049h"},
    MachineField{"no_clear", &Machine::no_clear, 1, "",
                 "bit 7 of 0040h:0087h: the last BIOS mode was set with bit 7 of AL, keeping the screen; INT 10h "
                 "AH=0Fh reports `mode` with this bit over it"},
    MachineField{"display_mode", &Machine::display_mode, 0xFF, "",
                 "the BIOS mode the display really runs in; missing, the file's `mode`"},
    MachineField{"vesa_mode", &Machine::vesa_mode, 0xFFFF, "", "the VESA mode the display runs in, or null"},
    MachineField{"bios_modes", &Machine::bios_modes, 0xFF, "",
                 "the values of AL that INT 10h AH=00h accepts, with bit 7 or without (one with bit 7 sets the "
                 "mode AND 7Fh and `no_clear`); any other changes nothing"},
    MachineField{"vesa_modes", &Machine::vesa_modes, 0xFFFF, "",
                 "the modes INT 10h AX=4F02h accepts (AX = 004Fh); any other gets 014Fh"},
    MachineField{"vesa_mode_bytes", &Machine::vesa_mode_bytes, 0xFFFF, "VESA mode, mode byte",
                 "what AH=0Fh reports after that VESA mode is set (bit 7 goes to `no_clear`); a mode not listed "
                 "leaves the mode byte"},
    MachineField{"vesa_mono_resets", &Machine::vesa_mono_resets, 0xFFFF, "",
                 "VESA modes whose refusal first sets mode 03h when the mode byte is 07h (mode byte, no-clear "
                 "bit, display and rows as AH=00h sets them); the refusal's status stays 014Fh"},
    MachineField{"bios_mono_resets", &Machine::bios_mono_resets, 0xFF, "",
                 "values of AL that INT 10h AH=00h refuses but that first set mode 03h when the mode byte is 07h, "
                 "as `vesa_mono_resets` does for VESA modes"},
    MachineField{"lead_table_modes", &Machine::lead_table_modes, 0x7F, "",
                 "BIOS modes (without the no-clear bit) that take only while the lead-byte table's position 0 "
                 "holds a lead byte; with the table emptied (as a switch to US empties it) they change nothing"},
    MachineField{"status_lines", &Machine::status_lines, 0xFF, "",
                 "BL of INT 10h AX=1D02h, or null for a BIOS without the service (BX is left as it was)"},
    MachineField{"rows_minus_one", &Machine::rows_minus_one, 0xFF, "", "the BIOS data byte 0040h:0084h"},
    MachineField{"bios_mode_rows", &Machine::bios_mode_rows, 0x7F, "BIOS mode, rows minus one",
                 "what INT 10h AH=00h writes to 0040h:0084h when it sets that mode; the mode without the no-clear "
                 "bit (an AL of 92h finds 12h); a mode not listed leaves the byte"},
    MachineField{"vesa_mode_rows", &Machine::vesa_mode_rows, 0xFFFF, "VESA mode, rows minus one",
                 "the same for INT 10h AX=4F02h, by the mode in BX"},
    MachineField{"columns", &Machine::columns, 0xFF, "",
                 "the BIOS data byte 0040h:004Ah, the columns INT 10h AH=0Fh reports in AH (default 80)"},
    MachineField{"bios_mode_columns", &Machine::bios_mode_columns, 0x7F, "BIOS mode, columns",
                 "what INT 10h AH=00h writes to 0040h:004Ah when it sets that mode, the mode without the no-clear bit; "
                 "a mode not listed gets 40 columns if it is 00h, 01h, 04h, 05h, 0Dh or 13h, else 80"},
    MachineField{"vesa_mode_columns", &Machine::vesa_mode_columns, 0xFFFF, "VESA mode, columns",
                 "the same for INT 10h AX=4F02h, by the mode in BX; a mode not listed leaves the byte"},
    MachineField{"bios_mode_flags", &Machine::bios_mode_flags, 0x7F, "BIOS mode, AL",
                 "AL as INT 10h AH=00h returns it when asked for that mode, the mode without the no-clear bit, "
                 "whether the mode takes or not (SeaBIOS: 30h, 3Fh for mode 06h, 20h above 07h); a mode not listed "
                 "leaves AL"},
};

// The field named `name`, or none.
const MachineField* find_machine_field(std::string_view name);

// Whether two machines hold the same value in `field`.
bool same_field(const MachineField& field, const Machine& a, const Machine& b);

// The field's type and range in words: "0-255", "true or false", ...
std::string field_value_words(const MachineField& field);

// The docs' table of the fields, in Markdown, one row a field.
std::string machine_fields_markdown();

} // namespace sim
