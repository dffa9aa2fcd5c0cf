#include "tools/pcsim/cli.h"

#include "simulated_pc/console_text.h"
#include "simulated_pc/host_text.h"
#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_file.h"
#include "programs/host/host_runner.h"
#include "tools/pcsim/batch.h"
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/drive_folder.h"
#include "tools/pcsim/machines.h"
#include "tools/pcsim/runner.h"
#include "tools/pcsim/state_lock.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace pcsim {

namespace {

namespace fs = std::filesystem;

// The help, with the limits and the exit statuses as pcsim keeps them.
// Written for help2man as well as for the terminal: an option's text
// never starts a line with "-", options are two blanks from their text,
// and its lines below start where its first line's text does.
std::string usage()
{
    const auto n = [](auto value) { return std::to_string(value); };
    return R"(Usage: pcsim [OPTION...] PROGRAM [ARGUMENT...]
  or:  pcsim [OPTION...] NAME.BAT [ARGUMENT...]
  or:  pcsim [OPTION...] --session FILE
Runs PROGRAM once on a simulated DOS/V PC and exits with its exit code,
or runs a batch file as COMMAND.COM does and exits with its last
ERRORLEVEL.

PROGRAM is a DOS executable (.COM, or .EXE with an MZ header), which runs
under CPU emulation, or host:tazu or host:kobu, the host builds of the
engine. A PROGRAM with a "/" in it is a path of this system; any other is
a DOS name, found as COMMAND.COM finds it on the machine's drive (the
folder of --drive; C:, or A: on msdos4-qemu, which boots from its
floppy): in any case, with an optional drive letter and path, and
without an extension as NAME.COM, then NAME.EXE, then NAME.BAT. The
ARGUMENTs become the command tail as COMMAND.COM builds it: a leading
blank, the arguments joined by single blanks, at most )" + n(COMMAND_TAIL_MAX) + R"( characters.
Options come before PROGRAM.

A batch file (.BAT) runs on one machine as COMMAND.COM runs it, its
ARGUMENTs its parameters %1 to %9: @, ECHO (ON, OFF, a text, ECHO.),
REM, :label and GOTO, IF [NOT] ERRORLEVEL n, IF [NOT] string1==string2,
IF [NOT] EXIST name, CALL, SHIFT, %0 to %9, %%, SET and %NAME%, FOR %%V
IN (set) DO command, PAUSE (which goes on at once), CLS, a batch file
started without CALL, and the redirections of each line. Each program
it starts runs as PROGRAM would and sets the ERRORLEVEL. pcsim shows
what the DOS screen shows: under ECHO ON each line echoed behind the
machine's prompt (C> on MS-DOS, A> on msdos4-qemu, which runs from its
floppy, C:\> on both DOSBoxes), and DOS's messages ("Bad command or file
name", "Label not found"). A batch file started with its output
redirected leaves the file empty (>) or as it was (>>), as DOS does, and
shows its lines on the screen. It stops a batch file that runs )" + n(BATCH_LINE_LIMIT) + R"(
lines (exit status )" + n(EXIT_FAULT) + R"() and CALL nested more than )" + n(CALL_DEPTH_LIMIT) +
           R"( deep (exit status )" + n(EXIT_USAGE) + R"().

With --session, runs the commands of FILE (- for standard input) one
after the other on one machine, each line read as COMMAND.COM reads it:
an internal command, a PROGRAM or a batch file, its command tail
(everything behind the name, which ends at a blank, =, ",", ;, / or a
redirection; at most )" + n(TYPED_TAIL_MAX) + R"( characters), and redirections (>, >> and <
with a file on the machine's drive, or NUL, or CON) that are taken out
of the tail; a redirection DOS cannot open leaves the console, a pipe
is refused. A file's name is read as DOS reads it (\ and / separate, ..
stays at the root, 8.3 names) and reached in the folder of --drive only,
through no symbolic link. Blank lines and lines starting with ; are
skipped; a NUL ends a line. The transcript shows each command as
C:\>LINE (A:\>LINE on msdos4-qemu), its screen and ERRORLEVEL n;
--json writes one object a program instead. --machine, --save and
--state apply to the whole session.

  --machine MACHINE  start from MACHINE instead of the default DOS/V
                     5.0 PC in the Japanese environment: a machine file
                     (JSON), or the name of one of pcsim's machines
                     (default, us, dosbox, dosbox-x-dosv, msdos4-qemu); a
                     MACHINE with a "/" or a "." is a file, so a file
                     called us is ./us
  --list-machines  show each named machine, what it models and its file
  --save FILE     write the machine to FILE after the run
  --state FILE    load and save the machine in FILE, so that consecutive
                  runs see what earlier runs changed; when FILE does not
                  exist yet, the run starts from the machine that the
                  option --machine names, or from the default one; runs
                  on one FILE take turns (a lock file .FILE.lock beside
                  it), and a link FILE is followed
  --drive FOLDER  the folder that stands for the machine's drive, C: or
                  A: (default: the current folder): DOS names of
                  programs are found there and redirected output is
                  written there
  --session FILE  run the commands in FILE (see above)
  --tail STRING   the command tail verbatim instead of the ARGUMENTs, with
                  C escapes such as \t, \r and \x81
  --utf8          show the console converted from code page 932 to UTF-8
                  (the default when standard output is a terminal)
  --raw           write the console bytes unchanged (the default otherwise)
  --trace         write every DOS and BIOS call to standard error, one a
                  line, hexadecimal numbers marked (terminate(19h)); with
                  the option --utf8 the printed texts are decoded from
                  code page 932
  --stats         write the number of instructions executed to standard error
  --json          write one JSON object on standard output instead of the
                  console: stdout_hex, stdout_utf8, exit, fault,
                  instructions, machine, and with --trace calls (then
                  the calls go there only)
  --help          show this text
  --version       show pcsim's version

Exit status: the program's exit code (its ERRORLEVEL); )" + n(EXIT_FAULT) + R"( when the
program faulted (a service the simulated PC does not provide, a write
outside its memory, a runaway); )" + n(EXIT_USAGE) + R"( when pcsim could not start the run (a
wrong option, a bad machine file, a file that is no DOS program, a
--save or --state file that cannot be written): nothing ran; )" + n(EXIT_NOT_SAVED) + R"( when the
program ran but its machine could not be saved (the file is left as it
was) or its output could not be written, and then standard error says
so, as it never does for a program that exited with )" + n(EXIT_NOT_SAVED) + R"(. A session exits
with 0 when every command ran to its end; a fault or a command that
cannot run ends it with )" + n(EXIT_FAULT) + R"( or )" + n(EXIT_USAGE) + R"(, and standard error names the line.
--save and --state then keep the machine as the last command that ended
left it, as a run of single commands would.
)";
}

// A session is a batch file's worth of commands.
constexpr size_t SESSION_FILE_MAX_BYTES = 1 << 20;
// The room DOS has for a command tail, behind its count and before its CR.
constexpr size_t TAIL_MAX = COMMAND_TAIL_MAX;

enum class ConsoleEncoding { automatic, utf8, raw };

struct Options {
    std::optional<std::string> machine;
    std::optional<std::string> save_file;
    std::optional<std::string> state_file;
    std::optional<std::string> drive;
    std::optional<std::string> tail;
    std::optional<std::string> session_file;
    ConsoleEncoding encoding = ConsoleEncoding::automatic;
    bool trace = false;
    bool stats = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool list_machines = false;
    std::string program;
    std::vector<std::string> arguments;
};

// A command line pcsim cannot make sense of; pcsim_main adds the hint to --help.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input that keeps a run from starting: a file DOS cannot load, a bad
// machine file, a line COMMAND.COM would refuse. pcsim_main says it in one
// line and exits with EXIT_USAGE.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `work`, with each refusal of an input it meets made an InputError about
// `what` (a file, an option). A program that cannot load and a line the
// prompt refuses are the command interpreter's to report: they end the run
// at their line as a ShellStop, never through here.
template <typename Work>
auto about(const std::string& what, Work work)
{
    const std::string prefix = what.empty() ? what : what + ": ";
    try {
        return work();
    } catch (const sim::MachineFileError& error) {
        throw InputError(prefix + error.what());
    } catch (const sim::InputFileError& error) {
        throw InputError(prefix + error.what());
    } catch (const DriveFolderError& error) {
        throw InputError(prefix + error.what());
    } catch (const StateLockError& error) {
        throw InputError(prefix + error.what());
    } catch (const std::invalid_argument& error) {
        throw InputError(prefix + error.what());
    }
}

Options parse_options(const std::vector<std::string>& arguments)
{
    Options options;
    size_t index = 0;
    auto value_of = [&](const std::string& option, std::optional<std::string> inline_value) {
        if (inline_value)
            return *inline_value;
        if (++index == arguments.size())
            throw UsageError(option + " needs a value");
        return arguments[index];
    };
    for (; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        std::string option = argument;
        std::optional<std::string> inline_value;
        if (const size_t equals = argument.find('='); equals != std::string::npos && argument.rfind("--", 0) == 0) {
            option = argument.substr(0, equals);
            inline_value = argument.substr(equals + 1);
        }
        // An option given twice is a mistake in a script, not a choice of the last.
        auto once = [&](bool given) {
            if (given)
                throw UsageError(option + " is given twice");
        };
        auto value = [&](std::optional<std::string>& field) {
            once(field.has_value());
            field = value_of(option, inline_value);
        };
        auto flag = [&](bool& field) {
            if (inline_value)
                throw UsageError(option + " takes no value");
            once(field);
            field = true;
        };
        if (option == "--machine")
            value(options.machine);
        else if (option == "--save")
            value(options.save_file);
        else if (option == "--state")
            value(options.state_file);
        else if (option == "--drive")
            value(options.drive);
        else if (option == "--tail")
            value(options.tail);
        else if (option == "--session")
            value(options.session_file);
        else if (option == "--utf8" || option == "--raw") {
            bool given = false;
            flag(given);
            const ConsoleEncoding chosen = option == "--utf8" ? ConsoleEncoding::utf8 : ConsoleEncoding::raw;
            once(options.encoding == chosen);
            if (options.encoding != ConsoleEncoding::automatic)
                throw UsageError("--utf8 and --raw contradict each other");
            options.encoding = chosen;
        } else if (option == "--trace")
            flag(options.trace);
        else if (option == "--stats")
            flag(options.stats);
        else if (option == "--json")
            flag(options.json);
        else if (option == "--help")
            flag(options.help);
        else if (option == "--version")
            flag(options.version);
        else if (option == "--list-machines")
            flag(options.list_machines);
        else
            throw UsageError("unknown option " + argument);
    }
    if (options.help || options.version || options.list_machines)
        return options;
    if (options.session_file) {
        if (index != arguments.size())
            throw UsageError("--session runs the commands of its file; no PROGRAM may follow");
        if (options.tail)
            throw UsageError("--session takes each command's tail from its line; it cannot be combined with --tail");
    } else {
        if (index == arguments.size())
            throw UsageError("no PROGRAM given");
        options.program = arguments[index];
        options.arguments.assign(arguments.begin() + std::ptrdiff_t(index) + 1, arguments.end());
    }
    if (options.state_file && options.save_file)
        throw UsageError("--state saves into its file; it cannot be combined with --save");
    if (options.tail && !options.arguments.empty())
        throw UsageError("--tail gives the whole command tail; no ARGUMENT may follow PROGRAM");
    return options;
}

// A message as pcsim writes it: control characters in a name it quotes
// (an escape sequence, a NUL) shown as \xHH, as --trace shows them, so
// that a line of standard error stays one whole line of text.
std::string escaped(const std::string& message)
{
    std::string text;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F)
            text += "\\x" + sim::hex(byte, 2);
        else
            text += c;
    }
    return text;
}

// One call as --trace shows it: every hexadecimal number marked, and
// under --utf8 the text a program printed decoded from code page 932.
std::string trace_line(const sim::PlatformCall& call, bool utf8)
{
    if (!utf8 || call.text.rfind("print_string(", 0) != 0)
        return call.marked;
    // Control characters stay escaped, so that each call keeps to its line.
    std::string text = "print_string(\"";
    for (const char c : sim::cp932_to_utf8(call.printed)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\')
            text += "\\x" + sim::hex(byte, 2);
        else
            text += c;
    }
    return text + "\")";
}

// What one command left in `pc`, as --json shows it: one object a line,
// the same for a single run and for each command of a session.
void write_json_report(std::ostream& out, const Options& options, const sim::SimulatedPc& pc, const Outcome& outcome)
{
    using nlohmann::ordered_json;
    ordered_json report;
    report["stdout_hex"] = sim::hex_bytes(pc.console);
    report["stdout_utf8"] = sim::cp932_to_utf8(pc.console);
    report["exit"] = outcome.fault || !pc.exit_code ? ordered_json(nullptr) : ordered_json(*pc.exit_code);
    report["fault"] = outcome.fault ? ordered_json(*outcome.fault) : ordered_json(nullptr);
    report["instructions"] = outcome.instructions ? ordered_json(*outcome.instructions) : ordered_json(nullptr);
    report["machine"] = sim::machine_to_json(pc.machine);
    if (options.trace) {
        // The calls are decoded only where asked for, as the console is not.
        report["calls"] = ordered_json::array();
        for (const sim::PlatformCall& call : pc.calls)
            report["calls"].push_back(trace_line(call, options.encoding == ConsoleEncoding::utf8));
    }
    out << report.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << "\n";
}

void write_shown(std::ostream& out, const std::string& bytes, bool utf8)
{
    const std::string shown = utf8 ? sim::cp932_to_utf8(bytes) : bytes;
    out.write(shown.data(), std::streamsize(shown.size()));
}

// --trace and --stats, after each run.
void write_diagnostics(std::ostream& err, const Options& options, const sim::SimulatedPc& pc, const Outcome& outcome,
                       bool utf8)
{
    // With --json the calls are the object's `calls`, and standard error keeps to pcsim's own messages.
    if (options.trace && !options.json) {
        for (const sim::PlatformCall& call : pc.calls)
            err << trace_line(call, utf8) << "\n";
    }
    if (options.stats) {
        if (outcome.instructions)
            err << "pcsim: " << *outcome.instructions << " instructions\n";
        else
            err << "pcsim: instructions are counted for DOS executables only\n";
    }
}

void list_machines(std::ostream& out)
{
    for (const NamedMachine& named : named_machines()) {
        std::string description;
        try {
            description = sim::machine_file_description(named.path.string());
        } catch (const sim::MachineFileError& error) {
            description = std::string("(cannot be used: ") + error.what() + ")";
        }
        const std::string indent(14, ' ');
        out << named.name << std::string(named.name.size() < indent.size() ? indent.size() - named.name.size() : 1, ' ')
            << description << "\n"
            << indent << named.path.string() << "\n";
    }
}

// What every run of a command line shares: where it starts, where its
// machine goes, how its console is shown.
struct Setting {
    sim::Machine machine;
    std::optional<std::string> save_to;   // as the user named it, for messages
    std::optional<std::string> save_path; // the file itself, its links followed
    std::shared_ptr<StateLock> save_lock; // held from the load to the save
    std::optional<DriveFolder> drive_folder;
    bool utf8 = false;
};

// Whether the machine file `path` is there, or why that cannot be told
// (a folder the user may not enter, a name too long).
bool machine_file_exists(const std::string& shown, const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw InputError("machine file " + shown + ": " + sim::system_error(errno));
}

Setting prepare(const Options& options, bool stdout_is_terminal)
{
    Setting setting;
    // The file the machine goes to after the run: a link to it is followed,
    // so that its target is the file replaced, and it is held for the
    // whole run, so that runs sharing it take turns.
    setting.save_to = options.state_file ? options.state_file : options.save_file;
    if (setting.save_to) {
        const std::string& shown = *setting.save_to;
        setting.save_path = about("machine file " + shown, [&] { return followed_links(shown); });
        setting.save_lock = about("machine file " + shown, [&] { return std::make_shared<StateLock>(*setting.save_path); });
    }
    // --state goes on from its file; a missing one starts from --machine.
    std::optional<std::string> load_from;
    std::string load_shown;
    if (options.state_file && machine_file_exists(*options.state_file, *setting.save_path)) {
        load_from = setting.save_path;
        load_shown = *options.state_file;
    } else if (options.machine) {
        load_from = about("--machine", [&] { return machine_path(*options.machine); });
        load_shown = *load_from;
    }
    setting.machine = load_from
                          ? about("machine file " + load_shown, [&] { return sim::load_machine_file(*load_from); })
                          : sim::default_machine();
    // The file must take the machine after the run: found out now, so
    // that a refusal still means that nothing ran.
    if (setting.save_to)
        about("machine file " + *setting.save_to, [&] { sim::check_machine_file_target(*setting.save_path); });
    const std::string drive = options.drive ? *options.drive : std::string(".");
    const char letter = static_cast<char>('A' + setting.machine.current_drive);
    setting.drive_folder.emplace(about("--drive " + drive, [&] { return DriveFolder(drive, letter); }));
    setting.utf8 = options.encoding == ConsoleEncoding::utf8 ||
                   (options.encoding == ConsoleEncoding::automatic && stdout_is_terminal);
    return setting;
}

// True, with a message on `err`, when the machine could not be written.
bool save_failed(const Setting& setting, const sim::Machine& machine, std::ostream& err)
{
    const std::optional<std::string>& save_to = setting.save_to;
    if (!save_to)
        return false;
    try {
        sim::save_machine_file(*setting.save_path, machine);
    } catch (const sim::MachineFileError& error) {
        err << escaped("pcsim: machine file " + *save_to + ": " + error.what() + "; the run is over, and it is left as it was") << "\n";
        return true;
    }
    return false;
}

// Shows a run as pcsim prints it: the screen, that is DOS's own texts
// and each program's console where it went to the screen, or one JSON
// object a program; --trace and --stats behind each program.
class Transcript : public ShellOutput {
public:
    Transcript(const Options& options, bool utf8, std::ostream& out, std::ostream& err)
        : options_(options), utf8_(utf8), out_(out), err_(err)
    {
    }
    void show(const std::string& bytes) override
    {
        if (!options_.json)
            write_shown(out_, bytes, utf8_);
    }
    void program_ran(const sim::SimulatedPc& pc, const Outcome& outcome, bool shown) override
    {
        if (options_.json)
            write_json_report(out_, options_, pc, outcome);
        else if (shown)
            write_shown(out_, pc.console, utf8_);
        out_.flush();
        write_diagnostics(err_, options_, pc, outcome, utf8_);
    }
    void note(const std::string& text) override
    {
        // Behind the line it is about, when both streams go to one file.
        out_.flush();
        err_ << escaped("pcsim: " + text) << "\n";
    }

private:
    const Options& options_;
    bool utf8_;
    std::ostream& out_;
    std::ostream& err_;
};

// The lines of a session, each shown as typed at the prompt C:\> with the
// ERRORLEVEL behind it. Blank lines and lines starting with ; are skipped.
void run_session_lines(CommandInterpreter& shell, const Options& options, const Setting& setting, std::istream& in,
                       const std::string& name, std::ostream& out)
{
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';')
            continue;
        if (!options.json)
            write_shown(out, setting.drive_folder->letter() + std::string(":\\>") + line + "\n", setting.utf8);
        shell.run_typed_line(line, name + " line " + std::to_string(number) + ": ");
        if (!options.json)
            write_shown(out, "ERRORLEVEL " + std::to_string(shell.errorlevel()) + "\n\n", setting.utf8);
        // Each line's screen as it ends, for whoever reads a pipe.
        out.flush();
    }
}

// Every run of pcsim: a PROGRAM (or batch file) with its ARGUMENTs is a
// session of one command, shown without the prompt around it. A fault or
// an input that cannot run ends the run at its line; --save and --state
// then keep the machine as the last command that ended left it.
int run(const Options& options, const Setting& setting, std::istream* session, const std::string& session_name,
        std::ostream& out, std::ostream& err)
{
    Transcript transcript(options, setting.utf8, out, err);
    CommandInterpreter shell(setting.machine, *setting.drive_folder, transcript);
    int status = 0;
    bool stopped = false;
    std::optional<std::string> stopped_by;   // the input error that ended the run
    std::optional<std::string> stopped_with; // any other reason the run ended early
    try {
        if (session) {
            run_session_lines(shell, options, setting, *session, session_name, out);
        } else {
            std::string tail;
            if (options.tail) {
                tail = about("--tail", [&] { return decode_tail_escapes(*options.tail); });
                if (tail.size() > TAIL_MAX)
                    throw InputError("--tail: " + std::to_string(tail.size()) + " characters; DOS passes at most 127");
            } else {
                tail = tail_as_passed(host::command_tail_from_arguments(options.arguments), setting.machine);
            }
            shell.run_program(options.program, tail);
            status = shell.errorlevel();
        }
    } catch (const ShellStop& stop) {
        stopped = true;
        status = stop.status;
        if (stop.status == EXIT_USAGE)
            stopped_by = stop.what();
        else
            stopped_with = stop.what();
    }
    // The screen first, then what is said of it: the two may share a file.
    out.flush();
    if (stopped_with)
        err << escaped("pcsim: " + *stopped_with) << "\n";
    std::string kept;
    // A single command that could not start left nothing to speak of.
    const bool nothing_started = !session && !shell.any_ended() && stopped_by;
    if (stopped && setting.save_to && !nothing_started)
        kept = "pcsim: " + *setting.save_to +
               (shell.any_ended() ? " holds the machine as the last command that ended left it" : " is left as it was");
    if (shell.any_ended() && status != EXIT_NOT_SAVED && save_failed(setting, shell.machine(), err)) {
        if (stopped_by)
            err << escaped("pcsim: " + *stopped_by) << "\n";
        return EXIT_NOT_SAVED;
    }
    if (stopped_by)
        throw InputError(*stopped_by + (kept.empty() ? "" : "\n" + kept));
    if (!kept.empty())
        err << escaped(kept) << "\n";
    return status;
}

int run_session_file(const Options& options, const Setting& setting, std::ostream& out, std::ostream& err)
{
    if (*options.session_file == "-") {
        // Kept to a file's limit: a line without end must not take the memory.
        std::string commands(SESSION_FILE_MAX_BYTES + 1, '\0');
        std::cin.read(commands.data(), std::streamsize(commands.size()));
        if (std::cin.bad())
            throw InputError("--session standard input: cannot be read");
        commands.resize(size_t(std::cin.gcount()));
        if (commands.size() > SESSION_FILE_MAX_BYTES)
            throw InputError("--session standard input: larger than " + std::to_string(SESSION_FILE_MAX_BYTES) +
                             " bytes");
        std::istringstream in(commands);
        return run(options, setting, &in, "standard input", out, err);
    }
    // Read as the other inputs are: no directory, no device, no endless file.
    const std::string commands = about("--session " + *options.session_file, [&] {
        return sim::read_input_file(*options.session_file, SESSION_FILE_MAX_BYTES).bytes;
    });
    std::istringstream in(commands);
    return run(options, setting, &in, *options.session_file, out, err);
}

} // namespace

int pcsim_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool stdout_is_terminal)
{
    try {
        const Options options = parse_options(arguments);
        if (options.help) {
            out << usage();
            return 0;
        }
        if (options.version) {
            // help2man takes the first line for the manual page's footer.
            out << "pcsim " << TAZU_VERSION << "\nCPU emulation: " << cpu_emulator_version() << "\n";
            return 0;
        }
        if (options.list_machines) {
            list_machines(out);
            return 0;
        }
        const Setting setting = prepare(options, stdout_is_terminal);
        return options.session_file ? run_session_file(options, setting, out, err)
                                    : run(options, setting, nullptr, "", out, err);
    } catch (const UsageError& error) {
        err << escaped(std::string("pcsim: ") + error.what()) << "\nTry 'pcsim --help'.\n";
        return EXIT_USAGE;
    } catch (const InputError& error) {
        err << escaped(std::string("pcsim: ") + error.what()) << "\n";
        return EXIT_USAGE;
    } catch (const fs::filesystem_error& error) {
        // A file of the host that a check above did not foresee: still a refusal, not a crash.
        err << escaped("pcsim: " + error.path1().string() + ": " + error.code().message()) << "\n";
        return EXIT_USAGE;
    }
}

} // namespace pcsim
