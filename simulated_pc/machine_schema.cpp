/*
 * Answers questions about the machine's fields by walking MACHINE_FIELDS, so that a row added
 * there is picked up here without a further list. The lookup and the table writer loop over the
 * rows; the comparison and the wording visit a row's `member`, whose type picks the branch at
 * compile time. The lead-byte table has a branch of its own in both, since its row carries a tag
 * and not a pointer into Machine. Nothing here keeps state or changes a machine.
 */
#include "simulated_pc/machine_schema.h"

#include "simulated_pc/machine_file.h"

#include <type_traits>

namespace sim {

// Matches the whole name, dot included and case kept: "dos.major" finds its row, while "major" and
// "dos" find none. The pointer leads into the constant table itself, so it stays valid for the
// whole run and the caller frees nothing. An unknown name gives nullptr, which the caller has to
// test for before using the row.
const MachineField* find_machine_field(std::string_view name)
{
    for (const MachineField& field : MACHINE_FIELDS) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Compares one row's value only. The lead-byte table's segment and offset have rows of their own,
// so two machines whose tables hold the same bytes at different addresses are the same in
// `lead_table` and differ in `lead_table_segment` or `lead_table_offset`.
bool same_field(const MachineField& field, const Machine& a, const Machine& b)
{
    return std::visit(
        [&](auto member) {
            // The tag cannot stand behind `.*`, so this must be `if constexpr`: an ordinary `if`
            // would still compile the other branch for it and fail. Bytes count only when the kind
            // is `present`: two machines that are both absent are equal even if one still holds
            // old bytes. Testing the kind of `a` alone is enough, because the comparison in front
            // has already found both kinds equal.
            if constexpr (std::is_same_v<decltype(member), LeadTableMember>)
                return a.lead_table_kind == b.lead_table_kind &&
                       (a.lead_table_kind != LeadTableKind::present || a.lead_table == b.lead_table);
            else
                return a.*member == b.*member;
        },
        field.member);
}

namespace {

// The lower bound is 0 for every number a field takes, so a row stores its maximum alone: 0xFF
// gives "0-255", 0x7F gives "0-127", 0xFFFF gives "0-65535".
std::string range(uint32_t maximum)
{
    return "0-" + std::to_string(maximum);
}

} // namespace

// Derives the words from the member's type and the row's `maximum`, so they follow when either
// changes. An optional number with maximum 0xFFFF reads "0-65535 or null"; a set of numbers with
// maximum 0x7F reads "a list of 0-127".
std::string field_value_words(const MachineField& field)
{
    using Pairs = std::vector<std::pair<uint16_t, uint8_t>>;
    // Built for every row but used only by the two pair forms at the end; elsewhere `field.pair`
    // is empty and the text is dropped. With "BIOS mode, rows minus one" and 0x7F it gives "pairs
    // `[BIOS mode, rows minus one]`, 0-127 and 0-255". The second range is fixed because the
    // second number of each pair type is a uint8_t.
    const std::string pair = "pairs `[" + std::string(field.pair) + "]`, " + range(field.maximum) + " and 0-255";
    // The lambda names its return type because std::visit wants the same one for every
    // alternative, and the branches below return string literals as well as strings.
    return std::visit(
        [&](auto member) -> std::string {
            using Member = decltype(member);
            // This has to come before the `else`, whose `.*member` does not compile for the tag.
            // The limits given are those of the table's length in bytes; the row's `maximum` plays
            // no part in the wording.
            if constexpr (std::is_same_v<Member, LeadTableMember>) {
                return std::to_string(LEAD_TABLE_MIN_BYTES) + " to " + std::to_string(LEAD_TABLE_MAX_BYTES) +
                       " bytes, `\"absent\"` or `\"segment0\"`";
            } else {
                using Value = std::remove_cvref_t<decltype(std::declval<Machine>().*member)>;
                // The chain tests exact types, and its last `else` takes whatever is left, at
                // present the two maps, whose keys are unique, hence "each mode once". A new
                // alternative in MachineMember would compile without a branch here if it were a
                // pointer to a member, and would be described as pairs, so give it a branch of its
                // own above the last one.
                if constexpr (std::is_same_v<Value, bool>)
                    return "true or false";
                else if constexpr (std::is_same_v<Value, uint8_t> || std::is_same_v<Value, uint16_t>)
                    return range(field.maximum);
                else if constexpr (std::is_same_v<Value, std::optional<uint8_t>> ||
                                   std::is_same_v<Value, std::optional<uint16_t>>)
                    return range(field.maximum) + " or null";
                else if constexpr (std::is_same_v<Value, std::set<uint8_t>> || std::is_same_v<Value, std::set<uint16_t>>)
                    return "a list of " + range(field.maximum);
                else if constexpr (std::is_same_v<Value, Pairs>)
                    return "a list of " + pair;
                else
                    return "a list of " + pair + ", each mode once";
            }
        },
        field.member);
}

// Rows come out in the order of MACHINE_FIELDS, each on a line of its own; `dos.major` gives "|
// `dos.major` | 0-255 | AL of INT 21h AX=3000h |". The texts go in unescaped, so a \"|\" in a
// row's name, pair or meaning would start a new cell, and a line break would end the row.
std::string machine_fields_markdown()
{
    std::string table = "| Field | Value | Meaning |\n|---|---|---|\n";
    for (const MachineField& field : MACHINE_FIELDS)
        table += "| `" + std::string(field.name) + "` | " + field_value_words(field) + " | " +
                 std::string(field.meaning) + " |\n";
    return table;
}

} // namespace sim
