// A command as COMMAND.COM takes it: the line typed at the prompt split
// into the program's name, its command tail and the redirections, and
// the names of programs and files looked up on drive C:, which a folder
// of the host stands for.
#pragma once

#include "simulated_pc/simulated_pc.h"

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

// Where a redirected standard stream goes, or comes from.
struct Redirection {
    enum class Kind { file, nul, con };
    Kind kind = Kind::file;
    std::string typed;                // the name as the line gives it
    std::filesystem::path path;       // Kind::file: the file under the drive's folder
    bool append = false;              // >> rather than >
};

struct TypedCommand {
    std::string program;              // the name as typed: TAZU, c:tazu, C:\BIN\TAZU.EXE
    std::string tail;                 // what reaches the program, redirections taken out
    std::optional<Redirection> output;
    std::optional<Redirection> input;
};

// The blanks and tabs that separate words on a DOS command line.
bool is_blank(char c);

// The tail the program gets on `machine`: the typed one, without its
// trailing blanks where the machine's COMMAND.COM drops them.
std::string tail_as_passed(std::string tail, const sim::Machine& machine);

// One line of a session: nothing for a blank line or a comment (; first).
// Redirections (>, >>, <, blanks around them or none) are taken out of the
// tail and looked up under `drive_folder`; a pipe is refused. Throws
// PromptError.
std::optional<TypedCommand> read_command_line(std::string_view line, const sim::Machine& machine,
                                              const std::filesystem::path& drive_folder);

// The host builds of the engine, as pcsim spells them: a colon after more
// than one letter, which no DOS name has.
inline constexpr std::string_view HOST_TAZU = "host:tazu";
inline constexpr std::string_view HOST_KOBU = "host:kobu";

// The file a program's name stands for, as COMMAND.COM finds it: any case,
// an optional drive (C: only) and path, and without an extension NAME.COM,
// NAME.EXE, then NAME.BAT. A name with a "/" in it is a path of this
// system: it stands as it is when the file is there, else its last name
// is looked for in its folder as a DOS name is. Throws PromptError for a name that finds nothing (the
// message does not repeat the name).
std::filesystem::path find_typed_program(const std::string& typed, const std::filesystem::path& drive_folder);

} // namespace pcsim
