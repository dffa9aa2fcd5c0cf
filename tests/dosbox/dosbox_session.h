// One DOSBox session that makes every run of the step table, and the same
// runs of TAZU.EXE and KOBU.COM in one pcsim session, on a state file that
// starts as the machine file describing DOSBox. Both leave their
// results in a folder, one set of files per step, where the tests read them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dosbox_suite {

struct SessionFiles {
    std::string tazu_exe;
    std::string kobu_com;
    std::string probe_com; // "" for none
    std::string pcsim;
    std::string machine; // the machine file that describes DOSBox
    std::string results; // emptied first, then filled
    std::vector<std::filesystem::path> more_files; // also put on drive C, under their own names
    // For MS-DOS 4.00 on QEMU instead of DOSBox: Node.js, tools/dosv/msdos4-run.js
    // and the folder of the system files ("" for TAZU_MSDOS4_FILES). Empty: DOSBox.
    std::vector<std::string> msdos4_runner = {};
};

// The exit status of a session whose DOS cannot run here because the user
// gave no MS-DOS 4.00 system files: CTest's SKIP_RETURN_CODE.
constexpr int SESSION_SKIPPED = 77;

// "DOSBox" or "MS-DOS 4.00", as the tests name the DOS that `files` run on.
const char* dos_title(const SessionFiles& files);

// Runs `lines` as RUN.BAT in DOSBox on a fresh drive C: that holds the
// programs, the more_files and ERRLVL.BAT (written by the build, tests/dos/errlvl.cmake;
// `call ERRLVL.BAT NAME NAME.EL` writes NAME=n to NAME.EL, n the ERRORLEVEL), and hands the drive
// to `collect` before it is removed. False, with the reason on standard error, when DOSBox is
// missing or did not get to the batch file's last line.
bool run_in_dosbox(const SessionFiles& files, const std::vector<std::string>& lines,
                   const std::function<void(const std::filesystem::path&)>& collect);

// Runs the session: 0 when the DOS got through the batch file; else 1,
// with the reason on standard error (DOSBox or QEMU missing, the batch not
// finished), or SESSION_SKIPPED when MS-DOS 4.00's system files are not
// given. The pcsim runs are made in any case but the last, since the tests
// report each one on its own.
int run_session(const SessionFiles& files);

// tests/dos/BATLINES.BAT, the batch lines DOS reads in its own way, runs
// at the session's end in DOSBox and on pcsim from the machine file, each
// on its drive: the files either may leave (its log of what the programs
// printed, each line's ERRORLEVEL, the files its redirections make), and
// one as the runner ("dos" or "pcsim") left it, or none.
const std::vector<std::string>& batch_lines_files();
std::optional<std::string> read_batch_lines_file(const std::string& results, const char* runner,
                                                 const std::string& name);

// What DOSBox's shell captured of a step: `PROG args > FILE`, and the
// ERRORLEVEL read back through an IF ERRORLEVEL chain.
struct DosboxCapture {
    bool present = false;
    std::string console;
    std::optional<int> errorlevel;
};
DosboxCapture read_dosbox_capture(const std::string& results, size_t index);

// One command of a pcsim session: a program's path or DOS name, and the
// rest of the line as typed (empty, or starting with a blank or a tab; no
// line end).
struct PcsimCommand {
    std::string program;
    std::string tail;
};
struct PcsimSession {
    std::vector<std::string> objects; // each command's --json object, with its line end
    std::string errors;               // why the session ended early, or ""
};
// Runs `commands` as one `pcsim --json --session` on `state`, one process
// for all of them, with `drive` as drive C: (where redirected output goes);
// the session's lines are written to `session_file`.
PcsimSession run_pcsim_session(const std::string& pcsim, const std::filesystem::path& state,
                               const std::vector<PcsimCommand>& commands, const std::filesystem::path& session_file,
                               const std::filesystem::path& drive);

// What pcsim made of the same run.
struct PcsimOutcome {
    std::string failure; // pcsim did not answer as it should: the reason; else ""
    std::string console;
    std::optional<int> exit_code; // none after a fault
    std::string fault;
};
PcsimOutcome read_pcsim_outcome(const std::string& results, size_t index);

} // namespace dosbox_suite
