/*
 * Turns the text of the probe's dump into a simulated machine, and that into a machine file which
 * names its source. parse_dump splits the text into runs, each with a state, a command and its
 * records; machine_from_dump starts from the default machine and lets one reader after another
 * pick its runs and overwrite fields. The readers share that machine, and read_bios_modes may take
 * back the status lines read_services stored, so it has to come later. What is absent, repeated or
 * contradictory throws a MeasurementError instead of being guessed. measured_machine_file then
 * adds what the earlier file alone knows, and the date.
 */
#include "tools/machine_writer/measured_machine.h"

#include "simulated_pc/host_text.h"
#include "simulated_pc/input_file.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace sim {

MeasurementError::MeasurementError(size_t line, const std::string& problem)
    : std::runtime_error(line == 0 ? problem : "line " + std::to_string(line) + ": " + problem), line_(line)
{
}

namespace {

// The status of AX=4F02h for a mode the BIOS does not have; the model
// answers it to every refused mode.
constexpr uint32_t VBE_REFUSED = 0x014F;
// AL=4Fh says the VBE function is supported and AH=00h that it succeeded; the refusal above
// differs in AH=01h.
constexpr uint32_t VBE_DONE = 0x004F;
// What the probe puts in BX before AX=1D02h in a sweep: a BIOS without
// the service leaves it.
constexpr uint32_t NO_STATUS_SERVICE = 0xABCD;

// Any stretch of blanks separates two words, so no word is empty, and a blank line gives an empty
// list, by which parse_dump skips it.
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Takes one to eight hexadecimal digits in either case, with no sign, prefix or suffix: "1D" gives
// 1 * 16 + 13 = 29. On a bad digit `value` is left half built, so a caller must not use it after
// false.
bool parse_hex(const std::string& text, uint32_t& value)
{
    // Eight digits fill the 32 bits; a ninth would push the first one out of the shift below
    // unnoticed.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    return true;
}

// Needs at least one word, the kind. A line "set 10/00 AL=13 AX=0030" becomes kind "set", service
// "10/00", input 13h under the name AL, and one field, AX. Words without an equals sign are kept
// in order, as the bytes of a table or a tail are.
DumpRecord parse_record(const std::vector<std::string>& words, size_t line)
{
    DumpRecord record;
    record.kind = words[0];
    record.line = line;
    size_t at = 1;
    // The service is the word right behind the kind, known by its slash; one with an equals sign
    // is a field whose value holds a slash. Without a service the name stays empty, and record_of
    // finds such a record by "".
    if (at < words.size() && words[at].find('/') != std::string::npos && words[at].find('=') == std::string::npos)
        record.service = words[at++];
    for (; at < words.size(); ++at) {
        const size_t equals = words[at].find('=');
        if (equals == std::string::npos) {
            record.words.push_back(words[at]);
            continue;
        }
        const std::string name = words[at].substr(0, equals);
        const std::string value = words[at].substr(equals + 1);
        // A set names its own input first, before the registers after it.
        if (record.kind == "set" && record.input_name.empty()) {
            // The input is turned into a number at once because sweep compares it. Other values
            // stay text until DumpRecord::number asks for them, so a field that is no number does
            // harm only where it is needed.
            if (!parse_hex(value, record.input))
                throw MeasurementError(line, "the input " + name + "=" + value + " is no hexadecimal number");
            record.input_name = name;
            continue;
        }
        if (!record.fields.emplace(name, value).second)
            throw MeasurementError(line, "the field " + name + " is given twice");
    }
    return record;
}

// The one record of `kind` and `service` in `run`.
const DumpRecord& record_of(const DumpRun& run, const std::string& kind, const std::string& service)
{
    // The search goes on past the first match so that a second one is refused rather than passed
    // over. The result refers into `run`, and so must not outlive the dump.
    const DumpRecord* found = nullptr;
    for (const DumpRecord& record : run.records) {
        if (record.kind != kind || record.service != service)
            continue;
        if (found)
            throw MeasurementError(record.line, "a second \"" + kind + " " + service + "\" in the run of line " +
                                                    std::to_string(run.line));
        found = &record;
    }
    if (!found)
        throw MeasurementError(run.line, "the run has no \"" + kind + (service.empty() ? "" : " " + service) + "\"");
    return *found;
}

const DumpRun& only_run(const Dump& dump, const std::string& state, const std::string& command)
{
    // find throws when there is no such run, so runs[0] exists below. A second run is an error
    // here, since nothing tells which of the two to believe.
    const std::vector<const DumpRun*> runs = dump.find(state, command);
    if (runs.size() > 1)
        throw MeasurementError(runs[1]->line, "a second run of " + command + " in the state " + state);
    return *runs[0];
}

// The records of one sweep: a set for each input from `first` to
// `first` + 255, in order.
std::vector<const DumpRecord*> sweep(const DumpRun& run, const std::string& service, uint32_t first)
{
    std::vector<const DumpRecord*> sets;
    for (const DumpRecord& record : run.records) {
        if (record.kind != "set")
            continue;
        if (record.service != service)
            throw MeasurementError(record.line, "a set of " + record.service + " in a sweep of " + service);
        // The next input follows from the sets taken so far: in a sweep from 300h, after two sets,
        // it must be 302h. A gap, a repeat or a swap fails here, so callers may rely on sets[i]
        // being the set of input first + i.
        const uint32_t expected = first + uint32_t(sets.size());
        if (record.input != expected)
            throw MeasurementError(record.line, record.input_name + "=" + hex(record.input, 2) + " where the sweep is at " +
                                                    hex(expected, 2) + "h");
        sets.push_back(&record);
    }
    // Catches a sweep that was cut short, and one that runs on past its last input in the right
    // order.
    if (sets.size() != 256)
        throw MeasurementError(run.line, "the sweep " + run.command + " in the state " + run.state + " has " +
                                             std::to_string(sets.size()) + " of its 256 sets");
    return sets;
}

// Joins sixteen runs, named V and one hexadecimal digit, into 4096 sets for the modes 000h to
// FFFh. The digit is the mode's high byte: digit 3 is the sweep from 300h to 3FFh.
std::vector<const DumpRecord*> vbe_sweeps(const Dump& dump, const std::string& state)
{
    std::vector<const DumpRecord*> sets;
    for (uint32_t digit = 0; digit < 16; ++digit) {
        const std::string command = "V" + hex(digit, 1);
        const std::vector<const DumpRecord*> part = sweep(only_run(dump, state, command), "10/4F02", digit << 8);
        sets.insert(sets.end(), part.begin(), part.end());
    }
    return sets;
}

uint8_t low_byte(uint32_t word)
{
    return uint8_t(word & 0xFF);
}

// Reads the run "F", whose records are named by interrupt and AX, as 21/3000 for INT 21h with
// AX=3000h. It overwrites the default machine's fields, and a record or field it needs and does
// not find ends the reading with an exception.
void read_services(const Dump& dump, Machine& machine)
{
    const DumpRun& services = only_run(dump, "start", "F");
    // AL holds the major version and AH the minor one: AX=0A07h is DOS 7.10. The OEM number is in
    // BH.
    const uint32_t version = record_of(services, "reg", "21/3000").number("AX");
    machine.dos_major = low_byte(version);
    machine.dos_minor = uint8_t(version >> 8);
    machine.dos_oem = uint8_t(record_of(services, "reg", "21/3000").number("BX") >> 8);
    // The probe enters AH=09h with AL=41h.
    machine.print_string_keeps_al = low_byte(record_of(services, "reg", "21/0900").number("AX")) == 0x41;
    machine.type_probe_answered = record_of(services, "reg", "21/4412").number("CF") == 0;
    machine.nlsfunc = low_byte(record_of(services, "reg", "2F/1400").number("AX"));

    // Three answers are told apart: the carry set means no table, DS=0 a table address in segment
    // 0, and anything else a table at DS:SI. The "table" record with the bytes is asked for in the
    // last case alone.
    const DumpRecord& table = record_of(services, "reg", "21/6300");
    if (table.number("CF") != 0) {
        machine.lead_table_kind = LeadTableKind::absent;
    } else if (table.number("DS") == 0) {
        machine.lead_table_kind = LeadTableKind::segment0;
    } else {
        machine.lead_table_kind = LeadTableKind::present;
        machine.lead_table_segment = uint16_t(table.number("DS"));
        machine.lead_table_offset = uint16_t(table.number("SI"));
        const DumpRecord& bytes = record_of(services, "table", "");
        // The default machine may bring bytes of its own, and the measured ones are appended, so
        // the list is emptied first.
        machine.lead_table.clear();
        for (const std::string& word : bytes.words) {
            uint32_t byte = 0;
            if (!parse_hex(word, byte) || byte > 0xFF)
                throw MeasurementError(bytes.line, "the table byte \"" + word + "\" is no hexadecimal byte");
            machine.lead_table.push_back(uint8_t(byte));
        }
    }
    machine.code_page = uint16_t(record_of(services, "reg", "21/6601").number("BX"));
    // A provisional value: read_bios_modes drops it again when its sweep shows that the BIOS does
    // not answer AX=1D02h.
    machine.status_lines = low_byte(record_of(services, "reg", "10/1D02").number("BX"));

    // These fields are named by their offset in the BIOS data area at segment 40h. The no-clear
    // bit is read from the byte at 87h, apart from the mode at 49h; 84h holds the rows less one,
    // and 4Ah is a word whose low byte is kept.
    const DumpRecord& bios = record_of(services, "bios", "");
    machine.mode = uint8_t(bios.number("49"));
    machine.display_mode = machine.mode;
    machine.no_clear = (bios.number("87") & MODE_NO_CLEAR) != 0;
    machine.rows_minus_one = uint8_t(bios.number("84"));
    machine.columns = low_byte(bios.number("4A"));
}

// Whether AX=6602h takes effect: every page set is the page 6601h reports next.
void read_code_pages(const Dump& dump, Machine& machine)
{
    const DumpRun& run = only_run(dump, "start", "P");
    uint32_t page_set = 0;
    size_t sets = 0;
    const DumpRecord* refusal = nullptr;
    // Starts as true and is and-ed with each comparison, so a single set that did not take makes
    // it false for the rest of the run.
    machine.code_page_settable = true;
    for (const DumpRecord& record : run.records) {
        if (record.kind == "reg" && record.service == "21/6602") {
            page_set = record.number("PAGE");
            ++sets;
            refusal = &record;
        } else if (record.kind == "reg" && record.service == "21/6601" && sets > 0) {
            // The page remembered from the last 6602h is compared with the one 6601h reports: a
            // set of 3A4h (932) followed by BX=1B5h (437) did not take. A 6601h before the first
            // set tells the starting page and is not compared.
            const bool took = record.number("BX") == page_set;
            machine.code_page_settable &= took;
            // What a set that changed nothing answered: the carry and AX, or a clear carry.
            if (!took && refusal)
                machine.code_page_refusal =
                    refusal->number("CF") ? std::optional<uint16_t>(uint16_t(refusal->number("AX"))) : std::nullopt;
        }
    }
    // Without this check a run that sets nothing would leave the flag true with nothing measured
    // to support it.
    if (sets == 0)
        throw MeasurementError(run.line, "the run sets no code page");
}

// AL after AH=00h, by the mode without the no-clear bit: a mode is listed
// unless both AL=mode and AL=mode+80h come back unchanged, and then both
// must answer the same.
void read_mode_flags(const std::vector<const DumpRecord*>& sets, Machine& machine)
{
    // Expects the 256 sets of a sweep from 0, so that a mode is its own index. If 03h and 83h both
    // leave 30h, mode 03h is listed with 30h; if 12h leaves 12h and 92h leaves 92h, AL was
    // untouched and nothing is listed.
    machine.bios_mode_flags.clear();
    for (uint32_t mode = 0; mode < MODE_NO_CLEAR; ++mode) {
        const DumpRecord& plain = *sets[mode];
        const DumpRecord& high = *sets[mode | MODE_NO_CLEAR];
        const uint8_t answered = low_byte(plain.number("AX"));
        const uint8_t answered_high = low_byte(high.number("AX"));
        if (answered == mode && answered_high == (mode | MODE_NO_CLEAR))
            continue;
        if (answered != answered_high)
            throw MeasurementError(high.line, "mode " + hex(high.input, 2) + "h leaves AL " + hex(answered_high, 2) +
                                                  "h, and without bit 7 " + hex(answered, 2) +
                                                  "h; the model keeps one per mode");
        machine.bios_mode_flags.emplace(uint8_t(mode), answered);
    }
}

void read_bios_modes(const Dump& dump, Machine& machine)
{
    const DumpRun& run = only_run(dump, "start", "B");
    machine.bios_modes.clear();
    machine.bios_mode_rows.clear();
    bool status_service = false;
    read_mode_flags(sweep(run, "10/00", 0), machine);
    for (const DumpRecord* set : sweep(run, "10/00", 0)) {
        // One set in which BX no longer holds the probe's own value is enough to show that the
        // service exists.
        status_service |= set->number("1D02.BX") != NO_STATUS_SERVICE;
        // A mode takes when AH=0Fh reports it back, bit 7 with it.
        if (low_byte(set->number("0F.AX")) != set->input)
            continue;
        // The set of modes keeps bit 7, so 12h and 92h are two entries, while rows and columns are
        // kept under the mode without it and are shared by both.
        machine.bios_modes.insert(uint8_t(set->input));
        const uint8_t mode = uint8_t(set->input & ~MODE_NO_CLEAR);
        const uint8_t rows = uint8_t(set->number("84"));
        // emplace keeps what is already there. The sweep comes to 12h before 92h, so the rows of
        // 92h are checked against those of 12h, and a difference is refused because one value
        // could not stand for both.
        const auto [earlier, inserted] = machine.bios_mode_rows.emplace(mode, rows);
        if (!inserted && earlier->second != rows)
            throw MeasurementError(set->line, "mode " + hex(mode, 2) + "h leaves the rows " +
                                                  std::to_string(earlier->second) + " and, with bit 7, " +
                                                  std::to_string(rows) + "; the model keeps one per mode");
        const uint8_t columns = uint8_t(set->number("0F.AX") >> 8);
        const auto [before, new_mode] = machine.bios_mode_columns.emplace(mode, columns);
        if (!new_mode && before->second != columns)
            throw MeasurementError(set->line, "mode " + hex(mode, 2) + "h leaves the columns " +
                                                  std::to_string(before->second) + " and, with bit 7, " +
                                                  std::to_string(columns) + "; the model keeps one per mode");
    }
    // BX came back untouched in all 256 sets, so what read_services took from BL was no answer
    // from the BIOS.
    if (!status_service)
        machine.status_lines.reset();
}

void read_vbe_modes(const Dump& dump, Machine& machine)
{
    const DumpRecord& found = record_of(only_run(dump, "start", "V0"), "found", "");
    // The current VESA mode stays empty unless AX=4F03h succeeded and reported 100h or more; a
    // lower number is left to the BIOS mode that read_services reads.
    machine.vesa_mode.reset();
    if (found.number("4F03.AX") == VBE_DONE && found.number("4F03.BX") >= 0x100)
        machine.vesa_mode = uint16_t(found.number("4F03.BX"));

    machine.vesa_modes.clear();
    machine.vesa_mode_bytes.clear();
    machine.vesa_mode_rows.clear();
    for (const DumpRecord* set : vbe_sweeps(dump, "start")) {
        const uint32_t status = set->number("AX");
        const uint16_t mode = uint16_t(set->input);
        if (status == VBE_REFUSED) {
            // The "found" record gives the mode byte and rows to compare with. A refusal that
            // changes either one has no place in the model, so the dump is rejected instead of the
            // change being lost.
            if (set->number("49") != found.number("49") || set->number("84") != found.number("84"))
                throw MeasurementError(set->line, "mode " + hex(mode, 3) +
                                                      "h is refused, yet the mode byte or the rows changed; the "
                                                      "model lets a refusal change nothing but from mode 07h");
            continue;
        }
        if (status != VBE_DONE)
            throw MeasurementError(set->line, "mode " + hex(mode, 3) + "h answers " + hex(status, 4) +
                                                  "h; the model knows only 004Fh and 014Fh");
        machine.vesa_modes.insert(mode);
        // The mode byte is AL as AH=0Fh reports it, bit 7 included. Entries are appended in the
        // order of the sweep, so they are sorted by mode.
        machine.vesa_mode_bytes.emplace_back(mode, low_byte(set->number("0F.AX")));
        machine.vesa_mode_rows.emplace(mode, uint8_t(set->number("84")));
        machine.vesa_mode_columns.emplace(mode, uint8_t(set->number("0F.AX") >> 8));
    }
}

// The BIOS modes that take as started but not once a switch to US has
// emptied the lead-byte table; and those refused as started whose refusal,
// from mode 07h, sets mode 03h first.
void read_state_modes(const Dump& dump, Machine& machine)
{
    // The three sweeps cover the same 256 inputs in the same order, so one index compares a mode
    // as started, after the switch to US, and from mode 07h.
    const std::vector<const DumpRecord*> started = sweep(only_run(dump, "start", "B"), "10/00", 0);
    const std::vector<const DumpRecord*> in_us = sweep(only_run(dump, "us", "B"), "10/00", 0);
    const std::vector<const DumpRecord*> from_07 = sweep(only_run(dump, "mode07", "B"), "10/00", 0);
    machine.lead_table_modes.clear();
    machine.bios_mono_resets.clear();
    for (uint32_t mode = 0; mode < 256; ++mode) {
        const bool takes = low_byte(started[mode]->number("0F.AX")) == mode;
        // A mode that reports 70h as started but something else in the state "us" needs the table.
        // The list holds modes without bit 7, hence the limit.
        if (takes && mode < MODE_NO_CLEAR && low_byte(in_us[mode]->number("0F.AX")) != mode)
            machine.lead_table_modes.insert(uint8_t(mode));
        // The mode must be one refused as started: 03h itself also ends with 03h in the mode byte,
        // simply because it was set. Unlike the list above, this one keeps bit 7.
        if (!takes && from_07[mode]->number("49") == 0x03)
            machine.bios_mono_resets.insert(uint8_t(mode));
    }
}

// The VBE modes whose refusal, from mode 07h, sets mode 03h first.
void read_mono_resets(const Dump& dump, Machine& machine)
{
    machine.vesa_mono_resets.clear();
    for (const DumpRecord* set : vbe_sweeps(dump, "mode07")) {
        // A mode that was set tells nothing about refusals and is passed over. Of the refused
        // ones, 03h in the mode byte is a reset and 07h means nothing changed; another value fits
        // neither and is an error.
        const uint32_t status = set->number("AX");
        const uint32_t mode_byte = set->number("49");
        if (status != VBE_REFUSED)
            continue;
        if (mode_byte == 0x03)
            machine.vesa_mono_resets.insert(uint16_t(set->input));
        else if (mode_byte != 0x07)
            throw MeasurementError(set->line, "refused from mode 07h, mode " + hex(set->input, 3) +
                                                  "h leaves the mode byte " + hex(mode_byte, 2) +
                                                  "h, neither 07h nor 03h");
    }
}

} // namespace

// Turns a field into a number when it is asked for, so errors name the record's own line. The dump
// may give a segment as "CS", which is no number; the message then says why.
uint32_t DumpRecord::number(const std::string& name) const
{
    const auto field = fields.find(name);
    if (field == fields.end())
        throw MeasurementError(line, "\"" + kind + " " + service + "\" has no field " + name);
    uint32_t value = 0;
    if (!parse_hex(field->second, value))
        throw MeasurementError(line, name + "=" + field->second + " is no hexadecimal number" +
                                         (field->second == "CS" ? " (it is the probe's own segment)" : ""));
    return value;
}

std::vector<const DumpRun*> Dump::find(const std::string& state, const std::string& command) const
{
    std::vector<const DumpRun*> found;
    for (const DumpRun& run : runs) {
        if (run.state == state && run.command == command)
            found.push_back(&run);
    }
    if (found.empty())
        throw MeasurementError(0, "the dump has no run of " + command + " in the state " + state);
    return found;
}

Dump parse_dump(const std::string& text)
{
    Dump dump;
    std::istringstream lines(text);
    size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank lines are counted too, before they are skipped, so that the numbers in messages
        // agree with what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = words_of(line);
        if (words.empty())
            continue;
        if (words[0] == "run") {
            if (words.size() != 3)
                throw MeasurementError(number, "a run is \"run STATE COMMAND\"");
            dump.runs.push_back({words[1], words[2], number, {}});
        } else {
            // A record belongs to the "run" line last seen, so one that comes before any such line
            // has nowhere to go.
            if (dump.runs.empty())
                throw MeasurementError(number, "a record before the first \"run\" line");
            dump.runs.back().records.push_back(parse_record(words, number));
        }
    }
    if (dump.runs.empty())
        throw MeasurementError(0, "the dump holds no run");
    return dump;
}

namespace {

// Whether the shell passed trailing blanks on: the run "T" is the probe
// typed as "PROBE T" and two blanks, and its record "tail" holds the bytes
// at 80h of its PSP: the count, the characters and the CR.
void read_typed_tail(const Dump& dump, Machine& machine)
{
    // "PROBE T" with two blanks behind it gives 04 20 54 20 20 0D when the shell passes them on:
    // byte 4 is a blank, so the answer is true. Cut to 02 20 54 0D, the last character is the T,
    // and the answer is false.
    const DumpRecord& tail = record_of(only_run(dump, "start", "T"), "tail", "");
    std::vector<uint32_t> bytes;
    for (const std::string& word : tail.words) {
        uint32_t byte = 0;
        if (!parse_hex(word, byte) || byte > 0xFF)
            throw MeasurementError(tail.line, "the tail byte \"" + word + "\" is no hexadecimal byte");
        bytes.push_back(byte);
    }
    // The empty list is tested first because bytes[0] is read next. The count leaves out itself
    // and the CR, hence the 2.
    if (bytes.empty() || bytes.size() != bytes[0] + 2 || bytes.back() != 0x0D)
        throw MeasurementError(tail.line, "a tail is its count, that many characters and a CR");
    // The characters start at index 1, so bytes[count] is the last of them. With a count of 0 it
    // would be the count byte itself, which the test for count > 0 keeps out.
    const size_t count = bytes[0];
    machine.trailing_blanks_in_tail = count > 0 && (bytes[count] == 0x20 || bytes[count] == 0x09);
}

} // namespace

// Fields that no reader sets keep the default machine's values. read_bios_modes has to follow
// read_services, whose status lines it may reset.
Machine machine_from_dump(const Dump& dump)
{
    Machine machine = default_machine();
    read_services(dump, machine);
    read_typed_tail(dump, machine);
    read_code_pages(dump, machine);
    read_bios_modes(dump, machine);
    read_vbe_modes(dump, machine);
    read_mono_resets(dump, machine);
    read_state_modes(dump, machine);
    try {
        check_machine(machine);
    } catch (const MachineFileError& error) {
        throw MeasurementError(0, std::string("the measured machine cannot be simulated: ") + error.what());
    }
    return machine;
}

// Gives the file's name without its folder, its size and its SHA-256. The same probe read from
// another folder therefore gives the same text, and measured_machine_file can keep the earlier
// date.
std::string probe_identity(const std::string& path)
{
    // A probe is a .COM: no more than a segment.
    constexpr size_t LARGEST_PROBE = 0x10000;
    std::string bytes;
    try {
        bytes = read_input_file(path, LARGEST_PROBE).bytes;
    } catch (const InputFileError& error) {
        throw MeasurementError(0, "the probe " + path + ": " + error.what());
    }
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string text;
    for (const uint8_t byte : digest)
        text += hex(byte, 2);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(c)); });
    return std::filesystem::path(path).filename().string() + ", " + std::to_string(bytes.size()) + " bytes, SHA-256 " +
           text;
}

MachineFile measured_machine_file(const Dump& dump, MachineSource source, const std::string& description,
                                  const std::optional<MachineFile>& earlier, const std::string& today)
{
    MachineFile file{.description = description, .measured = {}, .machine = machine_from_dump(dump)};
    // The shell's ways with a batch file (how it splits its words, FOR, its
    // answer to an unknown name) are no program's to see: the
    // batch differential (tools/dosv/batch-random.js) measures it, and the
    // file keeps it. So it keeps the drive the session runs from, which the
    // probe does not ask for: the suites' BATLINES.BAT finds it (> A:X.TXT).
    if (earlier) {
        // This has to come before the machines are compared below, or a value the dump does not
        // hold would count as a change and bring a new date. A field added to the machine that the
        // probe does not measure needs a line here, or measuring again puts it back to the
        // default. Without an earlier file the defaults stay.
        file.machine.batch_words_split_at_delimiters = earlier->machine.batch_words_split_at_delimiters;
        file.machine.for_set_split_at_commas = earlier->machine.for_set_split_at_commas;
        file.machine.for_output_opened_per_command = earlier->machine.for_output_opened_per_command;
        file.machine.echo_state_with_full_stop = earlier->machine.echo_state_with_full_stop;
        file.machine.for_do_behind_parenthesis = earlier->machine.for_do_behind_parenthesis;
        file.machine.batch_line_cut_at_buffer = earlier->machine.batch_line_cut_at_buffer;
        file.machine.output_after_failed_input = earlier->machine.output_after_failed_input;
        file.machine.shell_has_for = earlier->machine.shell_has_for;
        file.machine.unknown_command_named = earlier->machine.unknown_command_named;
        file.machine.syntax_error_message = earlier->machine.syntax_error_message;
        file.machine.set_value_may_hold_equals = earlier->machine.set_value_may_hold_equals;
        file.machine.environment_space = earlier->machine.environment_space;
        file.machine.environment_full_keeps_part = earlier->machine.environment_full_keeps_part;
        file.machine.runs_after_failed_input = earlier->machine.runs_after_failed_input;
        file.machine.failed_output_form = earlier->machine.failed_output_form;
        file.machine.batch_echo_form = earlier->machine.batch_echo_form;
        file.machine.prompt_shows_folder = earlier->machine.prompt_shows_folder;
        file.machine.pause_message = earlier->machine.pause_message;
        file.machine.unknown_command_quoted = earlier->machine.unknown_command_quoted;
        file.machine.boot_environment = earlier->machine.boot_environment;
        file.machine.current_drive = earlier->machine.current_drive;
    }
    source.date = today;
    // The earlier date is kept when the machine is the same and the source differs in nothing but
    // the date: the new source is given the old date and then compared whole. Another emulator
    // version or probe makes the two unequal, and today's date stays.
    if (earlier && earlier->measured && earlier->machine == file.machine) {
        MachineSource same_day = source;
        same_day.date = earlier->measured->date;
        if (same_day == *earlier->measured)
            source = same_day;
    }
    file.measured = source;
    return file;
}

} // namespace sim
