// The machine's fields are listed once, in MACHINE_FIELDS; what is made
// from that list is tried on every field here: the machine file, the fuzz
// input's machine block, the fuzzer's dictionary and the docs' table.
#include "simulated_pc/machine_file.h"
#include "simulated_pc/machine_schema.h"
#include "tests/fuzz/fuzz_case.h"
#include "tests/support/run_case.h"
#include "tests/support/test_files.h"
#include "tests/support/machine_value_kinds.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

namespace {

// `value` changed to another value the field can hold.
template <typename Value>
void change(Value& value, uint32_t maximum)
{
    if constexpr (std::is_same_v<Value, bool>) {
        value = !value;
    } else if constexpr (std::is_integral_v<Value>) {
        value = Value((value + 1u) % (maximum + 1));
    } else if constexpr (IsOptional<Value>::value) {
        if (value)
            value.reset();
        else
            value = typename Value::value_type(maximum);
    } else if constexpr (IsSet<Value>::value) {
        uint32_t key = maximum;
        while (value.contains(typename Value::key_type(key)))
            --key;
        value.insert(typename Value::key_type(key));
    } else {
        using Key = std::remove_const_t<typename Value::value_type::first_type>;
        if constexpr (std::is_same_v<Value, std::map<Key, uint8_t>>)
            value.emplace(Key(maximum), 29);
        else
            value.emplace_back(Key(maximum), 0x69);
    }
}

// The default machine with `field` alone changed.
sim::Machine with_field_changed(const sim::MachineField& field)
{
    sim::Machine machine = sim::default_machine();
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), sim::LeadTableMember>)
                machine.lead_table_kind = sim::LeadTableKind::segment0;
            else
                change(machine.*member, field.maximum);
        },
        field.member);
    return machine;
}

class FieldOfTheMachine : public testing::TestWithParam<sim::MachineField> {};

// The file keeps a changed field and so does the fuzz input's block: a
// field either of them loses fails here.
TEST_P(FieldOfTheMachine, IsKeptByTheFileAndTheFuzzBlock)
{
    const sim::MachineField& field = GetParam();
    const sim::Machine changed = with_field_changed(field);
    ASSERT_FALSE(sim::same_field(field, changed, sim::default_machine())) << "the change leaves " << field.name;

    const std::string text = sim::format_machine(changed);
    const sim::Machine loaded = sim::parse_machine(text);
    EXPECT_TRUE(sim::same_field(field, loaded, changed)) << text;
    EXPECT_TRUE(loaded == changed) << text;

    const auto input = fuzz::encode_case({host::Program::tazu, " M", changed});
    ASSERT_TRUE(input.has_value()) << "the fuzz block cannot hold the machine with " << field.name << " changed:\n"
                                   << text;
    const fuzz::FuzzCase decoded = fuzz::decode_case(input->data(), input->size());
    EXPECT_TRUE(sim::same_field(field, decoded.machine, changed)) << fuzz::describe_case(decoded);
    EXPECT_TRUE(decoded.machine == changed) << fuzz::describe_case(decoded);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldOfTheMachine, testing::ValuesIn(sim::MACHINE_FIELDS),
                         [](const testing::TestParamInfo<sim::MachineField>& info) {
                             return test_name(std::string(info.param.name));
                         });

// Every case of the tables keeps its machine through the fuzz block, as
// the seed corpus needs.
// The field lead_table differs between two machines in its bytes only
// where the table is present: an absent one's bytes are not the field's.
TEST(MachineSchema, TablesDifferOnlyWherePresent)
{
    const sim::MachineField& field = *sim::find_machine_field("lead_table");
    sim::Machine a = sim::default_machine();
    sim::Machine b = a;
    b.lead_table[2] = 0x80;
    EXPECT_FALSE(sim::same_field(field, a, b));
    a.lead_table_kind = b.lead_table_kind = sim::LeadTableKind::absent;
    EXPECT_TRUE(sim::same_field(field, a, b));
    b.lead_table_kind = sim::LeadTableKind::segment0;
    EXPECT_FALSE(sim::same_field(field, a, b));
}

TEST(MachineSchema, FuzzBlockHoldsEveryCaseMachine)
{
    for (const RunCase& run_case : all_cases()) {
        const sim::SimulatedPc pc = start_machine(run_case);
        const std::string tail(pc.command_tail.begin() + 1, pc.command_tail.begin() + 1 + pc.command_tail[0]);
        const auto input = fuzz::encode_case({run_case.program, tail, pc.machine});
        ASSERT_TRUE(input.has_value()) << run_case.name;
        const fuzz::FuzzCase decoded = fuzz::decode_case(input->data(), input->size());
        EXPECT_TRUE(decoded.machine == pc.machine) << run_case.name;
        EXPECT_EQ(decoded.tail, tail) << run_case.name;
        EXPECT_EQ(decoded.program, run_case.program) << run_case.name;
    }
}

// The machine-file fuzzer's dictionary has every key of the file.
TEST(MachineSchema, FuzzDictionaryHasEveryKey)
{
    const std::string dictionary = read_file(MACHINE_FILE_DICTIONARY);
    // A key "mode" is the dictionary's line "\"mode\"".
    auto has = [&](std::string_view key) {
        return dictionary.find(R"("\")" + std::string(key) + R"(\"")") != std::string::npos;
    };
    for (const sim::MachineField& field : sim::MACHINE_FIELDS) {
        const size_t dot = field.name.find('.');
        if (dot != std::string_view::npos) {
            EXPECT_TRUE(has(field.name.substr(0, dot))) << "the machine-file dictionary lacks " << field.name;
        }
        EXPECT_TRUE(has(field.name.substr(dot + 1))) << "the machine-file dictionary lacks " << field.name;
    }
}

// The table of docs/pcsim.md is the one MACHINE_FIELDS prints.
TEST(MachineSchema, DocsTableIsTheFieldsTable)
{
    const std::string docs = read_file(PCSIM_DOCS);
    const std::string expected = sim::machine_fields_markdown();
    const std::string header = expected.substr(0, expected.find('\n') + 1);
    const size_t start = docs.find(header);
    ASSERT_NE(start, std::string::npos) << "docs/pcsim.md has no table starting with " << header;
    // The table runs to the first line that is no row.
    size_t end = start;
    while (end < docs.size() && docs[end] == '|')
        end = docs.find('\n', end) + 1;
    EXPECT_EQ(docs.substr(start, end - start), expected) << "docs/pcsim.md's table of machine fields should read:\n"
                                                         << expected;
}

} // namespace
