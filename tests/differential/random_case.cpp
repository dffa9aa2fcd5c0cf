#include "tests/differential/random_case.h"

#include "programs/host/command_words.h"
#include "simulated_pc/machine_file.h"
#include "simulated_pc/machine_schema.h"
#include "tests/support/machine_value_kinds.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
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
        const uint16_t highest =
            uint16_t(sim::HIGH_MEMORY_END - 0xFFFF0 - m.lead_table.size() - sim::LEAD_TABLE_FIRST_WRITABLE);
        m.lead_table_segment = 0xFFFF;
        m.lead_table_offset = dice.percent(50) ? dice.pick<uint16_t>({lowest, highest})
                                               : uint16_t(lowest + dice.below(highest - lowest + 1));
        return;
    }
    const uint32_t first_linear = sim::DOS_TABLES_START - sim::LEAD_TABLE_FIRST_WRITABLE;
    const uint32_t last_linear = sim::DOS_TABLES_END - uint32_t(m.lead_table.size()) - sim::LEAD_TABLE_FIRST_WRITABLE;
    if (dice.percent(25)) {
        const uint32_t linear = dice.pick<uint32_t>(
            {first_linear, first_linear + 1, 0x0FFE, 0x0FFF, 0x1000, 0x1001, 0x1002, last_linear - 1, last_linear});
        const uint32_t paragraphs = dice.percent(50) ? 0 : uint32_t(dice.below(std::min(linear / 16, 0x0FFFu) + 1));
        m.lead_table_offset = uint16_t(linear % 16 + 16 * paragraphs);
        m.lead_table_segment = uint16_t((linear - m.lead_table_offset) / 16);
        return;
    }
    m.lead_table_offset =
        dice.percent(50) ? dice.pick<uint16_t>({0x0000, 0x0001, 0x0002, 0x000F, 0xFFFE, 0xFFFF}) : dice.word();
    const uint32_t offset = m.lead_table_offset;
    const uint32_t lowest = offset >= first_linear ? 0 : (first_linear - offset + 15) / 16;
    const uint32_t highest = (last_linear - offset) / 16;
    m.lead_table_segment = uint16_t(lowest + dice.below(highest - lowest + 1));
}

// What a random machine leans towards, by field: how often the field
// differs from the Japanese or the US PC, and the values the programs
// test for (for a list, its elements; for a list of pairs, the byte of
// each pair). A field without a row differs now and then, at random.
struct Leaning {
    std::string_view field;
    unsigned chance;
    std::vector<uint16_t> usual;
};

// A row for a field the machine no longer has would lean nothing, silently.
std::vector<Leaning> checked_leanings(std::vector<Leaning> rows)
{
    for (const Leaning& row : rows) {
        if (!sim::find_machine_field(row.field))
            throw std::logic_error("random_case.cpp leans " + std::string(row.field) + ", no field of MACHINE_FIELDS");
    }
    return rows;
}

const std::vector<Leaning>& leanings()
{
    static const std::vector<Leaning> rows = checked_leanings({
        {"lead_table", 100, {}}, // randomise_lead_table draws the kind and the bytes
        {"dos.major", 100, {3, 4, 5, 6, 7, 0x10, 0x14, 0x83, 0x85, 0x95}},
        {"dos.minor", 100, {0, 10, 20, 29, 30, 31, 99}},
        {"dos.oem", 100, {0x00, 0xFF}},
        {"nlsfunc", 100, {0xFF, 0xFF, 0xFF, 0x00, 0x01}},
        {"code_page", 100, {437, 932, 850}},
        {"code_page_refusal", 30, {2, 1, 5}},
        {"mode", 100, {0x03, 0x70, 0x73, 0x50, 0x4F, 0x12, 0x07, 0xFF}},
        {"vesa_mode", 15, {}},
        {"bios_modes", 35, {}},
        {"vesa_modes", 30, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107}},
        {"vesa_mode_bytes", 20, {0x03, 0x70, 0x12, 0x62}},
        {"vesa_mono_resets", 10, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x10F}},
        {"bios_mono_resets", 10, {0x78, 0x70, 0x08}},
        {"lead_table_modes", 15, {0x70, 0x71, 0x72, 0x73, 0x12}},
        {"status_lines", 100, {0, 1, 2}},
        {"rows_minus_one", 100, {24, 23, 49, 255, 0, 99}},
        {"bios_mode_rows", 30, {24, 29, 36, 42, 59}},
        {"vesa_mode_rows", 30, {24, 29, 36, 59}},
        {"columns", 100, {80, 40, 100, 132}},
        {"bios_mode_columns", 30, {40, 80, 100, 132}},
        {"vesa_mode_columns", 30, {80, 100, 128}},
    });
    return rows;
}

const Leaning& leaning_of(std::string_view field)
{
    static const Leaning none{"", 20, {}};
    for (const Leaning& row : leanings()) {
        if (row.field == field)
            return row;
    }
    return none;
}

// A number for a field: one of the usual ones most of the time.
template <typename T>
T random_number(Dice& dice, const std::vector<uint16_t>& usual, uint32_t maximum)
{
    if (!usual.empty() && dice.percent(75))
        return T(usual[dice.below(usual.size())] % (maximum + 1));
    return T(dice.below(uint64_t(maximum) + 1));
}

// The modes of type Key the machine already lists, for the keys of its
// lists of pairs: a BIOS that gives a mode rows mostly has that mode.
template <typename Key>
std::vector<Key> listed_keys(const sim::Machine& m, uint32_t maximum)
{
    std::vector<Key> keys;
    for (const sim::MachineField& field : sim::MACHINE_FIELDS) {
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), sim::LeadTableMember>) {
                    using Value = std::remove_cvref_t<decltype(m.*member)>;
                    if constexpr (std::is_same_v<Value, std::set<Key>>) {
                        for (const Key key : m.*member) {
                            if (key <= maximum)
                                keys.push_back(key);
                        }
                    }
                }
            },
            field.member);
    }
    return keys;
}

template <typename Value>
void randomise(Dice& dice, const sim::Machine& m, const Leaning& leaning, uint32_t maximum, Value& value)
{
    if constexpr (std::is_same_v<Value, bool>) {
        value = !value;
    } else if constexpr (std::is_integral_v<Value>) {
        value = random_number<Value>(dice, leaning.usual, maximum);
    } else if constexpr (IsOptional<Value>::value) {
        if (dice.percent(50))
            value.reset();
        else
            value = random_number<typename Value::value_type>(dice, leaning.usual, maximum);
    } else if constexpr (IsSet<Value>::value) {
        using Key = typename Value::key_type;
        value.clear();
        // A list of bytes is often a whole range of modes, one of words a few.
        const bool few = !std::is_same_v<Key, uint8_t> || (!leaning.usual.empty() && dice.percent(80));
        if (few) {
            for (size_t count = 1 + dice.below(fuzz::LIST_ENTRIES); count > 0; --count)
                value.insert(random_number<Key>(dice, leaning.usual, maximum));
        } else if (dice.percent(40)) {
            for (uint32_t key = 0; key <= maximum; ++key)
                value.insert(Key(key));
        } else {
            for (uint32_t key = 0; key <= maximum; ++key) {
                if (dice.percent(30))
                    value.insert(Key(key));
            }
        }
    } else {
        using Key = std::remove_const_t<typename Value::value_type::first_type>;
        const std::vector<Key> keys = listed_keys<Key>(m, maximum);
        value.clear();
        std::set<Key> taken;
        for (size_t count = 1 + dice.below(4); count > 0; --count) {
            const Key key = !keys.empty() && dice.percent(80) ? keys[dice.below(keys.size())]
                                                              : Key(dice.below(uint64_t(maximum) + 1));
            const uint8_t second = random_number<uint8_t>(dice, leaning.usual, 0xFF);
            if (!taken.insert(key).second)
                continue;
            if constexpr (std::is_same_v<Value, std::map<Key, uint8_t>>)
                value.emplace(key, second);
            else
                value.emplace_back(key, second);
        }
    }
}

// The table's first byte decides the environment; the rest is what a
// switch must leave alone or overwrite.
void randomise_lead_table(Dice& dice, sim::Machine& m)
{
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
}

} // namespace

fuzz::FuzzCase random_case(uint64_t seed, uint64_t index)
{
    Dice dice(seed * 0x9E3779B97F4A7C15u + index);
    fuzz::FuzzCase out;
    out.program = dice.percent(50) ? host::Program::tazu : host::Program::kobu;
    sim::Machine& m = out.machine;
    m = dice.percent(50) ? sim::default_machine() : sim::us_machine();

    // Every field, in the order of MACHINE_FIELDS, so that a new one is
    // drawn too; the pairs' modes come from the lists drawn before them.
    for (const sim::MachineField& field : sim::MACHINE_FIELDS) {
        const Leaning& leaning = leaning_of(field.name);
        if (!dice.percent(leaning.chance))
            continue;
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), sim::LeadTableMember>)
                    randomise_lead_table(dice, m);
                else
                    randomise(dice, m, leaning, field.maximum, m.*member);
            },
            field.member);
    }

    // What the fields must agree on: the table lies where pcsim's DOS
    // keeps its tables, and the display mostly runs in the mode the byte says.
    if (m.lead_table_kind == sim::LeadTableKind::present)
        place_lead_table(dice, m);
    else
        m.lead_table = sim::default_machine().lead_table; // a machine file keeps no bytes then
    if (dice.percent(80))
        m.display_mode = m.mode;

    out.tail = random_tail(dice);
    return out;
}

} // namespace differential
