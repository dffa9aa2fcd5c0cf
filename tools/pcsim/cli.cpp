#include "tools/pcsim/cli.h"

#include "simulated_pc/console_text.h"
#include "simulated_pc/host_text.h"
#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_file.h"
#include "simulated_pc/output_file.h"
#include "programs/host/host_runner.h"
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/machines.h"
#include "tools/pcsim/runner.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace pcsim {

namespace {

namespace fs = std::filesystem;

// Written for help2man as well as for the terminal: an option's text
// never starts a line with "-", options are two blanks from their text,
// and its lines below start where its first line's text does.
constexpr const char* USAGE = R"(Usage: pcsim [OPTION...] PROGRAM [ARGUMENT...]
  or:  pcsim [OPTION...] --session FILE
Runs PROGRAM once on a simulated DOS/V PC and exits with its exit code.

PROGRAM is a DOS executable (.COM, or .EXE with an MZ header), which runs
under CPU emulation, or host:tazu or host:kobu, the host builds of the
engine. A PROGRAM with a "/" in it is a path of this system; any other is
a DOS name, found as COMMAND.COM finds it on drive C: (the folder of
--drive): in any case, with an optional C: and path, and without an
extension as NAME.COM, then NAME.EXE, then NAME.BAT (a batch file runs
with --session, not as PROGRAM). The ARGUMENTs become the command
tail as COMMAND.COM builds it: a leading blank, the arguments joined by
single blanks, at most 127 characters. Options come before PROGRAM.

With --session, runs the commands of FILE (- for standard input) one
after the other on one machine, each line read as COMMAND.COM reads it:
a PROGRAM, its command tail (everything behind the program's name), and
redirections (>, >> and < with a file on drive C:, or NUL, or CON) that
are taken out of the tail; a pipe is refused. Blank lines and lines
starting with ; are skipped. The transcript shows each command as
C:\>LINE, its console and ERRORLEVEL n; --json writes one object a
command instead. --machine, --save and --state apply to the whole
session.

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
                  option --machine names, or from the default one
  --drive FOLDER  the folder that stands for drive C: (default: the
                  current folder): DOS names of programs are found there
                  and redirected output is written there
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

Exit status: the program's exit code (its ERRORLEVEL); 125 when the
program faulted (a service the simulated PC does not provide, a write
outside its memory, a runaway); 2 when pcsim could not start the run (a
wrong option, a bad machine file, a file that is no DOS program, a
--save or --state file that cannot be written): nothing ran; 3 when the
program ran but its machine could not be saved (the file is left as it
was) or its output could not be written, and then standard error says
so, as it never does for a program that exited with 3. A session exits
with 0 when every command ran to its end; a fault or a command that
cannot run ends it with 125 or 2, and standard error names the line.
--save and --state then keep the machine as the last command that ended
left it, as a run of single commands would.
)";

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
// `what` (a file, an option).
template <typename Work>
auto about(const std::string& what, Work work)
{
    const std::string prefix = what.empty() ? what : what + ": ";
    try {
        return work();
    } catch (const LoadError& error) {
        throw InputError(prefix + error.what());
    } catch (const PromptError& error) {
        throw InputError(prefix + error.what());
    } catch (const sim::MachineFileError& error) {
        throw InputError(prefix + error.what());
    } catch (const sim::InputFileError& error) {
        throw InputError(prefix + error.what());
    } catch (const sim::OutputFileError& error) {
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
    std::optional<std::string> save_to;
    fs::path drive_folder;
    bool utf8 = false;
};

Setting prepare(const Options& options, bool stdout_is_terminal)
{
    Setting setting;
    // --state goes on from its file; a missing one starts from --machine.
    std::optional<std::string> load_from;
    if (options.state_file && fs::exists(*options.state_file))
        load_from = options.state_file;
    else if (options.machine)
        load_from = about("--machine", [&] { return machine_path(*options.machine); });
    setting.machine = load_from
                          ? about("machine file " + *load_from, [&] { return sim::load_machine_file(*load_from); })
                          : sim::default_machine();
    // The file the machine goes to after the run must take it: found out
    // now, so that a refusal still means that nothing ran.
    setting.save_to = options.state_file ? options.state_file : options.save_file;
    if (setting.save_to)
        about("machine file " + *setting.save_to, [&] { sim::check_machine_file_target(*setting.save_to); });
    setting.drive_folder = options.drive ? fs::path(*options.drive) : fs::path(".");
    if (options.drive && !fs::is_directory(setting.drive_folder))
        throw InputError("--drive " + *options.drive + ": not a folder");
    setting.utf8 = options.encoding == ConsoleEncoding::utf8 ||
                   (options.encoding == ConsoleEncoding::automatic && stdout_is_terminal);
    return setting;
}

// The program a name typed at the prompt, or given as PROGRAM, stands for;
// its key in a session's table of opened programs.
std::string program_key(const std::string& typed, const fs::path& drive_folder)
{
    if (host_program_named(typed))
        return typed;
    return about(typed, [&] { return find_typed_program(typed, drive_folder).string(); });
}

Runnable open_key(const std::string& key)
{
    return about(key, [&] { return open_program(key); });
}

// Runs `program` on `pc`; a machine the simulated PC cannot hold is an input error.
Outcome run_checked(sim::SimulatedPc& pc, Runnable& program)
{
    return about("the machine", [&] { return run_opened(pc, program); });
}

// True, with a message on `err`, when the machine could not be written.
bool save_failed(const std::optional<std::string>& save_to, const sim::Machine& machine, std::ostream& err)
{
    if (!save_to)
        return false;
    try {
        sim::save_machine_file(*save_to, machine);
    } catch (const sim::MachineFileError& error) {
        err << "pcsim: machine file " << *save_to << ": " << error.what() << "; the run is over, and "
            << *save_to << " is left as it was\n";
        return true;
    }
    return false;
}

int run_single(const Options& options, const Setting& setting, std::ostream& out, std::ostream& err)
{
    sim::SimulatedPc pc(setting.machine);
    if (options.tail) {
        const std::string tail = about("--tail", [&] { return decode_tail_escapes(*options.tail); });
        if (tail.size() > TAIL_MAX)
            throw InputError("--tail: " + std::to_string(tail.size()) + " characters; DOS passes at most 127");
        pc.set_command_tail(tail);
    } else {
        pc.set_command_tail(tail_as_passed(host::command_tail_from_arguments(options.arguments), pc.machine));
    }
    Runnable program = open_key(program_key(options.program, setting.drive_folder));
    const Outcome outcome = run_checked(pc, program);

    if (options.json)
        write_json_report(out, options, pc, outcome);
    else
        write_shown(out, pc.console, setting.utf8);
    out.flush();
    write_diagnostics(err, options, pc, outcome, setting.utf8);

    if (outcome.fault) {
        err << "pcsim: fault: " << *outcome.fault << "\n";
        if (setting.save_to)
            err << "pcsim: " << *setting.save_to << " is left as it was\n";
        return EXIT_FAULT;
    }
    if (save_failed(setting.save_to, pc.machine, err))
        return EXIT_NOT_SAVED;
    return *pc.exit_code;
}

// Where a redirected command's console went: the transcript shows it only
// when it is no file's or NUL's. Throws sim::OutputFileError.
bool send_console(const std::optional<Redirection>& output, const std::string& console)
{
    if (!output || output->kind == Redirection::Kind::con)
        return true;
    if (output->kind == Redirection::Kind::file) {
        if (output->append)
            sim::append_to_file(output->path.string(), console);
        else
            sim::write_file_atomically(output->path.string(), console);
    }
    return false;
}

// The commands of a session on one machine, each as a single run would
// make it from the machine the one before left. An input error of a line
// ends the session as a fault does, and goes to pcsim_main with the line.
int run_session(const Options& options, Setting setting, std::istream& in, const std::string& name,
                std::ostream& out, std::ostream& err)
{
    std::map<std::string, Runnable> programs; // each file read and loaded once
    bool any_ended = false;
    int status = 0;
    std::optional<std::string> stopped_by; // the input error that ended the session
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = name + " line " + std::to_string(number) + ": ";
        sim::SimulatedPc pc(setting.machine);
        Outcome outcome;
        std::optional<TypedCommand> command;
        try {
            command = about("", [&] { return read_command_line(line, pc.machine, setting.drive_folder); });
            if (!command)
                continue;
            if (command->tail.size() > TAIL_MAX)
                throw InputError("a command tail of " + std::to_string(command->tail.size()) +
                                 " characters; DOS passes at most 127");
            if (command->output && command->output->kind == Redirection::Kind::file)
                about("output to " + command->output->typed,
                      [&] { sim::check_writable_file(command->output->path.string()); });
            pc.set_command_tail(command->tail);
            const std::string key = program_key(command->program, setting.drive_folder);
            auto found = programs.find(key);
            if (found == programs.end())
                found = programs.emplace(key, open_key(key)).first;
            outcome = run_checked(pc, found->second);
        } catch (const InputError& error) {
            stopped_by = where + error.what();
            status = EXIT_USAGE;
            break;
        }
        bool shown = true;
        try {
            shown = send_console(command->output, pc.console);
        } catch (const sim::OutputFileError& error) {
            err << "pcsim: " << where << "output to " << command->output->typed << ": " << error.what() << "\n";
            status = EXIT_NOT_SAVED;
            break;
        }
        if (options.json) {
            write_json_report(out, options, pc, outcome);
        } else {
            std::string screen = "C:\\>" + line + "\n" + (shown ? pc.console : std::string());
            if (!outcome.fault)
                screen += "ERRORLEVEL " + std::to_string(*pc.exit_code) + "\n\n";
            write_shown(out, screen, setting.utf8);
        }
        out.flush();
        write_diagnostics(err, options, pc, outcome, setting.utf8);
        if (outcome.fault) {
            err << "pcsim: " << where << "fault: " << *outcome.fault << "\n";
            status = EXIT_FAULT;
            break;
        }
        setting.machine = pc.machine;
        any_ended = true;
    }
    std::string kept;
    if (status != 0 && setting.save_to)
        kept = "pcsim: " + *setting.save_to +
               (any_ended ? " holds the machine as the last command that ended left it" : " is left as it was");
    if (any_ended && save_failed(setting.save_to, setting.machine, err)) {
        if (stopped_by)
            err << "pcsim: " << *stopped_by << "\n";
        return EXIT_NOT_SAVED;
    }
    if (stopped_by)
        throw InputError(*stopped_by + (kept.empty() ? "" : "\n" + kept));
    if (!kept.empty())
        err << kept << "\n";
    return status;
}

int run_session_file(const Options& options, const Setting& setting, std::ostream& out, std::ostream& err)
{
    if (*options.session_file == "-")
        return run_session(options, setting, std::cin, "standard input", out, err);
    // Read as the other inputs are: no directory, no device, no endless file.
    const std::string commands = about("--session " + *options.session_file, [&] {
        return sim::read_input_file(*options.session_file, SESSION_FILE_MAX_BYTES).bytes;
    });
    std::istringstream in(commands);
    return run_session(options, setting, in, *options.session_file, out, err);
}

} // namespace

int pcsim_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool stdout_is_terminal)
{
    try {
        const Options options = parse_options(arguments);
        if (options.help) {
            out << USAGE;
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
                                    : run_single(options, setting, out, err);
    } catch (const UsageError& error) {
        err << "pcsim: " << error.what() << "\nTry 'pcsim --help'.\n";
        return EXIT_USAGE;
    } catch (const InputError& error) {
        err << "pcsim: " << error.what() << "\n";
        return EXIT_USAGE;
    }
}

} // namespace pcsim
