/*
 * Answers DOS and video BIOS calls from the fields of one Machine value and logs them as it goes.
 * Each service words itself in a CallText, passes that to record, and reads or changes the
 * machine, so the log holds refused requests too. Results that appear in the log text are worked
 * out before the call is recorded. AH=00h and the VESA call meet in set_bios_mode, which keeps the
 * mode, no-clear, rows and columns fields in step. Misuse goes into the faults list and does not
 * stop the run.
 */
#include "simulated_pc/simulated_pc.h"

#include "simulated_pc/host_text.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sim {

namespace {

// A call's words twice: as the tables compare them ("set_mode(03)") and
// as --trace shows them, every hexadecimal number marked ("set_mode(03h)").
class CallText {
public:
    // Appends the same words to both forms. Only the Hex overload makes them differ, so every
    // hexadecimal value has to go through hex_number to get its "h".
    CallText& operator<<(std::string_view literal)
    {
        call.text += literal;
        call.marked += literal;
        return *this;
    }
    CallText& operator<<(long decimal) { return *this << std::string_view(std::to_string(decimal)); }
    // A type of its own, so that overload resolution can tell a hexadecimal number from a decimal
    // long.
    struct Hex {
        unsigned value;
        int digits;
    };
    CallText& operator<<(Hex number)
    {
        call.text += hex(number.value, number.digits);
        call.marked += hex(number.value, number.digits) + "h";
        return *this;
    }
    PlatformCall call;
};

CallText::Hex hex_number(unsigned value, int digits)
{
    return {value, digits};
}

// Printable ASCII stays as it is; every other byte is shown as \xNN.
std::string quoted(std::string_view bytes)
{
    std::string text = "\"";
    for (const char c : bytes) {
        // Plain char may be signed: byte 81h would then be negative, and the range test and the
        // hex digits need 0 to 255. The quote and the backslash are escaped as well, so a printed
        // quote shows as \x22 and cannot be taken for the closing one.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            text += c;
        else
            text += "\\x" + hex(byte, 2);
    }
    return text + "\"";
}

// Gives 19 modes: 00h-07h, 0Dh-13h and 70h-73h. None has bit 7 set, and set_mode looks up the full
// AL value, so a machine that accepts 83h must have 83h added to its set.
std::set<uint8_t> standard_bios_modes()
{
    std::set<uint8_t> modes;
    for (unsigned mode = 0x00; mode <= 0x07; ++mode)
        modes.insert(uint8_t(mode));
    for (unsigned mode = 0x0D; mode <= 0x13; ++mode)
        modes.insert(uint8_t(mode));
    for (unsigned mode = 0x70; mode <= 0x73; ++mode)
        modes.insert(uint8_t(mode));
    return modes;
}

} // namespace

uint8_t standard_columns(uint8_t bios_mode)
{
    // 40 in the modes of 320 dots across
    const bool narrow = bios_mode <= 0x01 || bios_mode == 0x04 || bios_mode == 0x05 || bios_mode == 0x0D ||
                        bios_mode == 0x13;
    return narrow ? 40 : 80;
}

Machine default_machine()
{
    Machine machine;
    machine.bios_modes = standard_bios_modes();
    for (uint16_t mode = 0x100; mode <= 0x107; ++mode)
        machine.vesa_modes.insert(mode);
    return machine;
}

Machine us_machine()
{
    Machine machine = default_machine();
    machine.code_page = 437;
    // Ten zero bytes keep the table at LEAD_TABLE_MIN_BYTES. The table kind stays present, so a
    // program can still find this empty table and fill it through write_table_word.
    machine.lead_table = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    return machine;
}

SimulatedPc::SimulatedPc(Machine machine_) : machine(std::move(machine_))
{
    set_command_tail("");
}

void SimulatedPc::set_command_tail(std::string_view characters)
{
    // The tail area is 80h-FFh: a count, the characters, the CR.
    const size_t count = std::min<size_t>(characters.size(), COMMAND_TAIL_MAX);
    // Clears what a longer earlier tail left behind. The tail " J" then gives 02 20 4A 0D followed
    // by zeros.
    command_tail.fill(0);
    command_tail[0] = uint8_t(count);
    std::copy_n(characters.begin(), count, command_tail.begin() + 1);
    // A tail of COMMAND_TAIL_MAX characters fills the array to its last byte, so the CR is left
    // out; writing it would run past the end.
    if (count < COMMAND_TAIL_MAX)
        command_tail[1 + count] = 0x0D;
}

void SimulatedPc::record(PlatformCall call)
{
    // A late call is noted as a fault but still logged, and the service that made it still takes
    // effect. The text is read here, before the call is moved from below.
    if (exit_code)
        faults.push_back("service called after terminate: " + call.text);
    calls.push_back(std::move(call));
}

void SimulatedPc::unsupported(const std::string& what)
{
    faults.push_back("unsupported service: " + what);
}

void SimulatedPc::print_string(std::string_view text_before_dollar)
{
    CallText call;
    call << "print_string(" << quoted(text_before_dollar) << ")";
    // The raw bytes are kept beside the text because quoted has turned every byte outside
    // printable ASCII into an escape.
    call.call.printed = std::string(text_before_dollar);
    record(std::move(call.call));
    console.append(text_before_dollar);
}

void SimulatedPc::print_char(uint8_t character)
{
    record((CallText() << "print_char(" << hex_number(character, 2) << ")").call);
    console.push_back(char(character));
}

void SimulatedPc::terminate(uint8_t code)
{
    // Recorded before exit_code is set, so the first terminate is no fault, while a second one is.
    record((CallText() << "terminate(" << hex_number(code, 2) << ")").call);
    exit_code = code;
}

SimulatedPc::Version SimulatedPc::get_version()
{
    record((CallText() << "get_version() -> " << hex_number(machine.dos_major, 2) << " "
                       << hex_number(machine.dos_minor, 2))
               .call);
    return Version{machine.dos_major, machine.dos_minor};
}

bool SimulatedPc::probe_dos_type()
{
    record((CallText() << "probe_dos_type() -> " << (machine.type_probe_answered ? "answered" : "carry set")).call);
    return machine.type_probe_answered;
}

SimulatedPc::TableAddress SimulatedPc::get_lead_byte_table()
{
    // The absent and segment0 answers carry the same zero address and differ only in the carry
    // flag, so a caller has to check both the carry and the segment.
    switch (machine.lead_table_kind) {
    case LeadTableKind::absent:
        record((CallText() << "get_lead_byte_table() -> carry set").call);
        return TableAddress{true, 0, 0};
    case LeadTableKind::segment0:
        record((CallText() << "get_lead_byte_table() -> " << hex_number(0, 4) << ":" << hex_number(0, 4)).call);
        return TableAddress{false, 0, 0};
    case LeadTableKind::present:
        break;
    }
    record((CallText() << "get_lead_byte_table() -> " << hex_number(machine.lead_table_segment, 4) << ":"
                       << hex_number(machine.lead_table_offset, 4))
               .call);
    return TableAddress{false, machine.lead_table_segment, machine.lead_table_offset};
}

uint16_t SimulatedPc::get_global_code_page()
{
    record((CallText() << "get_global_code_page() -> " << long(machine.code_page)).call);
    return machine.code_page;
}

void SimulatedPc::set_global_code_page(uint16_t active, uint16_t system)
{
    CallText call;
    call << "set_global_code_page(" << long(active);
    // The system code page appears in the log only when it differs from the active one, and the
    // model does not store it. With both 932 the text is "set_global_code_page(932)".
    if (system != active)
        call << ", system " << long(system);
    record((call << ")").call);
    // A machine that refuses the change gives no sign of it here; a caller sees it by reading the
    // code page back.
    if (machine.code_page_settable)
        machine.code_page = active;
}

uint8_t SimulatedPc::nlsfunc_query()
{
    record((CallText() << "nlsfunc_query() -> " << hex_number(machine.nlsfunc, 2)).call);
    return machine.nlsfunc;
}

void SimulatedPc::write_table_word(uint32_t linear, uint16_t word)
{
    // Position relative to the first range. With the default table at 0C00h:0100h the base is
    // C100h, so a store at C0FEh is position -2, the length word.
    const long position = long(linear) - long(machine.lead_table_linear());
    record((CallText() << "write_table_word(" << position << ", " << hex_number(word, 4) << ")").call);
    // The whole word must fit in positions -2 to +3. Position 2 is the last accepted, as 2 + 2 = 4
    // reaches the limit; position 3 would spill one byte over and is refused.
    if (machine.lead_table_kind != LeadTableKind::present || position < LEAD_TABLE_FIRST_WRITABLE ||
        position + 2 > LEAD_TABLE_FIRST_WRITABLE + LEAD_TABLE_WRITABLE_BYTES) {
        faults.push_back("write outside the lead-byte table's bytes -2 to +3 at linear " + hex(linear, 5));
        return;
    }
    const size_t index = size_t(position - LEAD_TABLE_FIRST_WRITABLE);
    // A machine may be given a shorter table; it grows with zeros so that both bytes below have a
    // place.
    if (machine.lead_table.size() < index + 2)
        machine.lead_table.resize(index + 2, 0);
    // Low byte first, as the x86 stores a word: 9F81h at position 0 leaves 81h, then 9Fh.
    machine.lead_table[index] = uint8_t(word);
    machine.lead_table[index + 1] = uint8_t(word >> 8);
}

uint8_t SimulatedPc::read_table_byte(uint32_t linear) const
{
    // Turns the address into an index into lead_table, whose element 0 is position -2. Addresses
    // outside the stored bytes read as 0, and reads are not logged.
    const long index = long(linear) - long(machine.lead_table_linear()) - LEAD_TABLE_FIRST_WRITABLE;
    if (index < 0 || size_t(index) >= machine.lead_table.size())
        return 0;
    return machine.lead_table[size_t(index)];
}

uint8_t SimulatedPc::set_mode(uint8_t mode)
{
    record((CallText() << "set_mode(" << hex_number(mode, 2) << ")").call);
    // Flags are listed without the no-clear bit, so 83h is looked up as 03h. An unlisted mode
    // returns the AL that was passed in, bit 7 included.
    const auto flag = machine.bios_mode_flags.find(mode & uint8_t(~MODE_NO_CLEAR));
    const uint8_t answer = flag != machine.bios_mode_flags.end() ? flag->second : mode;
    if (!machine.bios_modes.count(mode) || !lead_table_allows(mode)) {
        // A mode the adapter lacks changes nothing, but some BIOSes first
        // leave monochrome mode 07h for colour mode 03h.
        if (machine.mode == 0x07 && machine.bios_mono_resets.count(mode))
            set_bios_mode(0x03);
        return answer;
    }
    set_bios_mode(mode);
    return answer;
}

bool SimulatedPc::lead_table_allows(uint8_t mode) const
{
    if (!machine.lead_table_modes.count(mode & uint8_t(~MODE_NO_CLEAR)))
        return true;
    // position 0, the first range's first lead byte
    const size_t first = size_t(-LEAD_TABLE_FIRST_WRITABLE);
    // The size test must come before the element is read, since a machine may hold fewer than
    // three table bytes.
    return machine.lead_table_kind == LeadTableKind::present && machine.lead_table.size() > first &&
           machine.lead_table[first] != 0;
}

void SimulatedPc::set_bios_mode(uint8_t mode)
{
    // As an IBM-compatible BIOS does: bit 7 of AL only says "keep the
    // screen", and the BIOS keeps that in 0040h:0087h, not in the mode byte.
    const uint8_t bios_mode = mode & uint8_t(~MODE_NO_CLEAR);
    machine.mode = bios_mode;
    machine.no_clear = (mode & MODE_NO_CLEAR) != 0;
    machine.display_mode = bios_mode;
    // A BIOS mode replaces any VESA mode that was in force.
    machine.vesa_mode.reset();
    // An unlisted mode keeps the old row count, whereas the columns below always get a value, from
    // the list or from standard_columns.
    if (const auto rows = machine.bios_mode_rows.find(bios_mode); rows != machine.bios_mode_rows.end())
        machine.rows_minus_one = rows->second;
    const auto columns = machine.bios_mode_columns.find(bios_mode);
    machine.columns = columns != machine.bios_mode_columns.end() ? columns->second : standard_columns(bios_mode);
}

uint8_t SimulatedPc::get_mode()
{
    const uint8_t reported = machine.mode | (machine.no_clear ? MODE_NO_CLEAR : 0);
    record((CallText() << "get_mode() -> " << hex_number(reported, 2)).call);
    return reported;
}

uint16_t SimulatedPc::vbe_set_mode(uint16_t mode)
{
    const bool accepted = machine.vesa_modes.count(mode) != 0;
    const uint16_t status = accepted ? 0x004F : 0x014F; // 01h: function call failed
    record((CallText() << "vbe_set_mode(" << hex_number(mode, 3) << ") -> " << hex_number(status, 4)).call);
    if (accepted) {
        // display_mode is left alone, so it still names the last BIOS mode while vesa_mode is set.
        machine.vesa_mode = mode;
        // The value AH=0Fh reports. Below 100h the VESA mode is a BIOS
        // mode, whose bit 7 lives in 0040h:0087h as after AH=00h; from 100h
        // up the BIOS writes the whole value into the mode byte and clears
        // the no-clear bit (DOSBox and DOSBox-X both do).
        for (const auto& [vesa, reported] : machine.vesa_mode_bytes) {
            if (vesa != mode)
                continue;
            const bool bios_mode = mode < 0x100;
            // A listed value of F0h for mode 70h is split into mode byte 70h and the no-clear bit;
            // for mode 101h it is stored whole with the bit cleared. get_mode reports F0h either
            // way.
            machine.mode = bios_mode ? reported & uint8_t(~MODE_NO_CLEAR) : reported;
            machine.no_clear = bios_mode && (reported & MODE_NO_CLEAR) != 0;
        }
        if (const auto rows = machine.vesa_mode_rows.find(mode); rows != machine.vesa_mode_rows.end())
            machine.rows_minus_one = rows->second;
        if (const auto columns = machine.vesa_mode_columns.find(mode); columns != machine.vesa_mode_columns.end())
            machine.columns = columns->second;
    } else if (machine.mode == 0x07 && machine.vesa_mono_resets.count(mode)) {
        // The display has moved to mode 03h, yet the status returned is still the failure 014Fh.
        set_bios_mode(0x03);
    }
    return status;
}

uint8_t SimulatedPc::status_line_count()
{
    // A missing service and one that answers zero lines look the same to the caller and in the
    // log.
    const uint8_t lines = machine.status_lines.value_or(0);
    record((CallText() << "status_line_count() -> " << hex_number(lines, 2)).call);
    return lines;
}

uint8_t SimulatedPc::read_rows_minus_one()
{
    record((CallText() << "read_rows_minus_one() -> " << hex_number(machine.rows_minus_one, 2)).call);
    return machine.rows_minus_one;
}

void SimulatedPc::write_mode_byte(uint8_t mode)
{
    record((CallText() << "write_mode_byte(" << hex_number(mode, 2) << ")").call);
    // Changes the byte alone, as a store to memory would: display, rows, columns and no-clear bit
    // stay. If that bit is set, writing 12h makes get_mode report 92h.
    machine.mode = mode;
}

} // namespace sim
