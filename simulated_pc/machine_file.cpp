/*
 * Turns JSON text into a checked machine and writes a machine back in the same form. Text goes
 * through StrictParser into a JSON document, whose keys are looked up among the machine fields;
 * the type of a field's member then selects the read_value or json_of overload that does the work.
 * Reading starts from the default machine, overwrites the fields given and checks the lead table's
 * place last, when the fields it depends on are in. Refused input and file errors come out as
 * MachineFileError, with the field's dotted name where one is to blame.
 */
#include "simulated_pc/machine_file.h"

#include "simulated_pc/host_text.h"
#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_schema.h"
#include "simulated_pc/output_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace sim {

using nlohmann::ordered_json;

// An empty `field` means that the problem concerns the whole file, so the message gets no prefix.
// The base class is initialised first and copies from `field`, which is why moving it into field_
// afterwards is harmless.
MachineFileError::MachineFileError(std::string field, const std::string& problem)
    : std::runtime_error(field.empty() ? problem : "field `" + field + "`: " + problem), field_(std::move(field))
{
}

namespace {

std::string type_name(const ordered_json& value)
{
    // Must come before is_number(), which is true for fractions as well.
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
        // Negated so that a NaN, which fails every comparison, is refused too. It also keeps the
        // value within the range of the uint64_t conversion below.
        if (!(number >= 0 && number <= double(maximum)))
            throw MachineFileError(field, value.dump() + " is out of range (0 to " + std::to_string(maximum) + ")");
        // A value such as 3.0 is refused although it is whole, and the message offers the accepted
        // spelling: "write 3".
        if (number == std::floor(number))
            throw MachineFileError(field, wanted + ", found " + value.dump() +
                                              ", a whole number written with a decimal point or an exponent; write " +
                                              std::to_string(uint64_t(number)));
        throw MachineFileError(field, wanted + ", found a fraction, " + value.dump());
    }
    if (!value.is_number_integer())
        throw MachineFileError(field, wanted + ", found " + type_name(value));
    // Each branch compares in the type the number is stored in. Read as signed, a huge unsigned
    // value could turn negative; read as unsigned, -1 would turn huge, and the signed branch
    // catches it as below zero.
    if (value.is_number_unsigned() ? value.get<uint64_t>() > maximum : value.get<int64_t>() < 0 || value.get<int64_t>() > int64_t(maximum))
        throw MachineFileError(field, value.dump() + " is out of range (0 to " + std::to_string(maximum) + ")");
    return value.get<uint32_t>();
}

uint8_t read_byte(const ordered_json& value, const std::string& field)
{
    return uint8_t(read_number(value, field, 0xFF));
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
    // The same reference comes back, so callers walk the array without copying it.
    return value;
}

std::string element(const std::string& field, size_t index)
{
    // Calls nest for values inside pairs: element(element("x", 2), 1) gives "x[2][1]".
    return field + "[" + std::to_string(index) + "]";
}

void read_lead_table(const ordered_json& value, Machine& machine)
{
    const std::string field = "lead_table";
    // The two words set only the kind and leave any bytes in machine.lead_table as they were;
    // those count only while the kind is `present`.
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
    // The length is checked before any element, so an overlong array is reported by its size and
    // not by the first bad byte in it.
    if (value.size() < LEAD_TABLE_MIN_BYTES || value.size() > LEAD_TABLE_MAX_BYTES)
        throw MachineFileError(field, std::to_string(value.size()) + " bytes; the table needs from " +
                                          std::to_string(LEAD_TABLE_MIN_BYTES) + " to " +
                                          std::to_string(LEAD_TABLE_MAX_BYTES) +
                                          " bytes from position -2 on (length word, two ranges, end pair, one more range)");
    machine.lead_table_kind = LeadTableKind::present;
    // The machine passed in may already hold a table; without this the file's bytes would be added
    // behind it.
    machine.lead_table.clear();
    for (size_t index = 0; index < value.size(); ++index)
        machine.lead_table.push_back(read_byte(value[index], element(field, index)));
}

// Repeated numbers collapse into one without an error, and the file's order is not kept. The cast
// to Number loses nothing as long as the field's maximum fits that type.
template <typename Number>
std::set<Number> read_set(const ordered_json& value, const MachineField& field)
{
    const std::string name(field.name);
    std::set<Number> numbers;
    const ordered_json& array = read_array(value, name);
    for (size_t index = 0; index < array.size(); ++index)
        numbers.insert(Number(read_number(array[index], element(name, index), field.maximum)));
    return numbers;
}

// Pairs [a, b] with a from 0 to `maximum` and b a byte, in the file's order.
std::vector<std::pair<uint16_t, uint8_t>> read_pairs(const ordered_json& value, const MachineField& field)
{
    // Repeated pairs are kept here, unlike in read_mode_rows. Only the first number is bound by
    // the field's maximum; the second may go up to 255.
    const std::string name(field.name);
    std::vector<std::pair<uint16_t, uint8_t>> pairs;
    const ordered_json& array = read_array(value, name);
    for (size_t index = 0; index < array.size(); ++index) {
        const std::string pair_field = element(name, index);
        if (!array[index].is_array() || array[index].size() != 2)
            throw MachineFileError(pair_field, "expected a pair [" + std::string(field.pair) + "], found " +
                                                   array[index].dump());
        pairs.emplace_back(uint16_t(read_number(array[index][0], element(pair_field, 0), field.maximum)),
                           read_byte(array[index][1], element(pair_field, 1)));
    }
    return pairs;
}

// Pairs [mode, rows minus one], each mode at most once.
template <typename Mode>
std::map<Mode, uint8_t> read_mode_rows(const ordered_json& value, const MachineField& mode_field_of)
{
    const std::string field(mode_field_of.name);
    std::map<Mode, uint8_t> rows;
    // Remembers the index at which each mode was first seen, solely for the message about a
    // repeat.
    std::map<Mode, size_t> listed_at;
    const ordered_json& array = read_array(value, field);
    for (size_t index = 0; index < array.size(); ++index) {
        const std::string pair_field = element(field, index);
        if (!array[index].is_array() || array[index].size() != 2)
            throw MachineFileError(pair_field, "expected a pair [" + std::string(mode_field_of.pair) + "], found " +
                                                   array[index].dump());
        const std::string mode_field = element(pair_field, 0);
        const Mode mode = Mode(read_number(array[index][0], mode_field, mode_field_of.maximum));
        // For [[3, 24], [18, 29], [3, 49]] the third pair is refused at element [2][0] with "mode
        // 3 (03h) is listed twice" and a pointer to element [0]. Without this check the later pair
        // would silently replace the earlier one.
        if (const auto earlier = listed_at.find(mode); earlier != listed_at.end())
            throw MachineFileError(mode_field, "mode " + std::to_string(mode) + " (" +
                                                   hex_h(mode, mode > 0xFF ? 3 : 2) + ") is listed twice (first in `" +
                                                   element(field, earlier->second) + "`)");
        listed_at[mode] = index;
        rows[mode] = read_byte(array[index][1], element(pair_field, 1));
    }
    return rows;
}

// One field's value from the file into the machine, by the field's type.
void read_value(const ordered_json& value, const MachineField& field, bool& out)
{
    out = read_bool(value, std::string(field.name));
}

// bool is an integral type too, but the plain overload above matches it equally well and is
// preferred to a template, so a flag does not accept 0 or 1 in place of true or false.
template <typename Number>
    requires std::is_integral_v<Number>
void read_value(const ordered_json& value, const MachineField& field, Number& out)
{
    out = Number(read_number(value, std::string(field.name), field.maximum));
}

// null clears the value, which differs from leaving the field out: an absent field keeps what the
// default machine has. In the other overloads null is an error.
template <typename Number>
void read_value(const ordered_json& value, const MachineField& field, std::optional<Number>& out)
{
    if (value.is_null())
        out.reset();
    else
        out = Number(read_number(value, std::string(field.name), field.maximum));
}

template <typename Number>
void read_value(const ordered_json& value, const MachineField& field, std::set<Number>& out)
{
    out = read_set<Number>(value, field);
}

void read_value(const ordered_json& value, const MachineField& field, std::vector<std::pair<uint16_t, uint8_t>>& out)
{
    out = read_pairs(value, field);
}

// More specialised than the templates above for a map member, so overload resolution picks it
// without a test of the field's name.
template <typename Mode>
void read_value(const ordered_json& value, const MachineField& field, std::map<Mode, uint8_t>& out)
{
    out = read_mode_rows<Mode>(value, field);
}

void read_field(const ordered_json& value, const MachineField& field, Machine& machine)
{
    // The lambda is compiled for every alternative of field.member, so a new member type without a
    // fitting read_value overload fails to build. The lead table has its own branch because its
    // value sets both the kind and the bytes, which no single member pointer can reach.
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), LeadTableMember>)
                read_lead_table(value, machine);
            else
                read_value(value, field, machine.*member);
        },
        field.member);
}

// One field's value as the file writes it.
template <typename Value>
ordered_json json_of(const Value& value)
{
    // Serves the types nlohmann converts by itself. A std::set comes out as an array in ascending
    // order, whatever order it was read in.
    return value;
}

// An empty optional is written as null, the value read_value takes to clear it, so the state
// survives a save and a load.
template <typename Number>
ordered_json json_of(const std::optional<Number>& value)
{
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

template <typename First>
ordered_json json_of(const std::vector<std::pair<First, uint8_t>>& pairs)
{
    ordered_json list = ordered_json::array();
    // Two numbers in braces become a JSON array, so the pair (3, 24) is written as [3,24], the
    // form read_pairs expects.
    for (const auto& [first, second] : pairs)
        list.push_back({first, second});
    return list;
}

template <typename Mode>
ordered_json json_of(const std::map<Mode, uint8_t>& rows)
{
    // Built as a list of pairs because JSON object keys must be strings while modes are numbers.
    // The map hands them out in ascending order, so a file read with its modes in another order is
    // written back sorted.
    ordered_json list = ordered_json::array();
    for (const auto& [mode, rows_minus_one] : rows)
        list.push_back({mode, rows_minus_one});
    return list;
}

ordered_json lead_table_json(const Machine& machine)
{
    // For the two named kinds only the word is written; bytes still held in machine.lead_table do
    // not reach the file.
    switch (machine.lead_table_kind) {
    case LeadTableKind::absent:
        return "absent";
    case LeadTableKind::segment0:
        return "segment0";
    case LeadTableKind::present:
        break;
    }
    return machine.lead_table;
}

ordered_json field_json(const MachineField& field, const Machine& machine)
{
    // The counterpart of read_field: a member type added there needs a json_of form that its
    // read_value overload can read back.
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), LeadTableMember>)
                return lead_table_json(machine);
            else
                return json_of(machine.*member);
        },
        field.member);
}

// "dos.major": the object "dos" and its key "major"; "mode": no object.
std::pair<std::string_view, std::string_view> split_name(std::string_view name)
{
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return {"", name};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// The fields of the object `group`, as a message lists them.
std::string keys_of(std::string_view group)
{
    // Stays empty when no field lies in `group`; read_machine_fields takes that as the sign of an
    // unknown key.
    std::string keys;
    for (const MachineField& field : MACHINE_FIELDS) {
        const auto [object, key] = split_name(field.name);
        if (object == group)
            keys += (keys.empty() ? "" : ", ") + std::string(key);
    }
    return keys;
}

} // namespace

void check_machine(const Machine& machine)
{
    // Without a table of its own the machine has no bytes to place, so the segment and offset are
    // not looked at.
    if (machine.lead_table_kind != LeadTableKind::present)
        return;
    // read_lead_table has already checked this for a file, but a Machine can also reach this
    // function with a table that code filled in.
    if (machine.lead_table.size() < LEAD_TABLE_MIN_BYTES || machine.lead_table.size() > LEAD_TABLE_MAX_BYTES)
        throw MachineFileError("lead_table", std::to_string(machine.lead_table.size()) + " bytes; the table needs from " +
                                                 std::to_string(LEAD_TABLE_MIN_BYTES) + " to " +
                                                 std::to_string(LEAD_TABLE_MAX_BYTES));
    // Signed 64-bit arithmetic keeps the sums from wrapping round and passing for a valid low
    // address.
    const int64_t first = int64_t(machine.lead_table_linear()) + LEAD_TABLE_FIRST_WRITABLE;
    // `end` is one past the last byte, as are the *_END constants. A table whose last byte lies at
    // DOS_TABLES_END - 1 therefore has `end` equal to DOS_TABLES_END and still fits, and the
    // message subtracts one to show last bytes.
    const int64_t end = first + int64_t(machine.lead_table.size());
    const bool in_low_memory = first >= int64_t(DOS_TABLES_START) && end <= int64_t(DOS_TABLES_END);
    const bool in_upper_memory = first >= int64_t(UPPER_MEMORY_START) && end <= int64_t(UPPER_MEMORY_END);
    const bool in_high_memory = first >= int64_t(HIGH_MEMORY_START) && end <= int64_t(HIGH_MEMORY_END);
    // The whole table must lie in one of the three areas; one that starts inside an area and runs
    // over its end is refused.
    if (!in_low_memory && !in_upper_memory && !in_high_memory)
        throw MachineFileError("lead_table_segment",
                               "with `lead_table_offset`, the table's bytes lie at " + hex_h(uint32_t(first), 5) +
                                   "-" + hex_h(uint32_t(end - 1), 5) + ", outside DOS's memory, " +
                                   hex_h(DOS_TABLES_START, 5) + "-" + hex_h(DOS_TABLES_END - 1, 5) + ", " +
                                   hex_h(UPPER_MEMORY_START, 5) + "-" + hex_h(UPPER_MEMORY_END - 1, 5) + " or " +
                                   hex_h(HIGH_MEMORY_START, 6) + "-" + hex_h(HIGH_MEMORY_END - 1, 6));
}

namespace {

// The file's machine fields into `machine`; `description` and `measured`
// are the file's own and read elsewhere.
void read_machine_fields(const ordered_json& document, Machine& machine, bool& display_mode_given)
{
    for (const auto& [key, value] : document.items()) {
        if (key == "description" || key == "measured")
            continue;
        // The key is tried as a complete field name first; only when that fails can it be the name
        // of an object that groups fields.
        if (const MachineField* field = find_machine_field(key)) {
            read_field(value, *field, machine);
            // The caller has to know whether the file set this field, which the value alone cannot
            // tell, since it may equal the default.
            display_mode_given |= field->name == "display_mode";
            continue;
        }
        const std::string known = keys_of(key);
        if (known.empty())
            throw MachineFileError(key, "unknown field");
        // Reached only for a key that does group fields, so a wrong type can be reported as such
        // and not as an unknown field.
        if (!value.is_object())
            throw MachineFileError(key, "expected an object, found " + type_name(value));
        for (const auto& [inner_key, inner_value] : value.items()) {
            // Puts the dotted name together again, as the field table spells it: "major" inside
            // "dos" is looked up as "dos.major".
            const std::string name = key + "." + inner_key;
            const MachineField* field = find_machine_field(name);
            if (!field)
                throw MachineFileError(name, "unknown field (known: " + known + ")");
            read_field(inner_value, *field, machine);
        }
    }
}

std::string read_string(const ordered_json& value, const std::string& field)
{
    if (!value.is_string())
        throw MachineFileError(field, "expected a string, found " + type_name(value));
    return value.get<std::string>();
}

// The fields of `measured`, in the order a file lists them.
const std::pair<const char*, std::string MachineSource::*> SOURCE_FIELDS[] = {
    {"emulator", &MachineSource::emulator},
    {"version", &MachineSource::version},
    {"configuration", &MachineSource::configuration},
    {"probe", &MachineSource::probe},
    {"date", &MachineSource::date},
};

MachineSource read_source(const ordered_json& value)
{
    if (!value.is_object())
        throw MachineFileError("measured", "expected an object, found " + type_name(value));
    MachineSource source;
    for (const auto& item : value.items()) {
        const std::string& key = item.key();
        const auto* found = std::find_if(std::begin(SOURCE_FIELDS), std::end(SOURCE_FIELDS),
                                         [&](const auto& known) { return key == known.first; });
        const ordered_json& field_value = item.value();
        if (found == std::end(SOURCE_FIELDS))
            throw MachineFileError("measured." + key, "unknown field (known: emulator, version, configuration, probe, date)");
        source.*(found->second) = read_string(field_value, "measured." + key);
    }
    // Goes through the known fields and not through the file's keys, so that a field left out is
    // caught as well as one given as an empty string.
    for (const auto& [key, member] : SOURCE_FIELDS) {
        if ((source.*member).empty())
            throw MachineFileError(std::string("measured.") + key, "is missing or empty; a measured machine names where it came from");
    }
    return source;
}

} // namespace

Machine machine_from_json(const ordered_json& document)
{
    // The description and `measured` are dropped from the result but still checked, so a fault in
    // either makes this throw too.
    return machine_file_from_json(document).machine;
}

MachineFile machine_file_from_json(const ordered_json& document)
{
    if (!document.is_object())
        throw MachineFileError("", "a machine file holds one JSON object, found " + type_name(document));
    MachineFile file;
    // A field the file leaves out keeps its default value, so a file need only state where its
    // machine differs.
    file.machine = default_machine();
    bool display_mode_given = false;
    // On a const document nlohmann's operator[] requires the key to exist, so contains() has to be
    // asked first.
    if (document.contains("description"))
        file.description = read_string(document["description"], "description");
    if (document.contains("measured"))
        file.measured = read_source(document["measured"]);
    read_machine_fields(document, file.machine, display_mode_given);
    // Waits until all fields are read, because `mode` may stand anywhere in the file. A file that
    // gives only mode 18 gets display mode 18 and not the default machine's.
    if (!display_mode_given)
        file.machine.display_mode = file.machine.mode;
    // The table, its segment and its offset may come in any order, so their combination can be
    // judged only now.
    check_machine(file.machine);
    return file;
}

ordered_json machine_to_json(const Machine& machine)
{
    ordered_json document = ordered_json::object();
    for (const MachineField& field : MACHINE_FIELDS) {
        const auto [object, key] = split_name(field.name);
        // operator[] creates a missing key, so the first field of a group creates its object and
        // later ones join it. The reference is fetched anew for each field because ordered_json
        // stores its entries in a vector, and an insertion may move them.
        ordered_json& place = object.empty() ? document : document[std::string(object)];
        place[std::string(key)] = field_json(field, machine);
    }
    return document;
}

ordered_json machine_file_to_json(const MachineFile& file)
{
    ordered_json document = ordered_json::object();
    // An empty description is left out altogether; reading such a file gives an empty description
    // again.
    if (!file.description.empty())
        document["description"] = file.description;
    if (file.measured) {
        // Like `place` above, this reference holds only until the next key is added to `document`,
        // so it is used up inside this block.
        ordered_json& measured = document["measured"];
        for (const auto& [key, member] : SOURCE_FIELDS)
            measured[key] = (*file.measured).*member;
    }
    // Needs a name of its own: items() keeps just a reference, and calling it on the returned
    // temporary in the loop head could leave it dangling.
    const ordered_json machine = machine_to_json(file.machine);
    for (const auto& [key, value] : machine.items())
        document[key] = value;
    return document;
}

std::string format_machine(const Machine& machine)
{
    // Only the machine is set, so the text has no `measured` object and no description.
    return format_machine_file(MachineFile{.machine = machine});
}

std::string format_machine_file(const MachineFile& file)
{
    // A field a line, so that a saved machine reads and diffs like the README's example.
    const ordered_json document = machine_file_to_json(file);
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, value] : document.items()) {
        if (!first)
            text += ",\n";
        first = false;
        // dump() without an indent keeps a value on one line, nested objects included, as in
        // `"dos": {"major":6}`. Dumping the key as JSON as well adds its quotes and escapes.
        text += "  " + ordered_json(key).dump() + ": " + value.dump();
    }
    return text + "\n}\n";
}

namespace {

// nlohmann's messages start with their own tag, "[json.exception.parse_error.101] ".
std::string without_tag(const char* message)
{
    const char* text = std::strstr(message, "] ");
    // Cuts behind the first "] " and returns the message whole when it has none. The pointer leads
    // into `message`, so it is valid only as long as the exception that owns the text.
    return text ? text + 2 : message;
}

// The DOM parser of nlohmann::json, with two more refusals: a key given
// twice in one object, which JSON leaves open and the DOM would resolve
// silently, and a number too large for a double, reported with the
// field it stands in rather than thrown.
class StrictParser {
public:
    // `false` turns off throwing in the DOM parser's own error handler; parse failures are
    // collected in `error` instead.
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
        // Has to happen before the first key of the object arrives, since key() writes to the top
        // of this stack.
        objects_.push_back({});
        return dom_.start_object(elements);
    }
    bool key(std::string& name)
    {
        Object& object = objects_.back();
        // Set before the test for a repeat, so that field() names the offending key in the
        // message.
        object.current = name;
        // insert() reports false for a name already in this object's set. Each open object has its
        // own set, so the same key in two different objects is no repeat, while
        // {"mode":3,"mode":4} is refused at the second "mode".
        if (!object.keys.insert(name).second) {
            error = MachineFileError(field(), "is given twice; a field may appear once");
            return false;
        }
        return dom_.key(name);
    }
    bool end_object()
    {
        // Returns to the enclosing object, whose `current` is still the key that led here.
        objects_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t elements) { return dom_.start_array(elements); }
    bool end_array() { return dom_.end_array(); }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& exception)
    {
        // For "mode": 1e999 the message reads "field `mode`: 1e999 is out of range of any number".
        // The field already shows the place, so no byte position is added.
        if (exception.id == 406) // number overflow
            error = MachineFileError(field(), token + " is out of range of any number");
        else
            error = MachineFileError("", std::string("not valid JSON: ") + without_tag(exception.what()) +
                                             " (byte " + std::to_string(position) + ")");
        // Returning false makes sax_parse stop, so the first error is the one that is kept.
        return false;
    }

    // Empty after a successful parse. parse_machine_file looks at this and not at sax_parse's
    // return value, so a callback that returns false must fill it first.
    std::optional<MachineFileError> error;

private:
    // The state of one object still open: the keys seen so far and the one whose value is being
    // read.
    struct Object {
        std::set<std::string> keys;
        std::string current;
    };
    std::string field() const
    {
        std::string path;
        for (const Object& object : objects_) {
            // `current` is empty until an object's first key arrives, and such a level adds
            // nothing to the path. Array positions are not tracked, so a number inside an array is
            // reported under the array's field.
            if (!object.current.empty())
                path += (path.empty() ? "" : ".") + object.current;
        }
        return path;
    }

    // Comes from nlohmann's internal `detail` namespace, which is not part of its public
    // interface, so an upgrade of the library may require changes here.
    nlohmann::detail::json_sax_dom_parser<ordered_json> dom_;
    // One entry for each open object, outermost first; field() relies on that order to build
    // "dos.major".
    std::vector<Object> objects_;
};

} // namespace

Machine parse_machine(const std::string& text)
{
    return parse_machine_file(text).machine;
}

MachineFile parse_machine_file(const std::string& text)
{
    // nlohmann's reader takes a NUL for the end of the input and would
    // ignore whatever follows it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        throw MachineFileError("", "a NUL byte at byte " + std::to_string(nul) + "; a machine file is JSON text");
    ordered_json document;
    StrictParser parser(document);
    ordered_json::sax_parse(text, &parser);
    // Must come before `document` is used: after an error it holds only what was parsed up to that
    // point.
    if (parser.error)
        throw *parser.error;
    return machine_file_from_json(document);
}

namespace {

std::string read_machine_text(const std::string& path)
{
    try {
        // With the default for longer_allowed, a file over the limit is an error and is not cut
        // short, which would show up as misleading JSON errors.
        return read_input_file(path, MACHINE_FILE_MAX_BYTES).bytes;
    } catch (const InputFileError& error) {
        // Rethrown as the type the parser uses, so a caller handles an unreadable file and a wrong
        // one with the same catch.
        throw MachineFileError("", error.what());
    }
}

} // namespace

Machine load_machine_file(const std::string& path)
{
    return parse_machine(read_machine_text(path));
}

MachineFile load_whole_machine_file(const std::string& path)
{
    return parse_machine_file(read_machine_text(path));
}

std::string machine_file_description(const std::string& path)
{
    // Parses and checks the whole file, so asking for the description alone still throws when the
    // machine in it is invalid.
    return load_whole_machine_file(path).description;
}

void check_machine_file_target(const std::string& path)
{
    try {
        check_writable_file(path);
    } catch (const OutputFileError& error) {
        // Worded as in save_machine_file, so a target refused in advance reads the same as one
        // refused while saving.
        throw MachineFileError("", std::string("cannot be written: ") + error.what());
    }
}

void save_machine_file(const std::string& path, const Machine& machine)
{
    try {
        // The text is complete before the write function is called, so a failure while formatting
        // leaves the target untouched. Only the machine is saved; replacing a file that had a
        // description or `measured` loses them.
        write_file_atomically(path, format_machine(machine));
    } catch (const OutputFileError& error) {
        throw MachineFileError("", std::string("cannot be written: ") + error.what());
    }
}

} // namespace sim
