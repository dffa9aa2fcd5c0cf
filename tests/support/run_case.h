// One run of a program on a simulated PC, as a line of a table: the
// program, its command tail, the machine, and what must come of it.
//
// The same tables run on the host build and, through pcsim, on TAZU.EXE
// and KOBU.COM.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "programs/host/host_runner.h"

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// status_lines of a BIOS without INT 10h AX=1D02h.
inline constexpr int no_status_service = -1;
// code_page_refusal of a DOS whose AX=6602h clears the carry, taking effect or not.
inline constexpr int no_code_page_refusal = -1;

// What a case's machine has that the default machine (the DOS/V 5.0 PC
// in the Japanese environment, mode 03h) has not. Every field left empty
// keeps the default; `us` starts from the same PC in the US environment.
// Every field has an initializer, so that a row names only the fields it
// changes (GCC warns of the others otherwise).
struct MachineChange {
    bool us = false;
    std::optional<bool> type_probe_answered{};
    std::optional<uint8_t> dos_major{};
    std::optional<uint8_t> dos_minor{};
    std::optional<uint8_t> dos_oem{};
    std::optional<bool> print_string_keeps_al{};
    std::optional<uint8_t> nlsfunc{};
    std::optional<uint16_t> code_page{};
    std::optional<bool> code_page_settable{};
    std::optional<int> code_page_refusal{}; // AX of a refused AX=6602h, or no_code_page_refusal
    std::optional<bool> trailing_blanks_in_tail{};
    std::optional<bool> batch_words_split_at_delimiters{};
    std::optional<bool> for_set_split_at_commas{};
    std::optional<bool> batch_line_cut_at_buffer{};
    std::optional<bool> output_after_failed_input{};
    std::optional<bool> shell_has_for{};
    std::optional<bool> unknown_command_named{};
    std::optional<uint8_t> syntax_error_message{};
    std::optional<sim::LeadTableKind> lead_table_kind{};
    std::optional<std::vector<uint8_t>> lead_table{}; // the bytes from position -2 on
    std::optional<uint8_t> first_lead_byte{}; // the first range's start, at position 0
    std::optional<uint16_t> lead_table_segment{};
    std::optional<uint16_t> lead_table_offset{};
    std::optional<uint8_t> mode{}; // the BIOS mode byte and the mode the display runs in
    bool no_clear = false; // bit 7 of 0040h:0087h set
    std::vector<uint8_t> bios_modes_added{};
    std::vector<uint8_t> bios_modes_removed{};
    std::vector<uint16_t> vesa_modes_added{};
    std::vector<std::pair<uint16_t, uint8_t>> vesa_mode_bytes{};
    std::vector<uint16_t> vesa_mono_resets{};
    std::vector<uint8_t> bios_mono_resets{};
    std::vector<uint8_t> lead_table_modes{};
    std::optional<int> status_lines{}; // BL of INT 10h AX=1D02h, or no_status_service
    std::optional<uint8_t> rows_minus_one{};
    std::map<uint8_t, uint8_t> bios_mode_rows{};
    std::map<uint16_t, uint8_t> vesa_mode_rows{};
    std::optional<uint8_t> columns{};
    std::map<uint8_t, uint8_t> bios_mode_columns{};
    std::map<uint16_t, uint8_t> vesa_mode_columns{};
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
