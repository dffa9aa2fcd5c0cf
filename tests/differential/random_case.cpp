#include "tests/differential/random_case.h"

#include "programs/host/command_words.h"
#include "simulated_pc/machine_file.h"

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace differential {

namespace {

// mt19937_64 is the same generator everywhere; the distributions of
// <random> are not, so the dice use its raw output only.
class Dice {
public:
    explicit Dice(uint64_t seed) : engine_(seed) {}

    uint64_t below(uint64_t count) { return engine_() % count; }
    bool percent(unsigned chance) { return below(100) < chance; }
    uint8_t byte() { return uint8_t(engine_()); }
    uint16_t word() { return uint16_t(engine_()); }

    template <typename T>
    T pick(std::initializer_list<T> values)
    {
        return values.begin()[below(values.size())];
    }

    // One of `usual` most of the time, any byte otherwise.
    uint8_t usual_byte(std::initializer_list<uint8_t> usual, unsigned chance = 75)
    {
        return percent(chance) ? pick(usual) : byte();
    }

private:
    std::mt19937_64 engine_;
};

const char HEX_DIGITS[] = "0123456789ABCDEFabcdef";

std::string hex_digits(Dice& dice, size_t count)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i)
        digits += HEX_DIGITS[dice.below(sizeof HEX_DIGITS - 1)];
    return digits;
}

// A VESA mode the machines often accept, so that three digits reach both
// of the VESA path's answers.
std::string vesa_digits(Dice& dice)
{
    if (dice.percent(60))
        return "10" + std::string(1, "01234567"[dice.below(8)]);
    return hex_digits(dice, 3);
}

// The words of both grammars, from the profiles (programs/host/command_words.h).
struct GrammarWords {
    std::vector<std::string> switches;
    std::vector<std::string> reports;
    std::vector<std::string> help;
    std::string separators;
};

const GrammarWords& grammar_words()
{
    static const GrammarWords words = [] {
        GrammarWords all;
        const auto add = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
            for (const std::string& word : from) {
                if (std::find(to.begin(), to.end(), word) == to.end())
                    to.push_back(word);
            }
        };
        for (const host::Program program : {host::Program::tazu, host::Program::kobu}) {
            const host::CommandWords words = host::command_words(program);
            add(all.switches, words.switches);
            add(all.reports, words.reports);
            add(all.help, words.help);
            for (const char separator : words.separators) {
                if (all.separators.find(separator) == std::string::npos)
                    all.separators += separator;
            }
        }
        return all;
    }();
    return words;
}

const std::string& pick_from(Dice& dice, const std::vector<std::string>& words)
{
    return words[dice.below(words.size())];
}

// A word with each letter in either case, as the engine takes it.
std::string in_any_case(Dice& dice, std::string word)
{
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z' && dice.percent(40))
            c = char(c - 'A' + 'a');
    }
    return word;
}

std::string command_word(Dice& dice)
{
    const GrammarWords& words = grammar_words();
    switch (dice.below(14)) {
    case 0:
        return in_any_case(dice, pick_from(dice, words.switches));
    case 1: // a switch's first letters lead a longer word, or an unknown one
        return in_any_case(dice, pick_from(dice, words.switches) + dice.pick({'X', 'S', 'N', 'P', 'T'}));
    case 2: // a report, also as the first letter of a longer word
        return in_any_case(dice, pick_from(dice, words.reports) +
                                     (dice.percent(50) ? "" : dice.pick<const char*>({"ODE", "P", "INES", "0"})));
    case 3: // a help letter, also behind a separator
        return (dice.percent(30) ? std::string(1, words.separators[dice.below(words.separators.size())]) : "") +
               in_any_case(dice, pick_from(dice, words.help) + (dice.percent(20) ? "ELP" : ""));
    case 4:
        return hex_digits(dice, 1 + dice.below(2));
    case 5:
        return vesa_digits(dice);
    case 6: // a real mode, then a virtual one
        return hex_digits(dice, 1 + dice.below(3)) + std::string(1 + dice.below(3), ' ') +
               hex_digits(dice, 1 + dice.below(3));
    case 7:
        return hex_digits(dice, 4 + dice.below(3));
    case 8:
        return hex_digits(dice, 1 + dice.below(3)) + char(dice.pick({'/', '-', 'G', 'X', '\t', ':', '@'}));
    case 9:
        return std::string(1, char(dice.byte()));
    case 10:
        return "0C";
    case 11: // the environment report
    case 12:
    default:
        return "";
    }
}

std::string random_tail(Dice& dice)
{
    std::string tail;
    if (dice.percent(8)) { // any bytes at all
        const size_t length = dice.below(128);
        for (size_t i = 0; i < length; ++i)
            tail += char(dice.byte());
        return tail;
    }
    if (dice.percent(85))
        tail += ' ';
    const size_t words = 1 + dice.below(3);
    for (size_t word = 0; word < words; ++word) {
        const size_t separators = dice.below(3);
        for (size_t i = 0; i < separators; ++i)
            tail += dice.percent(80) ? ' ' : dice.pick({'/', '-', '\t'});
        tail += command_word(dice);
    }
    if (dice.percent(15)) // a line end inside the tail
        tail.insert(dice.below(tail.size() + 1), 1, dice.pick({'\r', '\n'}));
    if (dice.percent(10)) // blanks behind the command
        tail += std::string(1 + dice.below(4), ' ');
    if (dice.percent(6)) { // as long as DOS allows
        while (tail.size() < 127)
            tail += dice.percent(70) ? ' ' : char(dice.byte());
    }
    if (tail.size() > 127)
        tail.resize(127);
    return tail;
}

// The lead-byte table at a random address inside pcsim's DOS areas,
// offsets at the ends of a segment included, and often at the edges of
// the low area and of pcsim's first 4 KB, whose stores it handles apart.
void place_lead_table(Dice& dice, sim::Machine& m)
{
    // Now and then in the high memory area, where only segment FFFFh reaches.
    if (dice.percent(5)) {
        const uint16_t lowest = sim::HIGH_MEMORY_START - 0xFFFF0 - sim::LEAD_TABLE_FIRST_WRITABLE;
        const uint16_t highest = uint16_t(sim::HIGH_MEMORY_END - 0xFFFF0 - m.lead_table.size() - sim::LEAD_TABLE_FIRST_WRITABLE);
        m.lead_table_segment = 0xFFFF;
        m.lead_table_offset = dice.percent(50) ? dice.pick<uint16_t>({lowest, highest})
                                               : uint16_t(lowest + dice.below(highest - lowest + 1));
        return;
    }
    const uint32_t first_linear = sim::DOS_TABLES_START - sim::LEAD_TABLE_FIRST_WRITABLE;
    const uint32_t last_linear =
        sim::DOS_TABLES_END - uint32_t(m.lead_table.size()) - sim::LEAD_TABLE_FIRST_WRITABLE;
    if (dice.percent(25)) {
        const uint32_t linear = dice.pick<uint32_t>(
            {first_linear, first_linear + 1, 0x0FFE, 0x0FFF, 0x1000, 0x1001, 0x1002, last_linear - 1, last_linear});
        const uint32_t paragraphs = dice.percent(50) ? 0 : uint32_t(dice.below(std::min(linear / 16, 0x0FFFu) + 1));
        m.lead_table_offset = uint16_t(linear % 16 + 16 * paragraphs);
        m.lead_table_segment = uint16_t((linear - m.lead_table_offset) / 16);
        return;
    }
    m.lead_table_offset = dice.percent(50) ? dice.pick<uint16_t>({0x0000, 0x0001, 0x0002, 0x000F, 0xFFFE, 0xFFFF})
                                           : dice.word();
    const uint32_t offset = m.lead_table_offset;
    const uint32_t lowest = offset >= first_linear ? 0 : (first_linear - offset + 15) / 16;
    const uint32_t highest = (last_linear - offset) / 16;
    m.lead_table_segment = uint16_t(lowest + dice.below(highest - lowest + 1));
}

} // namespace

fuzz::FuzzCase random_case(uint64_t seed, uint64_t index)
{
    Dice dice(seed * 0x9E3779B97F4A7C15u + index);
    fuzz::FuzzCase out;
    out.program = dice.percent(50) ? host::Program::tazu : host::Program::kobu;
    sim::Machine& m = out.machine;
    m = dice.percent(50) ? sim::default_machine() : sim::us_machine();

    m.type_probe_answered = dice.percent(20);
    m.dos_major = dice.usual_byte({3, 4, 5, 6, 7, 0x10, 0x14, 0x83, 0x85, 0x95});
    m.dos_minor = dice.usual_byte({0, 10, 20, 29, 30, 31, 99});
    m.nlsfunc = dice.usual_byte({0xFF, 0x00, 0x01}, 85);
    m.code_page = dice.percent(85) ? dice.pick<uint16_t>({437, 932, 850}) : dice.word();
    m.code_page_settable = dice.percent(80);

    // The table's first byte decides the environment; the rest is what a
    // switch must leave alone or overwrite.
    if (dice.percent(25))
        m.lead_table[2] = dice.usual_byte({0xFF, 0xA1, 0x00, 0x81, 0x80, 0x01});
    if (dice.percent(15)) {
        for (uint8_t& byte : m.lead_table)
            byte = dice.byte();
    }
    const unsigned kind = unsigned(dice.below(100));
    if (kind < 8)
        m.lead_table_kind = sim::LeadTableKind::absent;
    else if (kind < 15)
        m.lead_table_kind = sim::LeadTableKind::segment0;
    if (m.lead_table_kind == sim::LeadTableKind::present)
        place_lead_table(dice, m);
    else
        m.lead_table = sim::default_machine().lead_table; // a machine file keeps no bytes then

    m.mode = dice.usual_byte({0x03, 0x70, 0x73, 0x50, 0x4F, 0x12, 0x07, 0xFF});
    m.display_mode = dice.percent(80) ? m.mode : dice.byte();
    if (dice.percent(15))
        m.vesa_mode = uint16_t(dice.word() & 0x0FFF);
    if (dice.percent(15)) {
        for (unsigned mode = 0; mode < 256; ++mode)
            m.bios_modes.insert(uint8_t(mode));
    } else if (dice.percent(20)) {
        m.bios_modes.clear();
        for (unsigned mode = 0; mode < 256; ++mode) {
            if (dice.percent(30))
                m.bios_modes.insert(uint8_t(mode));
        }
    }
    if (dice.percent(30)) {
        m.vesa_modes.clear();
        for (size_t count = dice.below(9); count > 0; --count)
            m.vesa_modes.insert(uint16_t(dice.percent(50) ? 0x100 + dice.below(8) : dice.word() & 0x0FFF));
    }
    for (const uint16_t mode : m.vesa_modes) {
        if (dice.percent(20))
            m.vesa_mode_bytes.emplace_back(mode, dice.usual_byte({0x03, 0x70, 0x12, 0x62}));
    }
    if (dice.percent(20))
        m.status_lines.reset();
    else
        m.status_lines = dice.usual_byte({0, 1, 2});
    m.rows_minus_one = dice.usual_byte({24, 23, 49, 255, 0, 99});
    // A BIOS that gives some modes other rows, and a no-clear bit left on
    // by an earlier mode set.
    if (dice.percent(30)) {
        for (const uint8_t mode : m.bios_modes) {
            if (mode < 0x80 && dice.percent(15))
                m.bios_mode_rows.emplace(mode, dice.usual_byte({24, 29, 36, 42, 59}));
        }
        for (const uint16_t mode : m.vesa_modes) {
            if (dice.percent(30))
                m.vesa_mode_rows.emplace(mode, dice.usual_byte({24, 29, 36, 59}));
        }
    }
    m.no_clear = dice.percent(10);
    // A BIOS that, in mode 07h, sets mode 03h before it refuses a VESA mode.
    if (dice.percent(10)) {
        for (size_t count = 1 + dice.below(4); count > 0; --count)
            m.vesa_mono_resets.insert(uint16_t(dice.percent(50) ? 0x100 + dice.below(16) : dice.word() & 0x0FFF));
    }

    // A BIOS that does the same for some BIOS modes, and one whose DOS/V
    // modes need the lead-byte table.
    if (dice.percent(10)) {
        for (size_t count = 1 + dice.below(3); count > 0; --count)
            m.bios_mono_resets.insert(dice.usual_byte({0x78, 0x70, 0x08}));
    }
    if (dice.percent(15)) {
        for (const uint8_t mode : {0x70, 0x71, 0x72, 0x73, 0x12})
            if (dice.percent(60))
                m.lead_table_modes.insert(uint8_t(mode));
    }
    // Registers the programs do not read, and columns per mode.
    m.dos_oem = dice.usual_byte({0x00, 0xFF});
    m.print_string_keeps_al = dice.percent(30);
    if (dice.percent(30))
        m.code_page_refusal.reset();
    m.columns = dice.usual_byte({80, 40, 100, 132});
    if (dice.percent(30)) {
        for (const uint8_t mode : m.bios_modes) {
            if (mode < 0x80 && dice.percent(15))
                m.bios_mode_columns.emplace(mode, dice.usual_byte({40, 80, 100, 132}));
        }
        for (const uint16_t mode : m.vesa_modes) {
            if (dice.percent(30))
                m.vesa_mode_columns.emplace(mode, dice.usual_byte({80, 100, 128}));
        }
    }

    out.tail = random_tail(dice);
    // Drawn last, so that the cases drawn before this field came stay as they were.
    m.trailing_blanks_in_tail = dice.percent(70);
    m.batch_words_split_at_delimiters = dice.percent(70);
    m.shell_has_for = dice.percent(70);
    m.for_set_split_at_commas = dice.percent(70);
    m.unknown_command_named = dice.percent(30);
    m.syntax_error_message = uint8_t(dice.percent(50) ? 0 : dice.percent(50) ? 1 : 2);
    m.batch_line_cut_at_buffer = dice.percent(70);
    m.output_after_failed_input = dice.percent(70);
    return out;
}

} // namespace differential
