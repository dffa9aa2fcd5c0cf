#include "tools/pcsim/dos_prompt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <vector>

namespace pcsim {

namespace fs = std::filesystem;

namespace {


// What ends a redirected file's name on the line: a blank, a redirection, a pipe.
constexpr std::string_view FILE_NAME_ENDS = " \t<>|";

// The entry of a host folder called `name` in any case: the spelling as
// given first, else the first of the others in sorted order.
std::optional<fs::path> host_entry_named(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (fs::exists(folder / name, error))
        return folder / name;
    std::vector<fs::path> matches;
    const std::string wanted = upper(name);
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (upper(entries->path().filename().string()) == wanted)
            matches.push_back(entries->path());
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

void check_program_extension(const std::string& extension)
{
    const std::string upper_extension = upper(extension);
    if (upper_extension != ".COM" && upper_extension != ".EXE" && upper_extension != ".BAT")
        throw PromptError("not a program; COMMAND.COM runs .COM, .EXE and .BAT files only");
}

// COMMAND.COM's answer to a name it finds no program for, and where pcsim looked.
std::string not_found(const std::string& name, bool tried_extensions, const std::string& folder)
{
    if (!tried_extensions)
        return "Bad command or file name (not in " + folder + ")";
    std::string hint;
    const std::string upper_name = upper(name);
    if (upper_name == "TAZU" || upper_name == "KOBU")
        hint = "; the host build is " + std::string(upper_name == "TAZU" ? HOST_TAZU : HOST_KOBU);
    return "Bad command or file name (no .COM, .EXE or .BAT of that name in " + folder + ")" + hint;
}

// A name looked for in a folder of this system, as a DOS name is on the drive.
fs::path find_in_host_folder(const fs::path& folder, const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        check_program_extension(name.substr(dot));
        if (const auto found = host_entry_named(folder, name))
            return *found;
        throw PromptError(not_found(name, false, folder.string()));
    }
    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
        if (const auto found = host_entry_named(folder, name + extension))
            return *found;
    }
    throw PromptError(not_found(name, true, folder.string()));
}

// Whether the drive's refusal of a name is one DOS makes too, where
// COMMAND.COM leaves the stream on the console and runs the command: a
// folder, drive or file that is not there, what is no DOS name. A link,
// a byte pcsim keeps out of host names or a failure of the host is pcsim's
// own refusal, which ends the run.
bool dos_cannot_open(const DriveFolderError& error)
{
    const std::string_view message = error.what();
    for (const std::string_view start : {"Path not found", "File not found", "there is no drive", "the character ",
                                         "a second dot", "no name in front of the dot", "names a folder"}) {
        if (message.substr(0, start.size()) == start)
            return true;
    }
    return false;
}

Redirection redirection_to(const std::string& typed, bool output, const DriveFolder& drive)
try {
    Redirection redirection;
    redirection.typed = typed;
    // What COMMAND.COM cannot open leaves the stream on the console.
    auto failed = [&](const std::string& problem) {
        redirection.kind = Redirection::Kind::failed;
        redirection.problem = problem;
        return redirection;
    };
    DosPath path;
    try {
        path = split_dos_path(typed, drive.letter());
    } catch (const DriveFolderError& error) { // another drive, or a folder's name: DOS's own refusals
        return failed(error.what());
    }
    if (const auto device = device_named(path.name)) {
        if (*device == "NUL") {
            redirection.kind = Redirection::Kind::nul;
            return redirection;
        }
        if (*device == "CON") {
            redirection.kind = Redirection::Kind::con;
            return redirection;
        }
        throw PromptError("the simulated PC has no device " + *device + " (NUL and CON only)");
    }
    try {
        redirection.file = drive.find(path);
        redirection.path = redirection.file.shown;
        // Opened now, as COMMAND.COM opens it before the program runs.
        if (!output)
            open_for_reading(redirection.file);
    } catch (const DriveFolderError& error) {
        if (!dos_cannot_open(error))
            throw;
        return failed(error.what());
    }
    return redirection;
} catch (const PromptError& error) {
    throw PromptError((output ? "output to " : "input from ") + typed + ": " + error.what());
} catch (const DriveFolderError& error) {
    throw PromptError((output ? "output to " : "input from ") + typed + ": " + error.what());
}

} // namespace

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_delimiter(char c)
{
    return is_blank(c) || c == '=' || c == ',' || c == ';';
}

bool dos_file_exists(const std::string& typed, const DriveFolder& drive_folder)
{
    try {
        const DosPath path = split_dos_path(typed, drive_folder.letter());
        if (device_named(path.name))
            return true;
        // A file not there, a folder or a link is no file DOS finds.
        open_for_reading(drive_folder.find(path));
        return true;
    } catch (const DriveFolderError&) {
        return false;
    }
}

std::string tail_as_passed(std::string tail, const sim::Machine& machine)
{
    if (!machine.trailing_blanks_in_tail) {
        while (!tail.empty() && is_blank(tail.back()))
            tail.pop_back();
    }
    return tail;
}

std::optional<TypedCommand> read_command_line(std::string_view line, const sim::Machine& machine,
                                              const DriveFolder& drive_folder, bool at_sign_taken)
{
    // A NUL ends the line, as it ends COMMAND.COM's copy of it.
    line = line.substr(0, line.find('\0'));
    // MS-DOS takes an @ behind the delimiters in front of the command
    // (";@ECHO x"), the DOSBoxes as the line's first character alone.
    size_t at = 0;
    if (machine.batch_words_split_at_delimiters) {
        while (at < line.size() && is_delimiter(line[at]))
            ++at;
    }
    TypedCommand command;
    if (at_sign_taken && at < line.size() && line[at] == '@')
        ++at;
    // The redirections leave the line wherever they stand, before the
    // name too (>OUT TAZU runs TAZU with an empty tail); the operator, the
    // blanks behind it and the file's name go, the blanks in front stay.
    std::string rest;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '|')
            throw PromptError("a pipe (|): pcsim runs one program a line, so nothing would read the output; "
                              "redirect it into a file with > instead");
        if (c != '<' && c != '>') {
            rest += c;
            ++at;
            continue;
        }
        const bool output = c == '>';
        ++at;
        const bool append = output && at < line.size() && line[at] == '>';
        if (append)
            ++at;
        while (at < line.size() && is_blank(line[at]))
            ++at;
        const size_t file_start = at;
        at = std::min(line.find_first_of(FILE_NAME_ENDS, at), line.size());
        const std::string file(line.substr(file_start, at - file_start));
        const std::string operator_text = append ? ">>" : std::string(1, c);
        if (file.empty())
            throw PromptError("the redirection " + operator_text + " names no file");
        Redirection redirection = redirection_to(file, output, drive_folder);
        redirection.append = append;
        (output ? command.output : command.input) = redirection; // the last one counts, as in DOS
    }
    // COMMAND.COM skips every delimiter in front of the name (its SCANOFF).
    size_t name_start = 0;
    while (name_start < rest.size() && is_delimiter(rest[name_start]))
        ++name_start;
    if (name_start == rest.size()) {
        if (command.output || command.input)
            throw PromptError("no program's name beside the redirection");
        return std::nullopt;
    }
    size_t name_end = name_start;
    const std::string_view typed(rest);
    const bool host_path = typed.substr(name_start, 1) == "/" || typed.substr(name_start, 2) == "./" ||
                           typed.substr(name_start, 3) == "../";
    while (name_end < rest.size() && !is_blank(rest[name_end]) &&
           (host_path || (!is_delimiter(rest[name_end]) && rest[name_end] != '/')))
        ++name_end;
    // Never empty: the delimiters are passed over, and a / starts a path.
    command.program = rest.substr(name_start, name_end - name_start);
    command.tail = tail_as_passed(rest.substr(name_end, TYPED_TAIL_MAX), machine);
    command.whole_tail = tail_as_passed(rest.substr(name_end), machine);
    return command;
}


fs::path find_typed_program(const std::string& typed, const DriveFolder& drive_folder)
{
    std::error_code error;
    if (typed.find('/') != std::string::npos) {
        // A path of this system names its file; only a name that names
        // none is looked for as DOS would look for it, in its folder.
        if (fs::exists(typed, error))
            return typed;
        return find_in_host_folder(fs::path(typed).parent_path(), fs::path(typed).filename().string());
    }
    try {
        DosPath path = split_dos_path(typed, drive_folder.letter());
        const size_t dot = path.name.rfind('.');
        const std::vector<std::string> extensions =
            dot != std::string::npos ? std::vector<std::string>{""} : std::vector<std::string>{".COM", ".EXE", ".BAT"};
        if (dot != std::string::npos)
            check_program_extension(path.name.substr(dot));
        const std::string base = path.name;
        DriveEntry entry;
        for (const std::string& extension : extensions) {
            path.name = base + extension;
            entry = drive_folder.find(path);
            if (entry.exists) {
                open_for_reading(entry); // a link or a folder is refused here, by its name
                return entry.shown;
            }
        }
        const std::string folder = entry.shown.substr(0, entry.shown.size() - entry.name.size() - 1);
        throw PromptError(not_found(dos_name(base), dot == std::string::npos,
                                    folder));
    } catch (const DriveFolderError& error) {
        throw PromptError(error.what());
    }
}

} // namespace pcsim
