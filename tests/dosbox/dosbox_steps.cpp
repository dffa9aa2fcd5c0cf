#include "tests/dosbox/dosbox_steps.h"

#include "tests/support/expected_text.h"

#include <cstdio>

namespace dosbox_suite {

namespace {

using namespace expected;

// What PROBE.COM F prints on this DOSBox, given the lead-byte table's
// bytes from position -2 and the mode byte. Everything else is the same
// in every run: the registers after each service, entered as the
// programs enter them.
std::string probe_facts(const char* table_bytes, const char* mode_byte)
{
    const std::string rest = " SI=5353 DI=4949 BP=5050 DS=CS ES=CS CF=";
    return "reg 21/0200 AX=0220 BX=4242 CX=4343 DX=4420" + rest + "0\r\n"
           "reg 21/0900 AX=0941 BX=4242 CX=4343 DX=0102" + rest + "0\r\n"
           "reg 21/3000 AX=0005 BX=FF00 CX=0000 DX=4444" + rest + "0\r\n"
           "reg 21/4412 AX=0001 BX=4242 CX=4343 DX=4444" + rest + "1\r\n"
           "reg 2F/1400 AX=1400 BX=4242 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 21/6300 AX=6300 BX=4242 CX=4343 DX=4444 SI=0000 DI=4949 BP=5050 DS=C80D ES=CS CF=0\r\n"
           "table " + table_bytes + "\r\n"
           "reg 21/6601 AX=6601 BX=01B5 CX=4343 DX=01B5" + rest + "0\r\n"
           "reg 21/6602 AX=6602 BX=01B5 CX=4343 DX=01B5" + rest + "0\r\n"
           "reg 10/0F00 AX=50" + mode_byte + " BX=0042 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/1D02 AX=1D02 BX=0000 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/000C AX=000C BX=4242 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/4F02 AX=014F BX=0FFF CX=4343 DX=4444" + rest + "0\r\n"
           "bios 49=" + mode_byte + " 4A=0050 84=18 85=0010 87=60\r\n";
}

// The same on MS-DOS 4.00 on QEMU: DOS 4.00; AL=24h ("$") after AH=09h;
// the table in the kernel at 0286h:14F0h; AX=6602h refused with carry and
// AX=0001h; SeaBIOS's VGA BIOS returns AL=20h from the refused AH=00h.
// Mode 03h all along: the table is what changes.
std::string msdos4_probe_facts(const char* table_bytes)
{
    const std::string rest = " SI=5353 DI=4949 BP=5050 DS=CS ES=CS CF=";
    return "reg 21/0200 AX=0220 BX=4242 CX=4343 DX=4420" + rest + "0\r\n"
           "reg 21/0900 AX=0924 BX=4242 CX=4343 DX=0102" + rest + "0\r\n"
           "reg 21/3000 AX=0004 BX=FF00 CX=0000 DX=4444" + rest + "0\r\n"
           "reg 21/4412 AX=0001 BX=4242 CX=4343 DX=4444" + rest + "1\r\n"
           "reg 2F/1400 AX=1400 BX=4242 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 21/6300 AX=6300 BX=4242 CX=4343 DX=4444 SI=14F0 DI=4949 BP=5050 DS=0286 ES=CS CF=0\r\n"
           "table " + table_bytes + "\r\n"
           "reg 21/6601 AX=6601 BX=01B5 CX=4343 DX=01B5" + rest + "0\r\n"
           "reg 21/6602 AX=0001 BX=01B5 CX=4343 DX=01B5" + rest + "1\r\n"
           "reg 10/0F00 AX=5003 BX=0042 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/1D02 AX=1D02 BX=0000 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/000C AX=0020 BX=4242 CX=4343 DX=4444" + rest + "0\r\n"
           "reg 10/4F02 AX=014F BX=0FFF CX=4343 DX=4444" + rest + "0\r\n"
           "bios 49=03 4A=0050 84=18 85=0010 87=60\r\n";
}

const char* const EMPTY_TABLE = "00 00 00 00 00 00 00 00 00 00 00 00";
const char* const JAPANESE_TABLE = "06 00 81 9F E0 FC 00 00 00 00 00 00";

std::string us_report(uint8_t mode)
{
    return banner + us_environment + mode_line_en(mode);
}

std::string japanese_report(const std::string& class_text, uint8_t mode)
{
    return banner + class_text + japanese_environment + mode_line_ja(mode);
}

Step tazu(std::string name, std::string arguments)
{
    return Step{std::move(name), Runner::tazu, std::move(arguments), {}, {}};
}

Step tazu(std::string name, std::string arguments, std::string console, int exit_code)
{
    return Step{std::move(name), Runner::tazu, std::move(arguments), std::move(console), exit_code};
}

Step kobu(std::string name, std::string arguments)
{
    return Step{std::move(name), Runner::kobu, std::move(arguments), {}, {}};
}

Step kobu(std::string name, std::string arguments, std::string console, int exit_code)
{
    return Step{std::move(name), Runner::kobu, std::move(arguments), std::move(console), exit_code};
}

Step probe(std::string name, std::string arguments, std::string console)
{
    return Step{std::move(name), Runner::probe, std::move(arguments), std::move(console), {}};
}

Step shell(std::string name, std::string command, std::string console)
{
    return Step{std::move(name), Runner::shell, std::move(command), std::move(console), {}};
}

std::string kobu_lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (const std::string_view line : lines)
        text += kobu_line(line);
    return text;
}

std::vector<Step> make_steps()
{
    return {
        // DOSBox starts in the US environment, in mode 03h.
        probe("dosbox_answers", "", probe_facts(EMPTY_TABLE, "03")),

        tazu("tazu_report_us", "", us_report(0x03), 0),
        tazu("tazu_help", "?", banner + usage, 0),
        tazu("tazu_help_word_behind_slash", "/help"),
        tazu("tazu_illegal_letter", "X", banner + illegal_parameter, 4),
        tazu("tazu_illegal_single_j", "J"),
        tazu("tazu_illegal_below_digits", "+"),
        tazu("tazu_illegal_tab", "\tM"),
        tazu("tazu_illegal_high_byte", "\x82M"),
        tazu("tazu_illegal_after_first_digit", "1X", banner + illegal_parameter, 4),
        tazu("tazu_illegal_after_second_digit", "12/"),
        tazu("tazu_mode", "M", banner + mode_line_en(0x03), 3),
        tazu("tazu_code_page", "C", banner + code_page_report(437), 0),
        tazu("tazu_code_page_before_digit", "C0"),
        tazu("tazu_line_count", "L", banner + line_count_report("25"), 25),
        // DOSBox's shell drops the blanks behind the last word, so TAZU gets
        // " 99" and refuses the mode; " 99 ", as a DOS/V PC passes it, ends
        // with 3 as well, as blanks alone are no virtual mode.
        tazu("tazu_trailing_blanks_dropped", "99  ", banner + cannot_set_mode + mode_line_en(0x03), 3),
        // Names as DOS takes them, which pcsim finds in its drive's folder too.
        Step{"tazu_lower_case_name", Runner::tazu, "M", banner + mode_line_en(0x03), 3, "tazu"},
        Step{"tazu_drive_and_extension", Runner::tazu, "C", {}, {}, "C:\\TAZU.EXE"},
        Step{"kobu_lower_case_extension", Runner::kobu, "M", {}, {}, "kobu.com"},
        Step{"kobu_drive_without_path", Runner::kobu, "L", {}, {}, "c:kobu"},

        tazu("tazu_bios_mode_13", "13", banner + mode_line_en(0x13), 0),
        tazu("tazu_mode_in_13", "M"),
        tazu("tazu_bios_mode_70_refused", "70", banner + cannot_set_mode + mode_line_en(0x13), 3),
        tazu("tazu_bios_mode_0c_refused", "0C"),
        tazu("tazu_bios_mode_0d_lower_case", "0d", banner + mode_line_en(0x0D), 0),
        tazu("tazu_mode_in_0d", "M"),
        tazu("tazu_bios_mode_3", "3"),
        tazu("tazu_vesa_100", "100", banner + mode_line_en(0x68), 0),
        tazu("tazu_vesa_101", "101"),
        tazu("tazu_vesa_010", "010"),
        tazu("tazu_vesa_fff_refused", "FFF", cannot_set_mode + mode_line_en(0x10), 3),
        tazu("tazu_vesa_then_illegal", "1011"),
        tazu("tazu_mode_after_vesa", "M", banner + mode_line_en(0x69), 0x69),
        // The BIOS writes each mode's rows to 0040h:0084h: 30 after 101h and 12h, 25 after 03h.
        tazu("tazu_line_count_after_vesa", "L", banner + line_count_report("30"), 30),
        tazu("tazu_real_and_virtual", "12 07", banner + mode_line_en(0x12) + set_virtual + mode_line_en(0x07), 0),
        tazu("tazu_mode_virtual", "M", banner + mode_line_en(0x07), 7),
        tazu("tazu_line_count_in_12", "L", banner + line_count_report("30"), 30),
        tazu("tazu_refused_then_virtual", "70 03"),
        tazu("tazu_bad_virtual", "3 7X", banner + mode_line_en(0x03), 4),
        tazu("tazu_line_count_after_3", "L", banner + line_count_report("25"), 25),
        tazu("tazu_vesa_and_virtual", "101 03"),
        tazu("tazu_bios_mode_3_again", "3"),
        tazu("tazu_bios_mode_54", "54", banner + mode_line_en(0x54), 0),
        tazu("tazu_line_count_in_54", "L", banner + line_count_report("43"), 43),

        // Bit 7 of a BIOS mode: the mode without clearing the screen. AH=0Fh
        // reports the bit, also over a virtual mode written behind it.
        tazu("tazu_no_clear_93", "93", banner + mode_line_en(0x93), 0),
        tazu("tazu_mode_after_no_clear", "M", banner + mode_line_en(0x93), 0x93),
        tazu("tazu_line_count_after_no_clear", "L", banner + line_count_report("25"), 25),
        tazu("tazu_no_clear_then_virtual", "93 07", banner + mode_line_en(0x93) + set_virtual + mode_line_en(0x87), 0),
        tazu("tazu_mode_virtual_with_no_clear", "M", banner + mode_line_en(0x87), 0x87),
        tazu("tazu_no_clear_ea", "EA"),
        tazu("tazu_line_count_after_ea", "L", banner + line_count_report("37"), 37),
        tazu("tazu_bios_mode_3_clears_no_clear", "3"),
        tazu("tazu_mode_without_no_clear", "M", banner + mode_line_en(0x03), 3),
        // A VESA mode from 100h whose mode byte has bit 7 (150h: B8h) keeps
        // it in the byte, not as the no-clear bit: a virtual mode replaces it.
        tazu("tazu_vesa_150_then_virtual", "150 0D", banner + mode_line_en(0xB8) + set_virtual + mode_line_en(0x0D), 0),
        tazu("tazu_mode_after_vesa_150_virtual", "M", banner + mode_line_en(0x0D), 0x0D),
        tazu("tazu_bios_mode_3_after_vesa_150", "3"),

        // The Japanese switch, and a look at DOS's memory around the
        // table: position -2 is the paragraph in front of the table's
        // segment, and offset FFFEh of that segment must stay as it was.
        probe("sentinel_at_segment_end", "X", "sentinel 00 00\r\n"),
        tazu("tazu_jp", "JP", banner + changed_normal, 0),
        probe("table_after_jp", "", probe_facts(JAPANESE_TABLE, "03")),
        probe("sentinel_after_jp", "X", "sentinel 5A A5\r\n"),
        tazu("tazu_report_after_jp", "", japanese_report(now_normal, 0x03), 1),
        shell("shell_echo_after_jp", "echo still here", "still here\r\n"),
        tazu("tazu_mode_japanese", "M", banner + mode_line_ja(0x03), 3),
        tazu("tazu_code_page_japanese", "C", banner + code_page_report(437), 0),
        tazu("tazu_vt", "VT", banner + changed_vtext, 0),
        // DOSBox has no mode 70h: VT leaves mode 03h, the Normal class.
        tazu("tazu_report_after_vt", "", japanese_report(now_normal, 0x03), 1),
        tazu("tazu_bios_mode_12_japanese", "12"),
        tazu("tazu_report_unknown_mode", "", japanese_report(unknown_mode, 0x12), 36),
        tazu("tazu_line_count_japanese_in_12", "L", banner + line_count_report("30"), 30),
        tazu("tazu_us", "US", banner + changed_us, 0),
        probe("table_after_us", "", probe_facts(EMPTY_TABLE, "03")),
        probe("sentinel_after_us", "X", "sentinel 5A A5\r\n"),
        tazu("tazu_report_after_us", "", us_report(0x03), 0),
        shell("shell_dir_after_us", "dir /b TAZU.EXE", "TAZU.EXE\r\n"),
        shell("shell_echo_after_us", "echo back in US", "back in US\r\n"),

        kobu("kobu_report_us", "", kobu_lines({"Kobu", "US.", "03h. "}), 0),
        kobu("kobu_illegal_question_mark", "?", kobu_lines({"Kobu", "Error."}), 4),
        kobu("kobu_illegal_help_letter", "H"),
        kobu("kobu_illegal_slash", "/M"),
        kobu("kobu_illegal_letter", "X"),
        kobu("kobu_illegal_tab", "\tM"),
        kobu("kobu_illegal_after_first_digit", "1X"),
        kobu("kobu_mode", "M", kobu_lines({"Kobu", "03h. "}), 3),
        kobu("kobu_code_page", "C", kobu_lines({"Kobu", "437."}), 0),
        kobu("kobu_line_count", "L", kobu_lines({"Kobu", "25"}), 25),
        kobu("kobu_bios_mode_13", "13"),
        kobu("kobu_bios_mode_70_refused", "70", kobu_lines({"Kobu", "Error.", "13h. "}), 3),
        kobu("kobu_vesa_100", "100"),
        kobu("kobu_vesa_101", "101"),
        kobu("kobu_vesa_010", "010"),
        kobu("kobu_vesa_fff_refused", "FFF", kobu_lines({"Error.", "10h. "}), 3),
        kobu("kobu_real_and_virtual", "12 07", kobu_lines({"Kobu", "12h. ", "07h. "}), 0),
        kobu("kobu_line_count_in_12", "L", kobu_lines({"Kobu", "30"}), 30),
        kobu("kobu_bios_mode_6a_lower_case", "6a", kobu_lines({"Kobu", "6Ah. "}), 0),
        kobu("kobu_line_count_in_6a", "L", kobu_lines({"Kobu", "37"}), 37),
        kobu("kobu_no_clear_93", "93", kobu_lines({"Kobu", "93h. "}), 0),
        kobu("kobu_mode_after_no_clear", "M", kobu_lines({"Kobu", "93h. "}), 0x93),
        kobu("kobu_bios_mode_3", "3"),
        kobu("kobu_j", "J", kobu_lines({"Kobu", "DOS-V."}), 0),
        kobu("kobu_report_after_j", "", kobu_lines({"Kobu", "DOS-V.", "03h. "}), 1),
        tazu("tazu_report_after_kobu_j", "", japanese_report(now_normal, 0x03), 1),
        kobu("kobu_v", "V", kobu_lines({"Kobu", "V-Text."}), 0),
        kobu("kobu_report_after_v", "", kobu_lines({"Kobu", "DOS-V.", "03h. "}), 1),
        kobu("kobu_u", "U", kobu_lines({"Kobu", "US."}), 0),
        kobu("kobu_report_after_u", "", kobu_lines({"Kobu", "US.", "03h. "}), 0),
        tazu("tazu_report_after_kobu_u", "", us_report(0x03), 0),
        shell("shell_echo_after_kobu", "echo still the shell", "still the shell\r\n"),
    };
}

} // namespace

const std::map<std::string, Expectation>& msdos4_expectations()
{
    static const std::map<std::string, Expectation> expectations = {
        {"dosbox_answers", {msdos4_probe_facts(EMPTY_TABLE), {}}},
        // AH=0Fh reports FFh after every VESA mode from 100h up.
        {"tazu_vesa_100", {banner + mode_line_en(0xFF), 0}},
        {"tazu_mode_after_vesa", {banner + mode_line_en(0xFF), 0xFF}},
        // SeaBIOS has neither BIOS mode 54h nor VESA mode 150h, so the mode stays 03h.
        {"tazu_bios_mode_54", {banner + cannot_set_mode + mode_line_en(0x03), 3}},
        {"tazu_line_count_in_54", {banner + line_count_report("25"), 25}},
        {"tazu_vesa_150_then_virtual", {cannot_set_mode + mode_line_en(0x03), 3}},
        {"tazu_mode_after_vesa_150_virtual", {banner + mode_line_en(0x03), 3}},
        // The kernel's bytes below the table's segment end, before the probe stores its own.
        {"sentinel_at_segment_end", {"sentinel 38 2C\r\n", {}}},
        {"table_after_jp", {msdos4_probe_facts(JAPANESE_TABLE), {}}},
        {"table_after_us", {msdos4_probe_facts(EMPTY_TABLE), {}}},
        // ECHO writes its text with the blank in front of the redirection.
        {"shell_echo_after_jp", {"still here \r\n", {}}},
        {"shell_echo_after_us", {"back in US \r\n", {}}},
        {"shell_echo_after_kobu", {"still the shell \r\n", {}}},
        // DIR of DOS 4.00 has no /B: it writes nothing to the file.
        {"shell_dir_after_us", {"", {}}},
    };
    return expectations;
}

const std::vector<Step>& session_steps()
{
    static const std::vector<Step> steps = make_steps();
    return steps;
}

bool is_program(const Step& step)
{
    return step.runner == Runner::tazu || step.runner == Runner::kobu;
}

std::string dos_name(size_t index)
{
    char name[8];
    std::snprintf(name, sizeof name, "S%03zu", index + 1);
    return name;
}

} // namespace dosbox_suite
