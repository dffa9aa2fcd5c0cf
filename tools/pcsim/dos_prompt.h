// A command as COMMAND.COM takes it: the line typed at the prompt split
// into the program's name, its command tail and the redirections, and
// the names of programs and files looked up on drive C:, which a folder
// of the host stands for.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/drive_folder.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pcsim {

// The line or a name in it is nothing COMMAND.COM would run; the message
// says why, as one line.
class PromptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a redirected standard stream goes, or comes from. A redirection
// COMMAND.COM cannot open (no such folder or drive, a name that is no
// DOS name, a missing input file) leaves the stream on the console, and
// the program still runs.
struct Redirection {
    enum class Kind { file, nul, con, failed };
    Kind kind = Kind::file;
    std::string typed;                // the name as the line gives it
    std::string path;                 // Kind::file: the file's host path, for messages
    DriveEntry file;                  // Kind::file: the file in its folder of the drive
    bool append = false;              // >> rather than >
    std::string problem;              // Kind::failed: why, for pcsim's note
};

struct TypedCommand {
    std::string program;              // the name as typed: TAZU, c:tazu, C:\BIN\TAZU.EXE
    std::string tail;                 // what reaches the program, redirections taken out
    std::string whole_tail;           // the same, uncut, for an internal command of a shell that reads whole lines
    std::optional<Redirection> output;
    std::optional<Redirection> input;
};

// The most a command tail typed on a line keeps: COMMAND.COM cuts a
// longer one (MS-DOS 4.00, DOSBox 0.74 and DOSBox-X all pass 126
// characters), where --tail may fill DOS's whole 127.
inline constexpr size_t TYPED_TAIL_MAX = 126;

// The characters that end a command's name and separate a batch file's
// parameters (MS-DOS COMMAND.COM's DELIM: blank, tab, "=", ",", ";").
bool is_delimiter(char c);

// True when the DOS path `typed` names a file (or a device) of the drive.
bool dos_file_exists(const std::string& typed, const DriveFolder& drive_folder);

// The blanks and tabs that separate words on a DOS command line.
bool is_blank(char c);

// The tail the program gets on `machine`: the typed one, without its
// trailing blanks where the machine's COMMAND.COM drops them.
std::string tail_as_passed(std::string tail, const sim::Machine& machine);

// One line of a session or a batch file: nothing for a blank line or a
// comment (; first); a NUL ends the line, as a CR does, and a leading @ is
// taken off. The name ends at a blank, a delimiter, a "/" (the switch
// character) or a redirection, and its tail is cut as COMMAND.COM cuts
// it; a name that starts with "/", "./" or "../" is a path of this system,
// which ends at a blank only. Redirections (>, >>, <, blanks around them
// or none, before the name too) are taken out of the tail and looked up
// on `drive_folder`, never outside it (a file for < is opened there and
// then); a pipe is refused. An @ in front of the command is passed over
// where `at_sign_taken`; a FOR's command, where no DOS takes it, is read
// with it as part of the name. Throws PromptError.
std::optional<TypedCommand> read_command_line(std::string_view line, const sim::Machine& machine,
                                              const DriveFolder& drive_folder, bool at_sign_taken = true);

// The host builds of the engine, as pcsim spells them: a colon after more
// than one letter, which no DOS name has.
inline constexpr std::string_view HOST_TAZU = "host:tazu";
inline constexpr std::string_view HOST_KOBU = "host:kobu";

// The file a program's name stands for, as COMMAND.COM finds it on the
// drive (no link followed): any case, an optional drive (C: only) and
// path, and without an extension NAME.COM, NAME.EXE, then NAME.BAT. A
// name with a "/" in it is a path of this system (pcsim's PROGRAM, a
// session's line): it stands as it is when the file is there, else its
// last name is looked for in its folder as a DOS name is. Throws
// PromptError for a name that finds nothing (the message does not repeat
// the name).
std::filesystem::path find_typed_program(const std::string& typed, const DriveFolder& drive_folder);

} // namespace pcsim
