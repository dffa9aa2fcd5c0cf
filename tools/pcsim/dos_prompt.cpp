#include "tools/pcsim/dos_prompt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <vector>

namespace pcsim {

namespace fs = std::filesystem;

namespace {

// DOS names are case-blind for the letters of ASCII.
std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return result;
}

// What ends a program's or a redirected file's name on the line.
bool ends_name(char c)
{
    return is_blank(c) || c == '<' || c == '>' || c == '|';
}

// A DOS path as typed, its drive and backslashes taken off: the folders
// from the drive's root (the current folder of the prompt C:\> is the
// root), then the last name.
struct DosPath {
    std::vector<std::string> folders;
    std::string name;
};

DosPath split_dos_path(std::string_view typed)
{
    std::string_view rest = typed;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        if (upper(rest.substr(0, 1)) != "C")
            throw PromptError("there is no drive " + upper(rest.substr(0, 2)) + "; the simulated PC has drive C: only");
        rest.remove_prefix(2);
    }
    DosPath path;
    std::vector<std::string> parts;
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find('\\', start), rest.size());
        parts.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    path.name = parts.back();
    parts.pop_back();
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!path.folders.empty()) // the root's parent is the root, as in DOS
                path.folders.pop_back();
            continue;
        }
        path.folders.push_back(part);
    }
    if (path.name.empty() || path.name == "." || path.name == "..")
        throw PromptError("names a folder, not a file");
    return path;
}

// The entry of `folder` called `name` in any case: the spelling as given
// first, else the first of the others in sorted order.
std::optional<fs::path> entry_named(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (fs::exists(folder / name, error))
        return folder / name;
    std::vector<fs::path> matches;
    const std::string wanted = upper(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (upper(entry.path().filename().string()) == wanted)
            matches.push_back(entry.path());
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

// The host folder of a DOS path's folders.
fs::path folder_of(const DosPath& path, const fs::path& drive_folder)
{
    fs::path folder = drive_folder;
    std::error_code error;
    for (const std::string& part : path.folders) {
        const auto found = entry_named(folder, part);
        if (!found || !fs::is_directory(*found, error))
            throw PromptError("Path not found (no folder " + part + " in " + folder.string() + ")");
        folder = *found;
    }
    return folder;
}

// A device's name stands for the device in every folder and with any
// extension (NUL, nul.txt, NUL:).
std::optional<std::string> device_named(const std::string& name)
{
    std::string base = upper(name.substr(0, name.find('.')));
    if (!base.empty() && base.back() == ':')
        base.pop_back();
    static constexpr std::array<std::string_view, 11> devices = {"NUL", "CON",  "PRN",  "AUX",  "LPT1", "LPT2",
                                                                 "LPT3", "COM1", "COM2", "COM3", "COM4"};
    if (std::find(devices.begin(), devices.end(), base) != devices.end())
        return base;
    return std::nullopt;
}

Redirection redirection_to(const std::string& typed, bool output, const fs::path& drive_folder)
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
        path = split_dos_path(typed);
    } catch (const PromptError& error) {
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
    fs::path folder;
    try {
        folder = folder_of(path, drive_folder);
    } catch (const PromptError& error) {
        return failed(error.what());
    }
    const std::optional<std::string> name = dos_file_name(path.name);
    if (!name)
        return failed("no DOS name");
    const auto found = entry_named(folder, *name);
    if (!output && !found)
        return failed("File not found (no " + *name + " in " + folder.string() + ")");
    redirection.path = found ? *found : folder / *name;
    return redirection;
} catch (const PromptError& error) {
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

std::optional<std::string> dos_file_name(std::string_view typed)
{
    const std::string name = upper(typed);
    const size_t dot = name.find('.');
    if (dot != name.rfind('.'))
        return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("\"*+,/:;<=>?[\\]|").find(c) != std::string_view::npos)
            return std::nullopt;
    }
    std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1, 3);
    if (base.empty())
        return std::nullopt;
    base.resize(std::min<size_t>(base.size(), 8));
    return extension.empty() ? base : base + "." + extension;
}

bool dos_file_exists(const std::string& typed, const fs::path& drive_folder)
{
    try {
        const DosPath path = split_dos_path(typed);
        if (device_named(path.name))
            return true;
        const std::optional<std::string> name = dos_file_name(path.name);
        std::error_code error;
        return name && entry_named(folder_of(path, drive_folder), *name) &&
               !fs::is_directory(*entry_named(folder_of(path, drive_folder), *name), error);
    } catch (const PromptError&) {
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
                                              const fs::path& drive_folder)
{
    // A NUL ends the line, as it ends COMMAND.COM's copy of it.
    line = line.substr(0, line.find('\0'));
    size_t at = 0;
    while (at < line.size() && is_blank(line[at]))
        ++at;
    if (at == line.size() || line[at] == ';')
        return std::nullopt;
    TypedCommand command;
    if (line[at] == '@') {
        command.quiet = true;
        ++at;
    }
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
        while (at < line.size() && !ends_name(line[at]))
            ++at;
        const std::string file(line.substr(file_start, at - file_start));
        const std::string operator_text = append ? ">>" : std::string(1, c);
        if (file.empty())
            throw PromptError("the redirection " + operator_text + " names no file");
        Redirection redirection = redirection_to(file, output, drive_folder);
        redirection.append = append;
        (output ? command.output : command.input) = redirection; // the last one counts, as in DOS
    }
    size_t name_start = 0;
    while (name_start < rest.size() && is_blank(rest[name_start]))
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
    command.program = rest.substr(name_start, name_end - name_start);
    if (command.program.empty())
        throw PromptError("no program's name in front of the " + std::string(1, rest[name_end]));
    command.tail = tail_as_passed(rest.substr(name_end, TYPED_TAIL_MAX), machine);
    return command;
}


fs::path find_typed_program(const std::string& typed, const fs::path& drive_folder)
{
    DosPath path;
    fs::path folder;
    std::error_code error;
    if (typed.find('/') != std::string::npos) {
        // A path of this system names its file; only a name that names
        // none is looked for as DOS would look for it, in its folder.
        if (fs::exists(typed, error))
            return typed;
        path.name = fs::path(typed).filename().string();
        folder = fs::path(typed).parent_path();
    } else {
        path = split_dos_path(typed);
        folder = folder_of(path, drive_folder);
    }
    const size_t dot = path.name.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = upper(path.name.substr(dot));
        if (extension != ".COM" && extension != ".EXE" && extension != ".BAT")
            throw PromptError("not a program; COMMAND.COM runs .COM, .EXE and .BAT files only");
        if (const auto found = entry_named(folder, path.name))
            return *found;
        throw PromptError("Bad command or file name (no " + path.name + " in " + folder.string() + ")");
    }
    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
        if (const auto found = entry_named(folder, path.name + extension))
            return *found;
    }
    const std::string name = upper(path.name);
    std::string hint;
    if (name == "TAZU" || name == "KOBU")
        hint = "; the host build is " + std::string(name == "TAZU" ? HOST_TAZU : HOST_KOBU);
    throw PromptError("Bad command or file name (no " + name + ".COM, " + name + ".EXE or " + name +
                      ".BAT in " + folder.string() + ")" + hint);
}

} // namespace pcsim
