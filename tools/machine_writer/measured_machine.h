// A machine from what PROBE.COM measured on a real DOS: the probe's dump
// read into records, and the machine fields made from them, so that both
// DOS suites write their machine files through the same code and the
// machine-file code pcsim reads them with.
//
// The dump is the probe's runs in the measuring batch, each headed by a
// line "run STATE COMMAND" (docs/testing.md lists the records).
#pragma once

#include "simulated_pc/machine_file.h"
#include "simulated_pc/host_only.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// A dump that cannot be read, or a measurement the model cannot hold;
// `line` is the dump's line (1 on), 0 for the dump as a whole.
class MeasurementError : public std::runtime_error {
public:
    MeasurementError(size_t line, const std::string& problem);
    size_t line() const { return line_; }

private:
    size_t line_;
};

// One line of the dump: "set 10/00 AL=03 AX=0003 ..." is the kind "set",
// the service "10/00", the input "AL" 03h and the fields after it.
struct DumpRecord {
    std::string kind;
    std::string service;
    std::string input_name;                    // a set's own input ("AL", "BX"); "" for other records
    uint32_t input = 0;
    std::map<std::string, std::string> fields; // NAME=VALUE as printed
    std::vector<std::string> words;            // the values without a name (the table's bytes)
    size_t line = 0;

    bool has(const std::string& name) const { return fields.count(name) != 0; }
    // The field's value as a hexadecimal number; a missing field or one
    // that is no number is a MeasurementError naming the line.
    uint32_t number(const std::string& name) const;
};

struct DumpRun {
    std::string state;   // "start", "us", "mode07", ...
    std::string command; // the probe's argument: "F", "B", "V0" ... "VF", "P"
    size_t line = 0;
    std::vector<DumpRecord> records;
};

struct Dump {
    std::vector<DumpRun> runs;
    // The runs of `command` in `state`, in order; none is an error.
    std::vector<const DumpRun*> find(const std::string& state, const std::string& command) const;
};

Dump parse_dump(const std::string& text);

// The machine as the emulator starts, from the runs in the states "start"
// (the services, every BIOS mode and every VBE mode, the code pages) and
// "mode07" (the VBE modes refused from mode 07h).
Machine machine_from_dump(const Dump& dump);

// The probe as a machine file names it: "PROBE.COM, 1234 bytes, SHA-256 ...",
// from the program file at `path` (a MeasurementError when it cannot be read).
std::string probe_identity(const std::string& path);

// The machine file of a measurement: its machine, `source` and
// `description`. The date is the one `earlier` (the file as it stands)
// gives when the machine and the rest of the source are the same, so that
// measuring again gives the same bytes; otherwise `today`.
MachineFile measured_machine_file(const Dump& dump, MachineSource source, const std::string& description,
                                  const std::optional<MachineFile>& earlier, const std::string& today);

} // namespace sim
