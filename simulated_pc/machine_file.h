// The simulated PC's machine as a JSON file, so that a machine can be
// written by hand, kept between runs and compared by tools and tests.
//
// Every field is optional: a missing one keeps the value of
// default_machine() (display_mode: the file's mode). An unknown field, a
// value of the wrong type or out of range is refused, naming the field.
#pragma once

#include "simulated_pc/host_only.h"
#include "simulated_pc/simulated_pc.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace sim {

// Where the simulated DOS keeps its own tables: between the BIOS data area
// and the memory that programs are loaded into, in upper memory above the
// video memory (DOSBox keeps them at segment C80Dh), or in the high memory
// area above 1 MB (DOS=HIGH). The lead-byte table, from its length word to
// its last byte, must lie in one of them.
inline constexpr uint32_t DOS_TABLES_START = 0x00500;
inline constexpr uint32_t DOS_TABLES_END = 0x20000;
inline constexpr uint32_t UPPER_MEMORY_START = 0xC0000;
inline constexpr uint32_t UPPER_MEMORY_END = 0x100000;
inline constexpr uint32_t HIGH_MEMORY_START = 0x100000;
inline constexpr uint32_t HIGH_MEMORY_END = 0x10FFF0; // FFFF:FFFF and one

// A machine file is small: the largest lists every VESA mode twice over.
inline constexpr size_t MACHINE_FILE_MAX_BYTES = 1 << 20;

// The longest lead-byte table a file may give, from position -2 on.
inline constexpr size_t LEAD_TABLE_MAX_BYTES = 256;

// A machine that cannot be used; `field` names it as the file does,
// for example "dos.major" or "lead_table[3]" (empty: the file as a whole).
class MachineFileError : public std::runtime_error {
public:
    MachineFileError(std::string field, const std::string& problem);
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

// Where a measured machine came from, so that it can be measured again
// the same way: every field is a line of text, none empty.
struct MachineSource {
    std::string emulator;      // "DOSBox", as the suite names the emulator it ran
    std::string version;       // the emulator's version, as its package or its own banner gives it
    std::string configuration; // the settings the suite ran it with
    std::string probe;         // the probe program: its name, size and SHA-256
    std::string date;          // the day (YYYY-MM-DD) a measurement first gave this machine
    bool operator==(const MachineSource&) const = default;
};

// A whole machine file: the machine, and what the file says about it.
struct MachineFile {
    std::string description{};               // the line --list-machines shows; "" for none
    std::optional<MachineSource> measured{}; // for a machine measured on a real DOS
    Machine machine{};
    bool operator==(const MachineFile&) const = default;
};

// The file's object to a machine, and back; the fields keep the order of
// MACHINE_FIELDS (machine_schema.h), behind `description` and `measured`.
Machine machine_from_json(const nlohmann::ordered_json& document);
MachineFile machine_file_from_json(const nlohmann::ordered_json& document);
nlohmann::ordered_json machine_to_json(const Machine& machine);
nlohmann::ordered_json machine_file_to_json(const MachineFile& file);

// The file as text: one field a line, each value on that line. A named
// machine's file is this text of itself (a test holds them to it).
std::string format_machine(const Machine& machine);
std::string format_machine_file(const MachineFile& file);
Machine parse_machine(const std::string& text);
MachineFile parse_machine_file(const std::string& text);

// Reads no more than MACHINE_FILE_MAX_BYTES, and no directory or device.
Machine load_machine_file(const std::string& path);
MachineFile load_whole_machine_file(const std::string& path);
// The file's "description", one line on what it models ("" when it has
// none); the machine itself does not hold it, so a saved machine has none.
std::string machine_file_description(const std::string& path);
// Before a run: a later save_machine_file on `path` will find its folder
// and may replace the file; throws MachineFileError with the reason.
void check_machine_file_target(const std::string& path);
// Replaces the file whole (a temporary file beside it, then a rename), so
// that a failure leaves the earlier machine as it was.
void save_machine_file(const std::string& path, const Machine& machine);

// Refuses a machine that the simulated PC cannot hold in its memory (a
// lead-byte table outside DOS's area); the file loader applies it, and so
// does every runner for machines built in code.
void check_machine(const Machine& machine);

} // namespace sim
