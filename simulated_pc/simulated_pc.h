// A simulated DOS/V PC: the DOS and video BIOS services the programs use,
// answered from a plain model of the machine.
//
// The same object serves the host build (through the DosServices and
// VideoBios implementation in sim_services.cpp) and the DOS executables
// under CPU emulation (pcsim decodes their interrupts and memory accesses
// into the same calls), so both record the same calls in the same words.
#pragma once

#include "simulated_pc/host_only.h"
#include "platform/dos_services.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// What INT 21h AX=6300h finds.
enum class LeadTableKind {
    present,  // DS:SI at the table
    absent,   // carry set
    segment0, // carry clear, but DS left at 0000h
};

// Linear addresses of the BIOS data bytes the programs touch, and of the
// columns word the BIOS keeps beside them.
inline constexpr uint32_t BIOS_CURRENT_MODE = 0x449;   // 0040h:0049h, current video mode
inline constexpr uint32_t BIOS_COLUMNS = 0x44A;        // 0040h:004Ah, a word: columns on screen
inline constexpr uint32_t BIOS_ROWS_MINUS_ONE = 0x484; // 0040h:0084h, rows on screen minus one
// 0040h:0087h, the video control byte; the model keeps only its bit 7.
inline constexpr uint32_t BIOS_VIDEO_CONTROL = 0x487;
// Bit 7 of a BIOS mode number, and of the video control byte: the mode
// was set without clearing the screen.
inline constexpr uint8_t MODE_NO_CLEAR = 0x80;

// The lead-byte table bytes a program may write: the length word at -2,
// then two ranges.
inline constexpr int LEAD_TABLE_FIRST_WRITABLE = -2;
inline constexpr int LEAD_TABLE_WRITABLE_BYTES = 6;
// The model keeps at least this many bytes from position -2 on: the
// writable ones, the end pair and one more range.
inline constexpr size_t LEAD_TABLE_MIN_BYTES = 10;

struct Machine {
    // DOS
    bool type_probe_answered = false; // INT 21h AX=4412h clears carry
    uint8_t dos_major = 5;
    uint8_t dos_minor = 0;
    uint8_t dos_oem = 0x00;           // BH of INT 21h AX=3000h
    uint8_t nlsfunc = 0xFF;           // AL of INT 2Fh AX=1400h
    uint16_t code_page = 932;         // the active global code page
    bool code_page_settable = true;   // AX=6602h takes effect
    // What AX=6602h answers when it does not take effect: the carry and this
    // error code in AX; none, the carry clear and AX as it was.
    std::optional<uint16_t> code_page_refusal = 0x0002;
    bool print_string_keeps_al = false; // AH=09h leaves AL as it was, not 24h
    // COMMAND.COM passes the blanks at the end of a typed line (after
    // redirections are taken out) on to the program's command tail.
    bool trailing_blanks_in_tail = true;
    // COMMAND.COM splits a batch file's parameters and a FOR set at its
    // delimiters (blank, tab, ",", ";", "="); otherwise at blanks only.
    bool batch_words_split_at_delimiters = true;
    // A FOR set is split at commas too where the words split at blanks only.
    bool for_set_split_at_commas = true;
    // Each command a FOR runs opens the FOR line's output file anew (> empties
    // it each time), and an IF that runs its command takes the redirection
    // from the FOR's later commands; otherwise the file is opened once for all.
    bool for_output_opened_per_command = true;
    // ECHO alone answers "ECHO is on." with a full stop, as both DOSBoxes do;
    // otherwise MS-DOS's "ECHO is on".
    bool echo_state_with_full_stop = false;
    // FOR takes DO right behind its set's ")" (`(a b)DO`), as DOSBox-X does;
    // MS-DOS wants a delimiter between them.
    bool for_do_behind_parenthesis = false;
    // COMMAND.COM reads at most 127 characters of a batch line into its
    // buffer before it takes out the redirections; otherwise the whole line,
    // and only the program's tail is cut.
    bool batch_line_cut_at_buffer = true;
    // A line whose input file cannot be opened still has its output sent to
    // the file it names (`< NOFILE > OUT` makes OUT); otherwise to the console.
    bool output_after_failed_input = false;
    // COMMAND.COM has FOR among its internal commands.
    bool shell_has_for = true;
    // A name it finds no program for gets "Illegal command: NAME." on
    // standard output (DOSBox 0.74's shell), not "Bad command or file name".
    bool unknown_command_named = false;
    // What a batch line's syntax error shows (IF "a=b"=="x"): "Syntax error"
    // on the screen (0, MS-DOS), "Syntax error" on standard output (1,
    // DOSBox-X), "The syntax of the command is incorrect." there (2, DOSBox 0.74).
    uint8_t syntax_error_message = 0;
    // SET takes a value that holds "=" (SET V=a=b); MS-DOS's COMMAND.COM
    // wants exactly one "=" on the line and answers "Syntax error".
    bool set_value_may_hold_equals = false;
    // The bytes of the shell's environment that SET's variables may take,
    // each NAME=value with its 0: the block less the boot's own variables
    // and the 0 that ends the list (MS-DOS 4.00: 160 - 29 - 1).
    uint16_t environment_space = 130;
    // A SET that does not fit keeps as much of NAME=value as fits, the old
    // value gone, and shows "Out of environment space" on the screen
    // (MS-DOS); otherwise "Not enough environment space left." goes to
    // standard output and the environment stays as it was (DOSBox).
    bool environment_full_keeps_part = true;
    // The command of a line whose input file cannot be opened runs all the
    // same (both DOSBoxes); MS-DOS shows "File not found" and runs nothing.
    bool runs_after_failed_input = false;
    // What a line whose output file cannot be made does: "File creation
    // error" ("Syntax error" for a name with ") and nothing runs (0, MS-DOS);
    // the command runs, its output on the console (1, DOSBox 0.74); "File
    // creation error - NAME" and the command runs, its output lost (2, DOSBox-X).
    uint8_t failed_output_form = 0;
    // How a batch line echoed under ECHO ON is spaced: a blank line in front
    // of it unless the line read before was empty (0, MS-DOS, which echoes an
    // empty line as the prompt alone); a blank line behind every line read,
    // once its command has run (1, DOSBox 0.74); none (2, DOSBox-X). Both
    // DOSBoxes neither echo nor space an empty line. Only MS-DOS echoes the
    // commands of a FOR, and ends a FOR with a blank line.
    uint8_t batch_echo_form = 0;
    // The prompt in front of an echoed line is C:\> ($P$G, both DOSBoxes);
    // otherwise COMMAND.COM's own default with no PROMPT set, C> ($N$G).
    bool prompt_shows_folder = false;
    // What PAUSE writes: "Press any key to continue . . ." and two line ends
    // (0, MS-DOS), "Press any key to continue." and one (1, DOSBox 0.74),
    // "Press any key to continue . . ." and one (2, DOSBox-X).
    uint8_t pause_message = 0;
    // A name no program is found for gets `Bad command or filename - "NAME"`
    // on standard output (DOSBox-X), where `unknown_command_named` is false.
    bool unknown_command_quoted = false;
    // The variables the shell's environment holds before any batch file
    // sets one, as SET lists them: PATH= and COMSPEC=C:\COMMAND.COM on the current drive (0,
    // MS-DOS), DOSBox 0.74's (1), DOSBox-X's (2).
    uint8_t boot_environment = 0;
    // The drive the session's folder stands for, as INT 21h AH=19h numbers
    // it (0 A:, 2 C:): the one drive there is, named by the prompt and by
    // the paths a line types. MS-DOS 4.00 on QEMU boots from its floppy, A:.
    uint8_t current_drive = 2;
    LeadTableKind lead_table_kind = LeadTableKind::present;
    uint16_t lead_table_segment = 0x0C00;
    uint16_t lead_table_offset = 0x0100;
    // The table bytes from position -2 on: length word, ranges, end pair, ...
    std::vector<uint8_t> lead_table = {0x06, 0x00, 0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00, 0x00, 0x00};

    // Video
    uint8_t mode = 0x03;                 // BIOS data byte 0040h:0049h
    // Bit 7 of 0040h:0087h: the last BIOS mode was set with bit 7 of AL,
    // keeping the screen. AH=0Fh reports it in bit 7 over the mode byte.
    bool no_clear = false;
    uint8_t display_mode = 0x03;         // the BIOS mode the display really runs in
    std::optional<uint16_t> vesa_mode;   // the VESA mode the display runs in, if one was set
    // Values of AL that AH=00h accepts; one with bit 7 sets mode AL AND 7Fh
    // without clearing the screen.
    std::set<uint8_t> bios_modes;
    std::set<uint16_t> vesa_modes;       // modes AX=4F02h accepts
    // What AH=0Fh reports after an accepted VESA mode, by mode; a mode
    // not listed leaves the mode byte as it was.
    std::vector<std::pair<uint16_t, uint8_t>> vesa_mode_bytes;
    // VESA modes AX=4F02h refuses only after it has switched a BIOS whose
    // mode byte says 07h (monochrome) to colour mode 03h, as if AH=00h had
    // set mode 03h; from any other mode they change nothing.
    std::set<uint16_t> vesa_mono_resets;
    // The same for BIOS modes (AL of AH=00h) that the BIOS refuses.
    std::set<uint8_t> bios_mono_resets;
    // BIOS modes (00h-7Fh, the no-clear bit taken off) that take only while
    // the lead-byte table's first range holds a lead byte: with the table
    // emptied they change nothing.
    std::set<uint8_t> lead_table_modes;
    std::optional<uint8_t> status_lines = 1; // BL of AX=1D02h; none: the service is missing
    uint8_t rows_minus_one = 23;         // BIOS data byte 0040h:0084h
    // What the BIOS writes to 0040h:0084h when it sets a mode: by BIOS mode
    // (00h-7Fh, the no-clear bit taken off) and by VESA mode. A mode not
    // listed leaves the byte as it was.
    std::map<uint8_t, uint8_t> bios_mode_rows;
    std::map<uint16_t, uint8_t> vesa_mode_rows;
    // The columns byte 0040h:004Ah, which AH=0Fh reports in AH, and what
    // the BIOS writes there when it sets a mode, as for the rows, except
    // that a BIOS mode not listed gets standard_columns().
    uint8_t columns = 80;
    std::map<uint8_t, uint8_t> bios_mode_columns;
    std::map<uint16_t, uint8_t> vesa_mode_columns;
    // AL as INT 10h AH=00h returns it, by the mode asked for (00h-7Fh, the
    // no-clear bit taken off), whether the mode takes or not: SeaBIOS's
    // VGA BIOS answers 30h, 3Fh or 20h as the Phoenix and AMI BIOSes do.
    // A mode not listed leaves AL as it was (with the no-clear bit), as the
    // IBM BIOS and DOSBox do.
    std::map<uint8_t, uint8_t> bios_mode_flags;

    bool operator==(const Machine&) const = default;

    // The lead-byte table's first range as a linear address.
    uint32_t lead_table_linear() const { return uint32_t(lead_table_segment) * 16 + lead_table_offset; }
};

// The columns of a BIOS mode as IBM's BIOS sets them: 40 in the modes of
// 320 dots across (00h, 01h, 04h, 05h, 0Dh, 13h), else 80.
uint8_t standard_columns(uint8_t bios_mode);

// A DOS/V 5.0 PC in the Japanese environment, the machine a run gets
// unless told otherwise.
Machine default_machine();
// The same PC in the US environment: empty table, code page 437.
Machine us_machine();

// One platform call as the program made it, with its arguments and result.
struct PlatformCall {
    std::string text;    // for example "set_mode(70)" or "get_mode() -> 03"
    std::string marked;  // the same with every hexadecimal number marked: "set_mode(70h)"
    std::string printed; // the bytes print_string printed, for a trace that decodes them
    // Both words come from the same call, so the plain ones decide.
    bool operator==(const PlatformCall& other) const { return text == other.text; }
};

class SimulatedPc {
public:
    explicit SimulatedPc(Machine machine = default_machine());

    Machine machine;

    // The PSP's tail area, offsets 80h-FFh: count, characters, CR.
    std::array<uint8_t, 1 + COMMAND_TAIL_MAX> command_tail{};
    void set_command_tail(std::string_view characters);

    // What the run left behind.
    std::string console;                 // every byte printed, in order
    std::vector<PlatformCall> calls;     // every service used, in order
    std::optional<uint8_t> exit_code;    // set by terminate
    std::vector<std::string> faults;     // what the program did that a PC would not let pass

    // The services, named as the engine knows them. Arguments come as the
    // program passed them in registers or memory.
    void print_string(std::string_view text_before_dollar);
    void print_char(uint8_t character);
    void terminate(uint8_t exit_code);
    struct Version {
        uint8_t major;
        uint8_t minor;
    };
    Version get_version();
    bool probe_dos_type();
    struct TableAddress {
        bool carry;
        uint16_t segment;
        uint16_t offset;
    };
    TableAddress get_lead_byte_table();
    uint16_t get_global_code_page();
    void set_global_code_page(uint16_t active, uint16_t system);
    uint8_t nlsfunc_query();
    // A word store at a linear address; it must fall on the table's
    // writable bytes, positions -2 to +3.
    void write_table_word(uint32_t linear, uint16_t word);
    uint8_t read_table_byte(uint32_t linear) const;

    // Returns AL as the BIOS leaves it (`bios_mode_flags`).
    uint8_t set_mode(uint8_t mode);
    // Whether the lead-byte table lets `mode` take (lead_table_modes).
    bool lead_table_allows(uint8_t mode) const;
    // The mode byte, with bit 7 from the video control byte.
    uint8_t get_mode();
    // AH of INT 10h AH=0Fh: the columns byte.
    uint8_t get_columns() const { return machine.columns; }
    uint16_t vbe_set_mode(uint16_t mode);
    uint8_t status_line_count();
    uint8_t read_rows_minus_one();
    void write_mode_byte(uint8_t mode);

    // An interrupt or service the machine does not provide.
    void unsupported(const std::string& what);

private:
    void record(PlatformCall call);
    // What AH=00h does with a mode the adapter has: mode byte, no-clear
    // bit, display and rows.
    void set_bios_mode(uint8_t mode);
};

} // namespace sim
