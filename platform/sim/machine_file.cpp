#include "platform/sim/machine_file.h"

#include "platform/sim/host_text.h"
#include "platform/sim/input_file.h"
#include "platform/sim/output_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

using nlohmann::ordered_json;

MachineFileError::MachineFileError(std::string field, const std::string& problem)
    : std::runtime_error(field.empty() ? problem : "field `" + field + "`: " + problem), field_(std::move(field))
{
}

namespace {

std::string type_name(const ordered_json& value)
{
    if (value.is_number_float())
        return "a fraction";
    if (value.is_number())
        return "a number";
    if (value.is_string())
        return "a string";
    if (value.is_boolean())
        return "true or false";
    if (value.is_null())
        return "null";
    if (value.is_array())
        return "an array";
    return "an object";
}

// A number as the messages write it, with its base: "03h".
std::string hex_h(uint32_t value, int digits)
{
    return hex(value, digits) + "h";
}

// A whole number from 0 to `maximum`.
uint32_t read_number(const ordered_json& value, const std::string& field, uint32_t maximum)
{
    const std::string wanted = "expected a whole number from 0 to " + std::to_string(maximum);
    if (value.is_number_float()) {
        // JSON keeps 3.0, 1e2 and 99999999999999999999 as doubles; say what is wrong with the number itself.
        const double number = value.get<double>();
        if (!(number >= 0 && number <= double(maximum)))
            throw MachineFileError(field, value.dump() + " is out of range (0 to " + std::to_string(maximum) + ")");
        if (number == std::floor(number))
            throw MachineFileError(field, wanted + ", found " + value.dump() +
                                              ", a whole number written with a decimal point or an exponent; write " +
                                              std::to_string(uint64_t(number)));
        throw MachineFileError(field, wanted + ", found a fraction, " + value.dump());
    }
    if (!value.is_number_integer())
        throw MachineFileError(field, wanted + ", found " + type_name(value));
    if (value.is_number_unsigned() ? value.get<uint64_t>() > maximum : value.get<int64_t>() < 0 || value.get<int64_t>() > int64_t(maximum))
        throw MachineFileError(field, value.dump() + " is out of range (0 to " + std::to_string(maximum) + ")");
    return value.get<uint32_t>();
}

uint8_t read_byte(const ordered_json& value, const std::string& field)
{
    return uint8_t(read_number(value, field, 0xFF));
}

uint16_t read_word(const ordered_json& value, const std::string& field)
{
    return uint16_t(read_number(value, field, 0xFFFF));
}

bool read_bool(const ordered_json& value, const std::string& field)
{
    if (!value.is_boolean())
        throw MachineFileError(field, "expected true or false, found " + type_name(value));
    return value.get<bool>();
}

const ordered_json& read_array(const ordered_json& value, const std::string& field)
{
    if (!value.is_array())
        throw MachineFileError(field, "expected an array, found " + type_name(value));
    return value;
}

std::string element(const std::string& field, size_t index)
{
    return field + "[" + std::to_string(index) + "]";
}

void read_dos(const ordered_json& value, Machine& machine)
{
    if (!value.is_object())
        throw MachineFileError("dos", "expected an object, found " + type_name(value));
    for (const auto& [key, field_value] : value.items()) {
        const std::string field = "dos." + key;
        if (key == "type_probe_answered")
            machine.type_probe_answered = read_bool(field_value, field);
        else if (key == "major")
            machine.dos_major = read_byte(field_value, field);
        else if (key == "minor")
            machine.dos_minor = read_byte(field_value, field);
        else
            throw MachineFileError(field, "unknown field (known: type_probe_answered, major, minor)");
    }
}

void read_lead_table(const ordered_json& value, Machine& machine)
{
    const std::string field = "lead_table";
    if (value.is_string()) {
        if (value == "absent")
            machine.lead_table_kind = LeadTableKind::absent;
        else if (value == "segment0")
            machine.lead_table_kind = LeadTableKind::segment0;
        else
            throw MachineFileError(field, "expected an array of bytes, \"absent\" or \"segment0\", found " +
                                              value.dump());
        return;
    }
    if (!value.is_array())
        throw MachineFileError(field, "expected an array of bytes, \"absent\" or \"segment0\", found " +
                                          type_name(value));
    if (value.size() < LEAD_TABLE_MIN_BYTES || value.size() > LEAD_TABLE_MAX_BYTES)
        throw MachineFileError(field, std::to_string(value.size()) + " bytes; the table needs from " +
                                          std::to_string(LEAD_TABLE_MIN_BYTES) + " to " +
                                          std::to_string(LEAD_TABLE_MAX_BYTES) +
                                          " bytes from position -2 on (length word, two ranges, end pair, one more range)");
    machine.lead_table_kind = LeadTableKind::present;
    machine.lead_table.clear();
    for (size_t index = 0; index < value.size(); ++index)
        machine.lead_table.push_back(read_byte(value[index], element(field, index)));
}

template <typename Set, typename Reader>
Set read_set(const ordered_json& value, const std::string& field, Reader reader)
{
    Set modes;
    const ordered_json& array = read_array(value, field);
    for (size_t index = 0; index < array.size(); ++index)
        modes.insert(reader(array[index], element(field, index)));
    return modes;
}

std::vector<std::pair<uint16_t, uint8_t>> read_vesa_mode_bytes(const ordered_json& value)
{
    const std::string field = "vesa_mode_bytes";
    std::vector<std::pair<uint16_t, uint8_t>> pairs;
    const ordered_json& array = read_array(value, field);
    for (size_t index = 0; index < array.size(); ++index) {
        const std::string pair_field = element(field, index);
        if (!array[index].is_array() || array[index].size() != 2)
            throw MachineFileError(pair_field, "expected a pair [VESA mode, mode byte], found " +
                                                   array[index].dump());
        pairs.emplace_back(read_word(array[index][0], element(pair_field, 0)),
                           read_byte(array[index][1], element(pair_field, 1)));
    }
    return pairs;
}

// Pairs [mode, rows minus one], each mode at most once.
template <typename Mode>
std::map<Mode, uint8_t> read_mode_rows(const ordered_json& value, const std::string& field, uint32_t highest_mode,
                                       const char* mode_name)
{
    std::map<Mode, uint8_t> rows;
    std::map<Mode, size_t> listed_at;
    const ordered_json& array = read_array(value, field);
    for (size_t index = 0; index < array.size(); ++index) {
        const std::string pair_field = element(field, index);
        if (!array[index].is_array() || array[index].size() != 2)
            throw MachineFileError(pair_field, std::string("expected a pair [") + mode_name +
                                                   ", rows minus one], found " + array[index].dump());
        const std::string mode_field = element(pair_field, 0);
        const Mode mode = Mode(read_number(array[index][0], mode_field, highest_mode));
        if (const auto earlier = listed_at.find(mode); earlier != listed_at.end())
            throw MachineFileError(mode_field, "mode " + std::to_string(mode) + " (" +
                                                   hex_h(mode, mode > 0xFF ? 3 : 2) + ") is listed twice (first in `" +
                                                   element(field, earlier->second) + "`)");
        listed_at[mode] = index;
        rows[mode] = read_byte(array[index][1], element(pair_field, 1));
    }
    return rows;
}

template <typename Mode>
ordered_json mode_rows_to_json(const std::map<Mode, uint8_t>& rows)
{
    ordered_json pairs = ordered_json::array();
    for (const auto& [mode, rows_minus_one] : rows)
        pairs.push_back({mode, rows_minus_one});
    return pairs;
}

} // namespace

void check_machine(const Machine& machine)
{
    if (machine.lead_table_kind != LeadTableKind::present)
        return;
    if (machine.lead_table.size() < LEAD_TABLE_MIN_BYTES || machine.lead_table.size() > LEAD_TABLE_MAX_BYTES)
        throw MachineFileError("lead_table", std::to_string(machine.lead_table.size()) + " bytes; the table needs from " +
                                                 std::to_string(LEAD_TABLE_MIN_BYTES) + " to " +
                                                 std::to_string(LEAD_TABLE_MAX_BYTES));
    const int64_t first = int64_t(machine.lead_table_linear()) + LEAD_TABLE_FIRST_WRITABLE;
    const int64_t end = first + int64_t(machine.lead_table.size());
    const bool in_low_memory = first >= int64_t(DOS_TABLES_START) && end <= int64_t(DOS_TABLES_END);
    const bool in_high_memory = first >= int64_t(HIGH_MEMORY_START) && end <= int64_t(HIGH_MEMORY_END);
    if (!in_low_memory && !in_high_memory)
        throw MachineFileError("lead_table_segment",
                               "with `lead_table_offset`, the table's bytes lie at " + hex_h(uint32_t(first), 5) +
                                   "-" + hex_h(uint32_t(end - 1), 5) + ", outside DOS's memory, " +
                                   hex_h(DOS_TABLES_START, 5) + "-" + hex_h(DOS_TABLES_END - 1, 5) + " or " +
                                   hex_h(HIGH_MEMORY_START, 6) + "-" + hex_h(HIGH_MEMORY_END - 1, 6));
}

Machine machine_from_json(const ordered_json& document)
{
    if (!document.is_object())
        throw MachineFileError("", "a machine file holds one JSON object, found " + type_name(document));
    Machine machine = default_machine();
    bool display_mode_given = false;

    const std::map<std::string, std::function<void(const ordered_json&)>> readers = {
        {"description",
         [&](const ordered_json& value) {
             if (!value.is_string())
                 throw MachineFileError("description", "expected a string, found " + type_name(value));
         }},
        {"dos", [&](const ordered_json& value) { read_dos(value, machine); }},
        {"nlsfunc", [&](const ordered_json& value) { machine.nlsfunc = read_byte(value, "nlsfunc"); }},
        {"code_page", [&](const ordered_json& value) { machine.code_page = read_word(value, "code_page"); }},
        {"code_page_settable",
         [&](const ordered_json& value) { machine.code_page_settable = read_bool(value, "code_page_settable"); }},
        {"trailing_blanks_in_tail",
         [&](const ordered_json& value) {
             machine.trailing_blanks_in_tail = read_bool(value, "trailing_blanks_in_tail");
         }},
        {"lead_table", [&](const ordered_json& value) { read_lead_table(value, machine); }},
        {"lead_table_segment",
         [&](const ordered_json& value) { machine.lead_table_segment = read_word(value, "lead_table_segment"); }},
        {"lead_table_offset",
         [&](const ordered_json& value) { machine.lead_table_offset = read_word(value, "lead_table_offset"); }},
        {"mode", [&](const ordered_json& value) { machine.mode = read_byte(value, "mode"); }},
        {"no_clear", [&](const ordered_json& value) { machine.no_clear = read_bool(value, "no_clear"); }},
        {"display_mode",
         [&](const ordered_json& value) {
             machine.display_mode = read_byte(value, "display_mode");
             display_mode_given = true;
         }},
        {"vesa_mode",
         [&](const ordered_json& value) {
             if (value.is_null())
                 machine.vesa_mode.reset();
             else
                 machine.vesa_mode = read_word(value, "vesa_mode");
         }},
        {"bios_modes",
         [&](const ordered_json& value) { machine.bios_modes = read_set<std::set<uint8_t>>(value, "bios_modes", read_byte); }},
        {"vesa_modes",
         [&](const ordered_json& value) {
             machine.vesa_modes = read_set<std::set<uint16_t>>(value, "vesa_modes", read_word);
         }},
        {"vesa_mode_bytes", [&](const ordered_json& value) { machine.vesa_mode_bytes = read_vesa_mode_bytes(value); }},
        {"vesa_mono_resets",
         [&](const ordered_json& value) {
             machine.vesa_mono_resets = read_set<std::set<uint16_t>>(value, "vesa_mono_resets", read_word);
         }},
        {"status_lines",
         [&](const ordered_json& value) {
             if (value.is_null())
                 machine.status_lines.reset();
             else
                 machine.status_lines = read_byte(value, "status_lines");
         }},
        {"rows_minus_one", [&](const ordered_json& value) { machine.rows_minus_one = read_byte(value, "rows_minus_one"); }},
        {"bios_mode_rows",
         [&](const ordered_json& value) {
             // Bit 7 of AL is the no-clear flag, so no BIOS mode has it.
             machine.bios_mode_rows = read_mode_rows<uint8_t>(value, "bios_mode_rows", 0x7F, "BIOS mode");
         }},
        {"vesa_mode_rows",
         [&](const ordered_json& value) {
             machine.vesa_mode_rows = read_mode_rows<uint16_t>(value, "vesa_mode_rows", 0xFFFF, "VESA mode");
         }},
    };

    for (const auto& [key, value] : document.items()) {
        const auto reader = readers.find(key);
        if (reader == readers.end())
            throw MachineFileError(key, "unknown field");
        reader->second(value);
    }
    if (!display_mode_given)
        machine.display_mode = machine.mode;
    check_machine(machine);
    return machine;
}

ordered_json machine_to_json(const Machine& machine)
{
    ordered_json document;
    document["dos"] = {{"type_probe_answered", machine.type_probe_answered},
                       {"major", machine.dos_major},
                       {"minor", machine.dos_minor}};
    document["nlsfunc"] = machine.nlsfunc;
    document["code_page"] = machine.code_page;
    document["code_page_settable"] = machine.code_page_settable;
    document["trailing_blanks_in_tail"] = machine.trailing_blanks_in_tail;
    switch (machine.lead_table_kind) {
    case LeadTableKind::present:
        document["lead_table"] = machine.lead_table;
        break;
    case LeadTableKind::absent:
        document["lead_table"] = "absent";
        break;
    case LeadTableKind::segment0:
        document["lead_table"] = "segment0";
        break;
    }
    document["lead_table_segment"] = machine.lead_table_segment;
    document["lead_table_offset"] = machine.lead_table_offset;
    document["mode"] = machine.mode;
    document["no_clear"] = machine.no_clear;
    document["display_mode"] = machine.display_mode;
    document["vesa_mode"] = machine.vesa_mode ? ordered_json(*machine.vesa_mode) : ordered_json(nullptr);
    document["bios_modes"] = machine.bios_modes;
    document["vesa_modes"] = machine.vesa_modes;
    document["vesa_mode_bytes"] = ordered_json::array();
    for (const auto& [vesa, mode_byte] : machine.vesa_mode_bytes)
        document["vesa_mode_bytes"].push_back({vesa, mode_byte});
    document["vesa_mono_resets"] = machine.vesa_mono_resets;
    document["status_lines"] = machine.status_lines ? ordered_json(*machine.status_lines) : ordered_json(nullptr);
    document["rows_minus_one"] = machine.rows_minus_one;
    document["bios_mode_rows"] = mode_rows_to_json(machine.bios_mode_rows);
    document["vesa_mode_rows"] = mode_rows_to_json(machine.vesa_mode_rows);
    return document;
}

std::string format_machine(const Machine& machine)
{
    // A field a line, so that a saved machine reads and diffs like the README's example.
    const ordered_json document = machine_to_json(machine);
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, value] : document.items()) {
        if (!first)
            text += ",\n";
        first = false;
        text += "  " + ordered_json(key).dump() + ": " + value.dump();
    }
    return text + "\n}\n";
}

namespace {

// nlohmann's messages start with their own tag, "[json.exception.parse_error.101] ".
std::string without_tag(const char* message)
{
    const char* text = std::strstr(message, "] ");
    return text ? text + 2 : message;
}

// The DOM parser of nlohmann::json, with two more refusals: a key given
// twice in one object, which JSON leaves open and the DOM would resolve
// silently, and a number too large for a double, reported with the
// field it stands in rather than thrown.
class StrictParser {
public:
    explicit StrictParser(ordered_json& result) : dom_(result, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(ordered_json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(ordered_json::number_float_t value, const std::string& text) { return dom_.number_float(value, text); }
    bool string(std::string& value) { return dom_.string(value); }
    bool binary(ordered_json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t elements)
    {
        objects_.push_back({});
        return dom_.start_object(elements);
    }
    bool key(std::string& name)
    {
        Object& object = objects_.back();
        object.current = name;
        if (!object.keys.insert(name).second) {
            error = MachineFileError(field(), "is given twice; a field may appear once");
            return false;
        }
        return dom_.key(name);
    }
    bool end_object()
    {
        objects_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t elements) { return dom_.start_array(elements); }
    bool end_array() { return dom_.end_array(); }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& exception)
    {
        if (exception.id == 406) // number overflow
            error = MachineFileError(field(), token + " is out of range of any number");
        else
            error = MachineFileError("", std::string("not valid JSON: ") + without_tag(exception.what()) +
                                             " (byte " + std::to_string(position) + ")");
        return false;
    }

    std::optional<MachineFileError> error;

private:
    struct Object {
        std::set<std::string> keys;
        std::string current;
    };
    std::string field() const
    {
        std::string path;
        for (const Object& object : objects_) {
            if (!object.current.empty())
                path += (path.empty() ? "" : ".") + object.current;
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<ordered_json> dom_;
    std::vector<Object> objects_;
};

} // namespace

Machine parse_machine(const std::string& text)
{
    // nlohmann's reader takes a NUL for the end of the input and would
    // ignore whatever follows it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        throw MachineFileError("", "a NUL byte at byte " + std::to_string(nul) + "; a machine file is JSON text");
    ordered_json document;
    StrictParser parser(document);
    ordered_json::sax_parse(text, &parser);
    if (parser.error)
        throw *parser.error;
    return machine_from_json(document);
}

namespace {

std::string read_machine_text(const std::string& path)
{
    try {
        return read_input_file(path, MACHINE_FILE_MAX_BYTES).bytes;
    } catch (const InputFileError& error) {
        throw MachineFileError("", error.what());
    }
}

} // namespace

Machine load_machine_file(const std::string& path)
{
    return parse_machine(read_machine_text(path));
}

std::string machine_file_description(const std::string& path)
{
    const std::string text = read_machine_text(path);
    parse_machine(text);
    const ordered_json document = ordered_json::parse(text);
    return document.value("description", std::string());
}

void check_machine_file_target(const std::string& path)
{
    try {
        check_writable_file(path);
    } catch (const OutputFileError& error) {
        throw MachineFileError("", std::string("cannot be written: ") + error.what());
    }
}

void save_machine_file(const std::string& path, const Machine& machine)
{
    try {
        write_file_atomically(path, format_machine(machine));
    } catch (const OutputFileError& error) {
        throw MachineFileError("", std::string("cannot be written: ") + error.what());
    }
}

} // namespace sim
