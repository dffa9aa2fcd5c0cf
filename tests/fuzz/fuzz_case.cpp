#include "tests/fuzz/fuzz_case.h"

#include "simulated_pc/host_text.h"
#include "simulated_pc/machine_file.h"
#include "simulated_pc/machine_schema.h"
#include "tests/support/machine_value_kinds.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <type_traits>
#include <variant>

namespace fuzz {

namespace {

using sim::MachineField;

constexpr uint8_t LISTED = 0x01;
constexpr uint8_t KOBU = 0x01;

// The type a field of the machine holds, or LeadTableMember.
template <typename Member>
struct ValueOf {
    using type = Member;
};
template <typename Value>
struct ValueOf<Value sim::Machine::*> {
    using type = Value;
};

// A list of bytes is a bitmap; one of words is entries.
template <typename Key>
constexpr bool as_bitmap = std::is_same_v<Key, uint8_t>;

template <typename Value>
size_t value_bytes(uint32_t maximum)
{
    if constexpr (std::is_same_v<Value, sim::LeadTableMember>)
        return 1 + sim::LEAD_TABLE_MIN_BYTES;
    else if constexpr (std::is_same_v<Value, bool>)
        return 1;
    else if constexpr (std::is_integral_v<Value>)
        return sizeof(Value);
    else if constexpr (IsOptional<Value>::value)
        return 1 + sizeof(typename Value::value_type);
    else if constexpr (IsSet<Value>::value) {
        using Key = typename Value::key_type;
        if constexpr (as_bitmap<Key>)
            return (maximum + 8) / 8;
        else
            return LIST_ENTRIES * (1 + sizeof(Key));
    } else {
        using Key = std::remove_const_t<typename Value::value_type::first_type>;
        return LIST_ENTRIES * (1 + sizeof(Key) + 1);
    }
}

size_t field_bytes(const MachineField& field)
{
    return std::visit([&](auto member) { return value_bytes<typename ValueOf<decltype(member)>::type>(field.maximum); },
                      field.member);
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte(size_t at) const { return at < size_ ? data_[at] : 0; }
    // A number of type T at `at`, modulo maximum + 1.
    template <typename T>
    T number(size_t at, uint32_t maximum) const
    {
        uint32_t value = byte(at);
        if constexpr (sizeof(T) == 2)
            value |= uint32_t(byte(at + 1)) << 8;
        return T(value % (maximum + 1));
    }

private:
    const uint8_t* data_;
    size_t size_;
};

template <typename T>
void put_number(std::vector<uint8_t>& out, size_t at, T value)
{
    out[at] = uint8_t(value);
    if constexpr (sizeof(T) == 2)
        out[at + 1] = uint8_t(value >> 8);
}

template <typename Value>
void decode_value(const Reader& in, size_t at, uint32_t maximum, Value& value)
{
    if constexpr (std::is_same_v<Value, bool>) {
        value = (in.byte(at) & 1) != 0;
    } else if constexpr (std::is_integral_v<Value>) {
        value = in.number<Value>(at, maximum);
    } else if constexpr (IsOptional<Value>::value) {
        value.reset();
        if (in.byte(at) & LISTED)
            value = in.number<typename Value::value_type>(at + 1, maximum);
    } else if constexpr (IsSet<Value>::value) {
        using Key = typename Value::key_type;
        value.clear();
        if constexpr (as_bitmap<Key>) {
            for (uint32_t key = 0; key <= maximum; ++key) {
                if (in.byte(at + key / 8) & (1u << (key % 8)))
                    value.insert(Key(key));
            }
        } else {
            for (size_t entry = 0; entry < LIST_ENTRIES; ++entry, at += 1 + sizeof(Key)) {
                if (in.byte(at) & LISTED)
                    value.insert(in.number<Key>(at + 1, maximum));
            }
        }
    } else {
        using Key = std::remove_const_t<typename Value::value_type::first_type>;
        value.clear();
        std::set<Key> listed;
        for (size_t entry = 0; entry < LIST_ENTRIES; ++entry, at += 2 + sizeof(Key)) {
            const Key key = in.number<Key>(at + 1, maximum);
            if (!(in.byte(at) & LISTED) || !listed.insert(key).second)
                continue;
            const uint8_t second = in.byte(at + 1 + sizeof(Key));
            if constexpr (std::is_same_v<Value, std::map<Key, uint8_t>>)
                value.emplace(key, second);
            else
                value.emplace_back(key, second);
        }
    }
}

// False when the block cannot hold the value (a list too long).
template <typename Value>
bool encode_value(std::vector<uint8_t>& out, size_t at, const Value& value)
{
    if constexpr (std::is_same_v<Value, bool>) {
        out[at] = value ? 1 : 0;
    } else if constexpr (std::is_integral_v<Value>) {
        put_number(out, at, value);
    } else if constexpr (IsOptional<Value>::value) {
        if (value) {
            out[at] = LISTED;
            put_number(out, at + 1, *value);
        }
    } else if constexpr (IsSet<Value>::value) {
        using Key = typename Value::key_type;
        if constexpr (as_bitmap<Key>) {
            for (const Key key : value)
                out[at + key / 8] |= uint8_t(1u << (key % 8));
        } else {
            if (value.size() > LIST_ENTRIES)
                return false;
            for (const Key key : value) {
                out[at] = LISTED;
                put_number(out, at + 1, key);
                at += 1 + sizeof(Key);
            }
        }
    } else {
        using Key = std::remove_const_t<typename Value::value_type::first_type>;
        if (value.size() > LIST_ENTRIES)
            return false;
        for (const auto& [key, second] : value) {
            out[at] = LISTED;
            put_number(out, at + 1, key);
            out[at + 1 + sizeof(Key)] = second;
            at += 2 + sizeof(Key);
        }
    }
    return true;
}

void decode_field(const MachineField& field, const Reader& in, size_t at, sim::Machine& m)
{
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), sim::LeadTableMember>) {
                switch (in.byte(at) & 3) {
                case 1:
                    m.lead_table_kind = sim::LeadTableKind::absent;
                    break;
                case 2:
                    m.lead_table_kind = sim::LeadTableKind::segment0;
                    break;
                default:
                    m.lead_table_kind = sim::LeadTableKind::present;
                    break;
                }
                m.lead_table.assign(sim::LEAD_TABLE_MIN_BYTES, 0);
                for (size_t i = 0; i < sim::LEAD_TABLE_MIN_BYTES; ++i)
                    m.lead_table[i] = in.byte(at + 1 + i);
            } else {
                decode_value(in, at, field.maximum, m.*member);
            }
        },
        field.member);
}

bool encode_field(const MachineField& field, const sim::Machine& m, std::vector<uint8_t>& out, size_t at)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), sim::LeadTableMember>) {
                if (m.lead_table.size() != sim::LEAD_TABLE_MIN_BYTES)
                    return false;
                out[at] = uint8_t(m.lead_table_kind == sim::LeadTableKind::absent     ? 1
                                  : m.lead_table_kind == sim::LeadTableKind::segment0 ? 2
                                                                                      : 0);
                std::copy(m.lead_table.begin(), m.lead_table.end(), out.begin() + long(at + 1));
                return true;
            } else {
                return encode_value(out, at, m.*member);
            }
        },
        field.member);
}

using sim::hex;

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

size_t machine_block_bytes()
{
    static const size_t bytes = [] {
        size_t total = 1; // the program
        for (const MachineField& field : sim::MACHINE_FIELDS)
            total += field_bytes(field);
        return total;
    }();
    return bytes;
}

size_t largest_input_bytes()
{
    return machine_block_bytes() + 127;
}

FuzzCase decode_case(const uint8_t* data, size_t size)
{
    const Reader in(data, size);
    FuzzCase out;
    out.program = (in.byte(0) & KOBU) ? host::Program::kobu : host::Program::tazu;
    size_t at = 1;
    for (const MachineField& field : sim::MACHINE_FIELDS) {
        decode_field(field, in, at, out.machine);
        at += field_bytes(field);
    }
    if (size > at) {
        const size_t length = std::min<size_t>(size - at, 127);
        out.tail.assign(reinterpret_cast<const char*>(data + at), length);
    }
    return out;
}

std::optional<std::vector<uint8_t>> encode_case(const FuzzCase& fuzz_case)
{
    if (fuzz_case.tail.size() > 127)
        return std::nullopt;
    std::vector<uint8_t> out(machine_block_bytes(), 0);
    out[0] = fuzz_case.program == host::Program::kobu ? KOBU : 0;
    size_t at = 1;
    for (const MachineField& field : sim::MACHINE_FIELDS) {
        if (!encode_field(field, fuzz_case.machine, out, at))
            return std::nullopt;
        at += field_bytes(field);
    }
    out.insert(out.end(), fuzz_case.tail.begin(), fuzz_case.tail.end());

    // Whatever the block cannot say (a number above the field's maximum,
    // a VESA mode listed with two mode bytes) shows up as a difference here.
    if (decode_case(out.data(), out.size()).machine != fuzz_case.machine)
        return std::nullopt;
    return out;
}

std::string c_escaped(std::string_view bytes)
{
    std::string text;
    bool after_hex_escape = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A hex digit right behind \xNN would be read as part of it.
        const bool plain =
            byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"' && c != '\'' && !(after_hex_escape && is_hex_digit(c));
        after_hex_escape = false;
        if (plain)
            text += c;
        else if (c == '\\')
            text += "\\\\";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else {
            text += "\\x" + hex(byte, 2);
            after_hex_escape = true;
        }
    }
    return text;
}

std::string describe_case(const FuzzCase& fuzz_case)
{
    return std::string(host::name_of(fuzz_case.program)) + ", tail \"" + c_escaped(fuzz_case.tail) + "\" (" +
           std::to_string(fuzz_case.tail.size()) + " bytes), on the machine\n" +
           sim::format_machine(fuzz_case.machine) + "\n";
}

} // namespace fuzz
