#include "tests/fuzz/fuzz_case.h"

#include "simulated_pc/host_text.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace fuzz {

namespace {

enum Flag : uint8_t {
    FLAG_KOBU = 0x01,
    FLAG_TYPE_PROBE_ANSWERED = 0x02,
    FLAG_CODE_PAGE_SETTABLE = 0x04,
    FLAG_STATUS_LINE_SERVICE = 0x08,
    FLAG_TABLE_KIND_SHIFT = 4,
    FLAG_VESA_RUNNING = 0x40,
    FLAG_NO_CLEAR = 0x80,
};

enum VesaEntry : uint8_t {
    VESA_HIGH_NIBBLE = 0x0F,
    VESA_ACCEPTED = 0x10,
    VESA_SETS_MODE_BYTE = 0x20,
    VESA_MONO_RESET = 0x40,
    VESA_SETS_ROWS = 0x80,
    VESA_LISTED = VESA_ACCEPTED | VESA_SETS_MODE_BYTE | VESA_MONO_RESET | VESA_SETS_ROWS,
};

inline constexpr size_t VESA_ENTRY_BYTES = 6;
inline constexpr uint8_t VESA_SETS_COLUMNS = 0x01; // in the entry's fifth byte
inline constexpr uint8_t BIOS_ROWS_LISTED = 0x80;

enum BiosEntry : uint8_t {
    BIOS_SETS_COLUMNS = 0x01,
    BIOS_LEAD_TABLE_MODE = 0x02,
    BIOS_MONO_RESET = 0x04,
};
inline constexpr size_t BIOS_ENTRY_BYTES = 3;

enum MoreFlag : uint8_t {
    FLAG_PRINT_STRING_KEEPS_AL = 0x01,
    FLAG_CODE_PAGE_REFUSAL = 0x02,
};

enum Offset : size_t {
    AT_FLAGS = 0,
    AT_DOS_MAJOR = 1,
    AT_DOS_MINOR = 2,
    AT_NLSFUNC = 3,
    AT_CODE_PAGE = 4,
    AT_MODE = 6,
    AT_DISPLAY_MODE = 7,
    AT_ROWS_MINUS_ONE = 8,
    AT_STATUS_LINES = 9,
    AT_TABLE_SEGMENT = 10,
    AT_TABLE_OFFSET = 12,
    AT_TABLE_BYTES = 14,
    AT_VESA_RUNNING = 24,
    AT_BIOS_MODES = 26,
    AT_VESA_MODES = 58,
    AT_BIOS_ROWS = 130,
    AT_COLUMNS = 146,
    AT_DOS_OEM = 147,
    AT_MORE_FLAGS = 148,
    AT_CODE_PAGE_REFUSAL = 149,
    AT_BIOS_ENTRIES = 151,
};
static_assert(AT_VESA_MODES + VESA_ENTRY_BYTES * VESA_ENTRIES == AT_BIOS_ROWS);
static_assert(AT_BIOS_ROWS + 2 * BIOS_ROWS_ENTRIES == AT_COLUMNS);
static_assert(AT_BIOS_ENTRIES + BIOS_ENTRY_BYTES * BIOS_ENTRIES == MACHINE_BYTES);
static_assert(AT_TABLE_BYTES + LEAD_TABLE_BYTES == AT_VESA_RUNNING);
static_assert(LEAD_TABLE_BYTES >= sim::LEAD_TABLE_MIN_BYTES);

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte(size_t at) const { return at < size_ ? data_[at] : 0; }
    uint16_t word(size_t at) const { return uint16_t(byte(at) | byte(at + 1) << 8); }

private:
    const uint8_t* data_;
    size_t size_;
};

void put_word(std::vector<uint8_t>& out, size_t at, uint16_t word)
{
    out[at] = uint8_t(word);
    out[at + 1] = uint8_t(word >> 8);
}

using sim::hex;

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

FuzzCase decode_case(const uint8_t* data, size_t size)
{
    const Reader in(data, size);
    FuzzCase out;
    sim::Machine& m = out.machine;
    const uint8_t flags = in.byte(AT_FLAGS);
    out.program = (flags & FLAG_KOBU) ? host::Program::kobu : host::Program::tazu;
    m.type_probe_answered = (flags & FLAG_TYPE_PROBE_ANSWERED) != 0;
    m.code_page_settable = (flags & FLAG_CODE_PAGE_SETTABLE) != 0;
    switch ((flags >> FLAG_TABLE_KIND_SHIFT) & 3) {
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
    m.dos_major = in.byte(AT_DOS_MAJOR);
    m.dos_minor = in.byte(AT_DOS_MINOR);
    m.nlsfunc = in.byte(AT_NLSFUNC);
    m.code_page = in.word(AT_CODE_PAGE);
    m.mode = in.byte(AT_MODE);
    m.display_mode = in.byte(AT_DISPLAY_MODE);
    m.rows_minus_one = in.byte(AT_ROWS_MINUS_ONE);
    m.status_lines.reset();
    if (flags & FLAG_STATUS_LINE_SERVICE)
        m.status_lines = in.byte(AT_STATUS_LINES);
    m.lead_table_segment = in.word(AT_TABLE_SEGMENT);
    m.lead_table_offset = in.word(AT_TABLE_OFFSET);
    m.lead_table.assign(LEAD_TABLE_BYTES, 0);
    for (size_t i = 0; i < LEAD_TABLE_BYTES; ++i)
        m.lead_table[i] = in.byte(AT_TABLE_BYTES + i);
    m.vesa_mode.reset();
    if (flags & FLAG_VESA_RUNNING)
        m.vesa_mode = uint16_t(in.word(AT_VESA_RUNNING) & 0x0FFF);
    m.bios_modes.clear();
    for (unsigned mode = 0; mode < 256; ++mode) {
        if (in.byte(AT_BIOS_MODES + mode / 8) & (1u << (mode % 8)))
            m.bios_modes.insert(uint8_t(mode));
    }
    if (flags & FLAG_NO_CLEAR)
        m.no_clear = true;
    m.vesa_modes.clear();
    m.vesa_mode_bytes.clear();
    m.vesa_mono_resets.clear();
    m.vesa_mode_rows.clear();
    m.vesa_mode_columns.clear();
    std::set<uint16_t> vesa_listed;
    for (size_t entry = 0; entry < VESA_ENTRIES; ++entry) {
        const size_t at = AT_VESA_MODES + VESA_ENTRY_BYTES * entry;
        const uint8_t control = in.byte(at + 1);
        const uint16_t mode = uint16_t(in.byte(at) | (control & VESA_HIGH_NIBBLE) << 8);
        if (!(control & VESA_LISTED) || !vesa_listed.insert(mode).second)
            continue;
        if (control & VESA_ACCEPTED)
            m.vesa_modes.insert(mode);
        if (control & VESA_SETS_MODE_BYTE)
            m.vesa_mode_bytes.emplace_back(mode, in.byte(at + 2));
        if (control & VESA_MONO_RESET)
            m.vesa_mono_resets.insert(mode);
        if (control & VESA_SETS_ROWS)
            m.vesa_mode_rows[mode] = in.byte(at + 3);
        if (in.byte(at + 4) & VESA_SETS_COLUMNS)
            m.vesa_mode_columns[mode] = in.byte(at + 5);
    }
    m.bios_mode_rows.clear();
    for (size_t entry = 0; entry < BIOS_ROWS_ENTRIES; ++entry) {
        const uint8_t mode = in.byte(AT_BIOS_ROWS + 2 * entry);
        if (mode & BIOS_ROWS_LISTED)
            m.bios_mode_rows.emplace(uint8_t(mode & ~BIOS_ROWS_LISTED), in.byte(AT_BIOS_ROWS + 2 * entry + 1));
    }
    m.columns = in.byte(AT_COLUMNS);
    m.dos_oem = in.byte(AT_DOS_OEM);
    const uint8_t more = in.byte(AT_MORE_FLAGS);
    m.print_string_keeps_al = (more & FLAG_PRINT_STRING_KEEPS_AL) != 0;
    m.code_page_refusal.reset();
    if (more & FLAG_CODE_PAGE_REFUSAL)
        m.code_page_refusal = in.word(AT_CODE_PAGE_REFUSAL);
    m.bios_mode_columns.clear();
    m.lead_table_modes.clear();
    m.bios_mono_resets.clear();
    std::set<uint8_t> bios_listed;
    for (size_t entry = 0; entry < BIOS_ENTRIES; ++entry) {
        const size_t at = AT_BIOS_ENTRIES + BIOS_ENTRY_BYTES * entry;
        const uint8_t mode = in.byte(at);
        const uint8_t control = in.byte(at + 1);
        if (!(control & (BIOS_SETS_COLUMNS | BIOS_LEAD_TABLE_MODE | BIOS_MONO_RESET)) || !bios_listed.insert(mode).second)
            continue;
        // the columns and the lead-table modes are of modes without the no-clear bit
        if ((control & BIOS_SETS_COLUMNS) && mode < 0x80)
            m.bios_mode_columns[mode] = in.byte(at + 2);
        if ((control & BIOS_LEAD_TABLE_MODE) && mode < 0x80)
            m.lead_table_modes.insert(mode);
        if (control & BIOS_MONO_RESET)
            m.bios_mono_resets.insert(mode);
    }

    if (size > MACHINE_BYTES) {
        const size_t length = std::min<size_t>(size - MACHINE_BYTES, 127);
        out.tail.assign(reinterpret_cast<const char*>(data + MACHINE_BYTES), length);
    }
    return out;
}

std::optional<std::vector<uint8_t>> encode_case(const FuzzCase& fuzz_case)
{
    const sim::Machine& m = fuzz_case.machine;
    // Every VESA mode the machine names in any list, each an entry.
    std::set<uint16_t> vesa_listed = m.vesa_modes;
    for (const auto& [vesa, mode_byte] : m.vesa_mode_bytes)
        vesa_listed.insert(vesa);
    vesa_listed.insert(m.vesa_mono_resets.begin(), m.vesa_mono_resets.end());
    for (const auto& [vesa, rows] : m.vesa_mode_rows)
        vesa_listed.insert(vesa);
    for (const auto& [vesa, columns] : m.vesa_mode_columns)
        vesa_listed.insert(vesa);
    // Every BIOS mode named by the columns, the lead-table modes or the monochrome resets.
    std::set<uint8_t> bios_listed = m.lead_table_modes;
    bios_listed.insert(m.bios_mono_resets.begin(), m.bios_mono_resets.end());
    for (const auto& [mode, columns] : m.bios_mode_columns)
        bios_listed.insert(mode);
    if (fuzz_case.tail.size() > 127 || m.lead_table.size() != LEAD_TABLE_BYTES ||
        vesa_listed.size() > VESA_ENTRIES || m.bios_mode_rows.size() > BIOS_ROWS_ENTRIES ||
        bios_listed.size() > BIOS_ENTRIES ||
        (m.vesa_mode && *m.vesa_mode > 0x0FFF) || (!vesa_listed.empty() && *vesa_listed.rbegin() > 0x0FFF))
        return std::nullopt;

    std::vector<uint8_t> out(MACHINE_BYTES, 0);
    uint8_t flags = 0;
    if (fuzz_case.program == host::Program::kobu)
        flags |= FLAG_KOBU;
    if (m.type_probe_answered)
        flags |= FLAG_TYPE_PROBE_ANSWERED;
    if (m.code_page_settable)
        flags |= FLAG_CODE_PAGE_SETTABLE;
    if (m.status_lines) {
        flags |= FLAG_STATUS_LINE_SERVICE;
        out[AT_STATUS_LINES] = *m.status_lines;
    }
    if (m.lead_table_kind == sim::LeadTableKind::absent)
        flags |= 1 << FLAG_TABLE_KIND_SHIFT;
    if (m.lead_table_kind == sim::LeadTableKind::segment0)
        flags |= 2 << FLAG_TABLE_KIND_SHIFT;
    if (m.vesa_mode) {
        flags |= FLAG_VESA_RUNNING;
        put_word(out, AT_VESA_RUNNING, *m.vesa_mode);
    }
    if (m.no_clear)
        flags |= FLAG_NO_CLEAR;
    out[AT_FLAGS] = flags;
    out[AT_DOS_MAJOR] = m.dos_major;
    out[AT_DOS_MINOR] = m.dos_minor;
    out[AT_NLSFUNC] = m.nlsfunc;
    put_word(out, AT_CODE_PAGE, m.code_page);
    out[AT_MODE] = m.mode;
    out[AT_DISPLAY_MODE] = m.display_mode;
    out[AT_ROWS_MINUS_ONE] = m.rows_minus_one;
    put_word(out, AT_TABLE_SEGMENT, m.lead_table_segment);
    put_word(out, AT_TABLE_OFFSET, m.lead_table_offset);
    std::copy(m.lead_table.begin(), m.lead_table.end(), out.begin() + AT_TABLE_BYTES);
    for (const uint8_t mode : m.bios_modes)
        out[AT_BIOS_MODES + mode / 8] |= uint8_t(1u << (mode % 8));
    size_t entry = 0;
    for (const uint16_t mode : vesa_listed) {
        const size_t at = AT_VESA_MODES + VESA_ENTRY_BYTES * entry++;
        out[at] = uint8_t(mode);
        out[at + 1] = uint8_t(mode >> 8);
        if (m.vesa_modes.contains(mode))
            out[at + 1] |= VESA_ACCEPTED;
        for (const auto& [vesa, mode_byte] : m.vesa_mode_bytes) {
            if (vesa == mode) {
                out[at + 1] |= VESA_SETS_MODE_BYTE;
                out[at + 2] = mode_byte;
                break;
            }
        }
        if (m.vesa_mono_resets.contains(mode))
            out[at + 1] |= VESA_MONO_RESET;
        if (const auto rows = m.vesa_mode_rows.find(mode); rows != m.vesa_mode_rows.end()) {
            out[at + 1] |= VESA_SETS_ROWS;
            out[at + 3] = rows->second;
        }
        if (const auto columns = m.vesa_mode_columns.find(mode); columns != m.vesa_mode_columns.end()) {
            out[at + 4] = VESA_SETS_COLUMNS;
            out[at + 5] = columns->second;
        }
    }
    out[AT_COLUMNS] = m.columns;
    out[AT_DOS_OEM] = m.dos_oem;
    uint8_t more = 0;
    if (m.print_string_keeps_al)
        more |= FLAG_PRINT_STRING_KEEPS_AL;
    if (m.code_page_refusal) {
        more |= FLAG_CODE_PAGE_REFUSAL;
        put_word(out, AT_CODE_PAGE_REFUSAL, *m.code_page_refusal);
    }
    out[AT_MORE_FLAGS] = more;
    entry = 0;
    for (const uint8_t mode : bios_listed) {
        const size_t at = AT_BIOS_ENTRIES + BIOS_ENTRY_BYTES * entry++;
        out[at] = mode;
        if (const auto columns = m.bios_mode_columns.find(mode); columns != m.bios_mode_columns.end()) {
            out[at + 1] |= BIOS_SETS_COLUMNS;
            out[at + 2] = columns->second;
        }
        if (m.lead_table_modes.contains(mode))
            out[at + 1] |= BIOS_LEAD_TABLE_MODE;
        if (m.bios_mono_resets.contains(mode))
            out[at + 1] |= BIOS_MONO_RESET;
    }
    entry = 0;
    for (const auto& [mode, rows] : m.bios_mode_rows) {
        out[AT_BIOS_ROWS + 2 * entry] = uint8_t(BIOS_ROWS_LISTED | mode);
        out[AT_BIOS_ROWS + 2 * entry + 1] = rows;
        ++entry;
    }
    out.insert(out.end(), fuzz_case.tail.begin(), fuzz_case.tail.end());

    // Whatever the block cannot say (a VESA mode listed with two mode
    // bytes, pairs out of order) shows up as a difference here.
    if (decode_case(out.data(), out.size()).machine != m)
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
        const bool plain = byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"' && c != '\'' &&
                           !(after_hex_escape && is_hex_digit(c));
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
    const sim::Machine& m = fuzz_case.machine;
    std::string text = std::string(host::name_of(fuzz_case.program)) + ", tail \"" + c_escaped(fuzz_case.tail) +
                       "\" (" + std::to_string(fuzz_case.tail.size()) + " bytes)\n";
    text += "  DOS " + hex(m.dos_major, 2) + "h." + std::to_string(m.dos_minor) +
            (m.type_probe_answered ? ", type probe answered" : "") + ", NLSFUNC " + hex(m.nlsfunc, 2) +
            "h, code page " + std::to_string(m.code_page) + (m.code_page_settable ? "" : " (not settable)") + "\n";
    const char* kinds[] = {"present", "absent", "segment 0"};
    text += "  lead-byte table " + std::string(kinds[int(m.lead_table_kind)]) + " at " +
            hex(m.lead_table_segment, 4) + ":" + hex(m.lead_table_offset, 4) + ", bytes from -2:";
    for (const uint8_t byte : m.lead_table)
        text += " " + hex(byte, 2);
    text += "\n  mode byte " + hex(m.mode, 2) + "h, display " + hex(m.display_mode, 2) + "h" +
            (m.vesa_mode ? ", VESA " + hex(*m.vesa_mode, 3) + "h" : "") + ", rows-1 " +
            std::to_string(m.rows_minus_one) + ", status lines " +
            (m.status_lines ? std::to_string(*m.status_lines) : "(no service)") + "\n  BIOS modes:";
    for (const uint8_t mode : m.bios_modes)
        text += " " + hex(mode, 2);
    text += "\n  VESA modes:";
    for (const uint16_t mode : m.vesa_modes)
        text += " " + hex(mode, 3);
    for (const auto& [vesa, mode_byte] : m.vesa_mode_bytes)
        text += " (" + hex(vesa, 3) + " sets " + hex(mode_byte, 2) + ")";
    for (const auto& [vesa, rows] : m.vesa_mode_rows)
        text += " (" + hex(vesa, 3) + " rows-1 " + std::to_string(rows) + ")";
    text += "\n  VESA modes whose refusal resets mode 07h:";
    for (const uint16_t mode : m.vesa_mono_resets)
        text += " " + hex(mode, 3);
    text += "\n  BIOS mode rows-1:";
    for (const auto& [mode, rows] : m.bios_mode_rows)
        text += " " + hex(mode, 2) + "=" + std::to_string(rows);
    text += "\n  columns " + std::to_string(m.columns) + "; by BIOS mode:";
    for (const auto& [mode, columns] : m.bios_mode_columns)
        text += " " + hex(mode, 2) + "=" + std::to_string(columns);
    text += "; by VESA mode:";
    for (const auto& [mode, columns] : m.vesa_mode_columns)
        text += " " + hex(mode, 3) + "=" + std::to_string(columns);
    text += "\n  BIOS modes that need the lead-byte table:";
    for (const uint8_t mode : m.lead_table_modes)
        text += " " + hex(mode, 2);
    text += "; whose refusal resets mode 07h:";
    for (const uint8_t mode : m.bios_mono_resets)
        text += " " + hex(mode, 2);
    text += "\n  OEM " + hex(m.dos_oem, 2) + "h" + (m.print_string_keeps_al ? ", AH=09h keeps AL" : "") +
            ", a refused AX=6602h " +
            (m.code_page_refusal ? "sets the carry, AX " + hex(*m.code_page_refusal, 4) + "h" : "clears the carry");
    return text + (m.no_clear ? "\n  no-clear bit set\n" : "\n");
}

} // namespace fuzz
