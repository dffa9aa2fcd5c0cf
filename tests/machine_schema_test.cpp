// The machine's fields are listed once, in MACHINE_FIELDS; everything that
// restates them is held to that list here: the case tables' MachineChange,
// the fuzz input's machine block, the machine file and the docs' table.
#include "simulated_pc/machine_file.h"
#include "simulated_pc/machine_schema.h"
#include "tests/fuzz/fuzz_case.h"
#include "tests/support/run_case.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// For each field, a MachineChange that changes it. A field of the machine
// that MachineChange cannot change is a row missing here.
struct FieldChange {
    std::string field;
    MachineChange change;
};

std::ostream& operator<<(std::ostream& out, const FieldChange& row)
{
    return out << row.field;
}

const std::vector<FieldChange>& field_changes()
{
    static const std::vector<FieldChange> rows = {
        {"dos.type_probe_answered", {.type_probe_answered = true}},
        {"dos.major", {.dos_major = 0x84}},
        {"dos.minor", {.dos_minor = 2}},
        {"dos.oem", {.dos_oem = 0xFF}},
        {"dos.print_string_keeps_al", {.print_string_keeps_al = true}},
        {"nlsfunc", {.nlsfunc = 0x00}},
        {"code_page", {.code_page = 437}},
        {"code_page_settable", {.code_page_settable = false}},
        {"code_page_refusal", {.code_page_refusal = no_code_page_refusal}},
        {"trailing_blanks_in_tail", {.trailing_blanks_in_tail = false}},
        {"batch_words_split_at_delimiters", {.batch_words_split_at_delimiters = false}},
        {"for_set_split_at_commas", {.for_set_split_at_commas = false}},
        {"batch_line_cut_at_buffer", {.batch_line_cut_at_buffer = false}},
        {"output_after_failed_input", {.output_after_failed_input = false}},
        {"shell_has_for", {.shell_has_for = false}},
        {"unknown_command_named", {.unknown_command_named = true}},
        {"syntax_error_message", {.syntax_error_message = 2}},
        {"lead_table", {.lead_table_kind = sim::LeadTableKind::segment0}},
        {"lead_table_segment", {.lead_table_segment = 0x1000}},
        {"lead_table_offset", {.lead_table_offset = 0x0000}},
        {"mode", {.mode = 0x70}},
        {"no_clear", {.no_clear = true}},
        {"display_mode", {.bios_modes_set_before = {0x12}}},
        {"vesa_mode", {.vesa_modes_set_before = {0x101}}},
        {"bios_modes", {.bios_modes_added = {0x6A}}},
        {"vesa_modes", {.vesa_modes_added = {0x110}}},
        {"vesa_mode_bytes", {.vesa_mode_bytes = {{0x101, 0x69}}}},
        {"vesa_mono_resets", {.vesa_mono_resets = {0x108}}},
        {"bios_mono_resets", {.bios_mono_resets = {0x78}}},
        {"lead_table_modes", {.lead_table_modes = {0x70, 0x71}}},
        {"status_lines", {.status_lines = no_status_service}},
        {"rows_minus_one", {.rows_minus_one = 24}},
        {"bios_mode_rows", {.bios_mode_rows = {{0x12, 29}}}},
        {"vesa_mode_rows", {.vesa_mode_rows = {{0x101, 29}}}},
        {"columns", {.columns = 100}},
        {"bios_mode_columns", {.bios_mode_columns = {{0x70, 100}}}},
        {"vesa_mode_columns", {.vesa_mode_columns = {{0x102, 100}}}},
    };
    return rows;
}

TEST(MachineSchema, EveryFieldHasOneRowOfChanges)
{
    std::set<std::string> listed;
    for (const FieldChange& row : field_changes()) {
        EXPECT_NE(sim::find_machine_field(row.field), nullptr) << row.field << " is no field of MACHINE_FIELDS";
        EXPECT_TRUE(listed.insert(row.field).second) << row.field << " has two rows";
    }
    for (const sim::MachineField& field : sim::MACHINE_FIELDS)
        EXPECT_TRUE(listed.count(std::string(field.name)))
            << "MachineChange (tests/support/run_case.h) has no row here for the field " << field.name;
}

class FieldOfTheMachine : public testing::TestWithParam<FieldChange> {};

// The change reaches the machine, the file keeps it and so does the fuzz
// input's block: a field any of them loses fails here.
TEST_P(FieldOfTheMachine, IsKeptByTheFileAndTheFuzzBlock)
{
    const FieldChange& row = GetParam();
    const sim::MachineField* field = sim::find_machine_field(row.field);
    ASSERT_NE(field, nullptr);
    const sim::Machine changed = changed_machine(row.change);
    ASSERT_FALSE(sim::same_field(*field, changed, sim::default_machine())) << "the change leaves " << row.field;

    const std::string text = sim::format_machine(changed);
    const sim::Machine loaded = sim::parse_machine(text);
    EXPECT_TRUE(sim::same_field(*field, loaded, changed)) << text;
    EXPECT_TRUE(loaded == changed) << text;

    // COMMAND.COM's way with a typed line is pcsim's prompt's, before the
    // engine runs: the engine's fuzz input has no room for it, nor use.
    if (row.field == "trailing_blanks_in_tail" || row.field == "batch_words_split_at_delimiters" ||
        row.field == "for_set_split_at_commas" || row.field == "batch_line_cut_at_buffer" || row.field == "output_after_failed_input" || row.field == "shell_has_for" || row.field == "unknown_command_named" || row.field == "syntax_error_message")
        return;
    const auto input = fuzz::encode_case({host::Program::tazu, " M", changed});
    ASSERT_TRUE(input.has_value()) << "the fuzz block cannot hold the machine with " << row.field << " changed:\n"
                                   << text;
    const fuzz::FuzzCase decoded = fuzz::decode_case(input->data(), input->size());
    EXPECT_TRUE(sim::same_field(*field, decoded.machine, changed)) << fuzz::describe_case(decoded);
    EXPECT_TRUE(decoded.machine == changed) << fuzz::describe_case(decoded);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldOfTheMachine, testing::ValuesIn(field_changes()),
                         [](const testing::TestParamInfo<FieldChange>& info) { return test_name(info.param.field); });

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
            EXPECT_TRUE(has(field.name.substr(0, dot))) << "tests/fuzz/machine_file.dict lacks " << field.name;
        }
        EXPECT_TRUE(has(field.name.substr(dot + 1))) << "tests/fuzz/machine_file.dict lacks " << field.name;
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
    EXPECT_EQ(docs.substr(start, end - start), expected)
        << "docs/pcsim.md's table of machine fields should read:\n"
        << expected;
}

} // namespace
