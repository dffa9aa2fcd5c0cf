// The runs of the DOSBox session, in the order the batch file makes them.
//
// DOS state carries from one run to the next (the lead-byte table, the
// video mode, the BIOS mode byte), so the order is part of every case:
// pcsim follows the same sequence on one state file, and the hand-written
// expectations are written for the state the runs before them leave.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dosbox_suite {

enum class Runner {
    tazu,  // TAZU.EXE
    kobu,  // KOBU.COM
    probe, // PROBE.COM, which prints DOSBox's raw answers
    shell, // one of DOSBox's own shell commands
};

struct Step {
    std::string name;
    Runner runner;
    // What the batch line holds behind the program name, one blank after
    // it; for a shell step, the whole command.
    std::string arguments;
    // Written out by hand, checked besides pcsim's expectation.
    std::optional<std::string> console;
    std::optional<int> exit_code;
    // The program's name as the line types it, where it is not the plain
    // TAZU or KOBU: lower case, an extension, a drive.
    std::string typed = {};
};

const std::vector<Step>& session_steps();

// What a DOS printed and the ERRORLEVEL it left, written out by hand.
struct Expectation {
    std::string console;
    std::optional<int> exit_code;
};

// What MS-DOS 4.00 on QEMU gives, measured, for the steps whose
// expectation above is DOSBox's own: its shell passes the blank in front
// of a redirection on, its VGA BIOS reports FFh after a VESA mode, its
// registers and shell texts are its own. By step name.
const std::map<std::string, Expectation>& msdos4_expectations();

// Runs of TAZU.EXE and KOBU.COM, which pcsim runs too and whose
// ERRORLEVEL the batch file records.
bool is_program(const Step& step);

// The step's name in the batch file and in DOS's 8.3 file names: S001 on.
std::string dos_name(size_t index);

} // namespace dosbox_suite
