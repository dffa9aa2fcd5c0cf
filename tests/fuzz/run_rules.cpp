#include "tests/fuzz/run_rules.h"

#include "engine/messages.h"
#include "programs/host/command_words.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace fuzz {

namespace {

// The command a tail holds, told by its first one or two characters the
// way the exit-code table tells its rows apart.
enum class Path {
    no_lead_table,
    environment_report,
    help,
    mode_report,
    code_page_report,
    line_count_report,
    video_mode,
    environment_switch,
    illegal_parameter,
};

bool table_found(const sim::Machine& m)
{
    return m.lead_table_kind == sim::LeadTableKind::present && m.lead_table_segment != 0 &&
           m.lead_table[-sim::LEAD_TABLE_FIRST_WRITABLE] != 0xFF;
}

// Each program's words, read once (programs/host/command_words.h).
const host::CommandWords& words_of(host::Program program)
{
    static const host::CommandWords tazu = host::command_words(host::Program::tazu);
    static const host::CommandWords kobu = host::command_words(host::Program::kobu);
    return program == host::Program::tazu ? tazu : kobu;
}

bool is_one_of(const std::vector<std::string>& words, char c)
{
    return std::find(words.begin(), words.end(), std::string(1, c)) != words.end();
}

Path path_of(const FuzzCase& fuzz_case)
{
    if (!table_found(fuzz_case.machine))
        return Path::no_lead_table;
    const host::CommandWords& words = words_of(fuzz_case.program);
    std::string line = fuzz_case.tail + "\r\r";
    for (char& c : line) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    size_t at = 0;
    while (line[at] != 0 && words.separators.find(line[at]) != std::string::npos)
        ++at;
    const char c = line[at];
    const char next = line[at + 1];
    if (c == '\r' || c == '\n')
        return Path::environment_report;
    if (is_one_of(words.help, c))
        return Path::help;
    if (std::string(1, c) == words.reports[0])
        return Path::mode_report;
    if (std::string(1, c) == words.reports[1])
        return Path::code_page_report;
    if (std::string(1, c) == words.reports[2])
        return Path::line_count_report;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
        return Path::video_mode;
    for (const std::string& word : words.switches) {
        if (word[0] == c && (word.size() == 1 || word[1] == next))
            return Path::environment_switch;
    }
    return Path::illegal_parameter;
}

bool starts_with(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// A video mode's code, told by the mode services the run called: a
// virtual mode written ends with 0; otherwise the real mode's own code
// stands (0 set, 3 refused) unless an illegal character gives 4. So a
// refused mode is never reported as success, whatever blanks follow it.
std::set<unsigned> video_mode_exit_codes(const sim::SimulatedPc& after)
{
    std::optional<bool> refused; // unset until a BIOS mode is read back or a VESA mode answered
    std::optional<unsigned> bios_mode;
    for (const sim::PlatformCall& call : after.calls) {
        const std::string& text = call.text;
        if (starts_with(text, "write_mode_byte("))
            return {0};
        if (refused)
            continue;
        if (starts_with(text, "set_mode(")) {
            bios_mode = unsigned(std::stoul(text.substr(9, 2), nullptr, 16));
        } else if (bios_mode && starts_with(text, "get_mode() -> ")) {
            refused = unsigned(std::stoul(text.substr(14, 2), nullptr, 16)) != *bios_mode;
        } else if (starts_with(text, "vbe_set_mode(")) {
            refused = text.substr(text.size() - 4) != "004F";
        }
    }
    if (!refused)
        return {4}; // an illegal character among the digits: nothing was set
    if (*refused)
        return {3, 4};
    return {0, 4};
}

std::set<unsigned> allowed_exit_codes(const FuzzCase& fuzz_case, Path path, const sim::SimulatedPc& after)
{
    const sim::Machine& m = fuzz_case.machine;
    switch (path) {
    case Path::no_lead_table:
        return {3};
    case Path::environment_report: {
        const uint8_t environment = m.lead_table[-sim::LEAD_TABLE_FIRST_WRITABLE];
        if (environment == 0x00)
            return {0};
        if (environment == 0x81)
            return {1, 8, 36};
        return {3};
    }
    case Path::help:
        return {0};
    case Path::mode_report:
        // AH=0Fh reports the no-clear bit over the mode byte.
        return {unsigned(m.mode | (m.no_clear ? sim::MODE_NO_CLEAR : 0))};
    case Path::code_page_report:
        return {m.code_page == 437 ? 0u : 1u};
    case Path::line_count_report:
        return {uint8_t(m.status_lines.value_or(0) + m.rows_minus_one + 1)};
    case Path::video_mode:
        return video_mode_exit_codes(after);
    case Path::environment_switch:
        return {0};
    case Path::illegal_parameter:
        return {4};
    }
    return {};
}

std::vector<std::string> catalogue_texts(host::Program program)
{
    std::vector<std::string> texts;
    for (const char* text : host::profile_of(program).catalogue) {
        const char* end = std::strchr(text, '$');
        if (end != nullptr && end != text)
            texts.emplace_back(text, end);
    }
    return texts;
}

bool is_hex_digit_character(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Whether the console splits into whole catalogue texts and pairs of
// upper-case hexadecimal digits, in any order.
bool console_is_whole_texts_and_digit_pairs(const std::string& console, const std::vector<std::string>& texts)
{
    std::vector<bool> reachable(console.size() + 1, false);
    reachable[0] = true;
    for (size_t at = 0; at < console.size(); ++at) {
        if (!reachable[at])
            continue;
        for (const std::string& text : texts) {
            if (console.compare(at, text.size(), text) == 0)
                reachable[at + text.size()] = true;
        }
        if (at + 2 <= console.size() && is_hex_digit_character(console[at]) &&
            is_hex_digit_character(console[at + 1]))
            reachable[at + 2] = true;
    }
    return reachable[console.size()];
}

// The call records of printing each catalogue text, as the simulated PC
// words them. An empty text has none: its print is left out at compile
// time (engine/messages.h, is_empty_text).
std::set<std::string> print_string_records(host::Program program)
{
    sim::SimulatedPc recorder;
    for (const std::string& text : catalogue_texts(program))
        recorder.print_string(text);
    std::set<std::string> records;
    for (const sim::PlatformCall& call : recorder.calls)
        records.insert(call.text);
    return records;
}

const std::vector<std::string>& texts_of(host::Program program)
{
    static const std::vector<std::string> tazu = catalogue_texts(host::Program::tazu);
    static const std::vector<std::string> kobu = catalogue_texts(host::Program::kobu);
    return program == host::Program::tazu ? tazu : kobu;
}

const std::set<std::string>& records_of(host::Program program)
{
    static const std::set<std::string> tazu = print_string_records(host::Program::tazu);
    static const std::set<std::string> kobu = print_string_records(host::Program::kobu);
    return program == host::Program::tazu ? tazu : kobu;
}

void check_calls(const FuzzCase& fuzz_case, const sim::SimulatedPc& after, std::vector<std::string>& broken)
{
    size_t digits_in_a_row = 0;
    for (const sim::PlatformCall& call : after.calls) {
        if (starts_with(call.text, "print_char(")) {
            const unsigned character = unsigned(std::stoul(call.text.substr(11, 2), nullptr, 16));
            if (!is_hex_digit_character(char(character)))
                broken.push_back("print_char of a character that is no hexadecimal digit: " + call.text);
            ++digits_in_a_row;
            continue;
        }
        if (digits_in_a_row % 2 != 0)
            broken.push_back("a number printed with an odd count of digits before " + call.text);
        digits_in_a_row = 0;
        if (starts_with(call.text, "print_string(") && !records_of(fuzz_case.program).count(call.text))
            broken.push_back("print_string of something that is no whole catalogue text: " + call.text);
    }
    if (after.calls.empty() || !starts_with(after.calls.back().text, "terminate("))
        broken.push_back("the last call is not terminate");
}

void check_machine(const FuzzCase& fuzz_case, Path path, const sim::SimulatedPc& after,
                   std::vector<std::string>& broken)
{
    const sim::Machine& before = fuzz_case.machine;
    sim::Machine allowed = after.machine;
    const bool switches = path == Path::environment_switch;
    const bool sets_video = switches || path == Path::video_mode;
    if (switches) {
        if (allowed.code_page != before.code_page && allowed.code_page != 437 && allowed.code_page != 932)
            broken.push_back("code page set to " + std::to_string(allowed.code_page));
        allowed.code_page = before.code_page;
        // Positions -2 to +3: the length word and the two ranges.
        if (allowed.lead_table.size() == before.lead_table.size()) {
            for (size_t i = 0; i < size_t(sim::LEAD_TABLE_WRITABLE_BYTES); ++i)
                allowed.lead_table[i] = before.lead_table[i];
        }
    }
    if (sets_video) {
        // A mode set also rewrites the no-clear bit and, where the BIOS
        // lists them, the rows and the columns of the new mode.
        allowed.mode = before.mode;
        allowed.display_mode = before.display_mode;
        allowed.vesa_mode = before.vesa_mode;
        allowed.no_clear = before.no_clear;
        allowed.rows_minus_one = before.rows_minus_one;
        allowed.columns = before.columns;
    }
    if (allowed.code_page != before.code_page)
        broken.push_back("the code page changed on a path that may not change it");
    if (allowed.lead_table != before.lead_table)
        broken.push_back(switches ? "the lead-byte table changed outside positions -2 to +3"
                                  : "the lead-byte table changed on a path that may not change it");
    if (allowed.mode != before.mode || allowed.display_mode != before.display_mode ||
        allowed.vesa_mode != before.vesa_mode || allowed.no_clear != before.no_clear ||
        allowed.rows_minus_one != before.rows_minus_one || allowed.columns != before.columns)
        broken.push_back("the video state changed on a path that may not change it");
    allowed.code_page = before.code_page;
    allowed.lead_table = before.lead_table;
    allowed.mode = before.mode;
    allowed.display_mode = before.display_mode;
    allowed.vesa_mode = before.vesa_mode;
    allowed.no_clear = before.no_clear;
    allowed.rows_minus_one = before.rows_minus_one;
    allowed.columns = before.columns;
    if (allowed != before)
        broken.push_back("a part of the machine that no command changes was changed");
}

} // namespace

std::vector<std::string> broken_rules(const FuzzCase& fuzz_case, const sim::SimulatedPc& after)
{
    std::vector<std::string> broken;
    for (const std::string& fault : after.faults)
        broken.push_back("fault: " + fault);

    const Path path = path_of(fuzz_case);
    if (!after.exit_code) {
        broken.push_back("no exit code");
    } else {
        const std::set<unsigned> allowed = allowed_exit_codes(fuzz_case, path, after);
        if (!allowed.count(*after.exit_code)) {
            std::string codes;
            for (const unsigned code : allowed)
                codes += " " + std::to_string(code);
            broken.push_back("exit code " + std::to_string(*after.exit_code) + " where the path allows" + codes);
        }
    }
    if (!console_is_whole_texts_and_digit_pairs(after.console, texts_of(fuzz_case.program)))
        broken.push_back("the console is not a sequence of whole catalogue texts and digit pairs");
    check_calls(fuzz_case, after, broken);
    check_machine(fuzz_case, path, after, broken);
    return broken;
}

} // namespace fuzz
