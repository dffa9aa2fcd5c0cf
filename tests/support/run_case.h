// One run of a program on a simulated PC, as a line of a table: the
// program, its command tail, the machine, and what must come of it.
//
// The same tables run on the host build and, through pcsim, on TAZU.EXE
// and KOBU.COM.
#pragma once

#include "programs/host/host_runner.h"
#include "simulated_pc/simulated_pc.h"

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using sim::Machine;

// status_lines of a BIOS without INT 10h AX=1D02h.
inline constexpr std::nullopt_t no_status_service = std::nullopt;
// code_page_refusal of a DOS whose AX=6602h clears the carry, taking effect or not.
inline constexpr std::nullopt_t no_code_page_refusal = std::nullopt;

// One field of the machine and its value: {&Machine::dos_major, 3}. Any
// member of Machine can be set so, a new one too.
struct FieldSetting {
    template <typename Value>
    FieldSetting(Value Machine::*member, std::type_identity_t<Value> value)
        : apply([member, value = std::move(value)](Machine& machine) { machine.*member = value; })
    {
    }
    std::function<void(Machine&)> apply;
};

// What a case's machine has that the default machine (the DOS/V 5.0 PC
// in the Japanese environment, mode 03h) has not. `set` gives fields of
// Machine their values, in its order; `us` starts from the same PC in
// the US environment; the rest are changes that are no one field's.
// Every member has an initializer, so that a row names only the members
// it changes (GCC warns of the others otherwise).
struct MachineChange {
    bool us = false;
    std::vector<FieldSetting> set{};
    std::optional<uint8_t> first_lead_byte{}; // the first range's start, at position 0
    std::optional<uint8_t> mode{};            // the BIOS mode byte and the mode the display runs in
    std::vector<uint8_t> bios_modes_added{};
    std::vector<uint8_t> bios_modes_removed{};
    std::vector<uint16_t> vesa_modes_added{};
    // Modes an earlier program set, in this order, on the machine as
    // changed above: BIOS modes through INT 10h AH=00h, then VESA modes.
    std::vector<uint8_t> bios_modes_set_before{};
    std::vector<uint16_t> vesa_modes_set_before{};
};

// The machines the tables share.
inline const MachineChange us_pc{.us = true};
MachineChange japanese_in_mode(uint8_t mode);
MachineChange us_in_mode(uint8_t mode);

sim::Machine changed_machine(const MachineChange& change);

struct RunCase {
    std::string name;
    host::Program program = host::Program::tazu;
    // The characters behind the program name, without the CR: as DOS passes
    // them, except that a machine whose COMMAND.COM drops the blanks at the
    // end of a typed line (trailing_blanks_in_tail) gets them without.
    std::string tail;
    MachineChange machine;
    std::string console; // every byte printed, exactly
    uint8_t exit_code = 0;
    // Further expectations on the machine and the calls after the run, or none.
    std::function<void(const sim::SimulatedPc&)> check;
};

inline std::ostream& operator<<(std::ostream& out, const RunCase& run_case)
{
    return out << run_case.name;
}

// The simulated PC a case starts on, its command tail as its machine
// passes the case's tail.
sim::SimulatedPc start_machine(const RunCase& run_case);

// A case's name as GoogleTest accepts it.
std::string case_test_name(const RunCase& run_case);

// The calls of a run whose text begins with `prefix`.
std::vector<std::string> calls_named(const sim::SimulatedPc& pc, const std::string& prefix);

// A check shared by the tables: the run read and printed, and changed
// nothing in DOS or on the display.
void changes_nothing(const sim::SimulatedPc& pc);

// Every table of cases, for suites that run them all.
const std::vector<RunCase>& spine_cases();
const std::vector<RunCase>& switch_cases();
const std::vector<RunCase>& report_cases();
const std::vector<RunCase>& video_mode_cases();
const std::vector<RunCase>& kobu_cases();
std::vector<RunCase> all_cases();

// The case of Tazu's tables named `name`; there must be one.
const RunCase& tazu_case(const std::string& name);
