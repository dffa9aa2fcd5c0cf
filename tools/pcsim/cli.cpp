#include "tools/pcsim/cli.h"

#include "platform/sim/console_text.h"
#include "programs/host/host_runner.h"
#include "platform/sim/host_text.h"
#include "platform/sim/input_file.h"
#include "platform/sim/machine_file.h"
#include "tools/pcsim/machines.h"
#include "tools/pcsim/runner.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace pcsim {

namespace {

constexpr const char* USAGE = R"(Usage: pcsim [OPTION...] PROGRAM [ARGUMENT...]
  or:  pcsim [OPTION...] --session FILE
Runs PROGRAM once on a simulated DOS/V PC and exits with its exit code.

PROGRAM is tazu or kobu (the host builds of the engine) or the path of a
DOS executable (.COM, or .EXE with an MZ header), which runs under CPU
emulation. The ARGUMENTs become the command tail as COMMAND.COM builds it:
a leading blank, the arguments joined by single blanks, at most 127
characters. Options come before PROGRAM.

With --session, runs the commands of FILE (- for standard input) one
after the other on one machine: one command a line, a PROGRAM and its
command tail as at a DOS prompt (the tail is everything behind the
program's name, blanks included); blank lines and lines starting with ;
are skipped. A program's name without an extension that names no file
is looked for as NAME.COM, then NAME.EXE. The transcript shows each
command as C:\>LINE, its console and ERRORLEVEL n; --json writes one
object a command instead. --machine, --save and --state apply to the
whole session.

  --machine MACHINE
                  start from MACHINE instead of the default DOS/V 5.0 PC
                  in the Japanese environment: a machine file (JSON), or
                  the name of one of pcsim's machines (default, us,
                  dosbox, dosbox-x-dosv); a MACHINE with a "/" or a "."
                  is a file, so a file called us is ./us
  --list-machines show the named machines, one a line, and what each models
  --save FILE     write the machine to FILE after the run
  --state FILE    --machine and --save on one file, so that consecutive
                  runs see what earlier runs changed; a missing FILE
                  starts from the default machine
  --session FILE  run the commands in FILE (see above)
  --tail STRING   the command tail verbatim instead of the ARGUMENTs, with
                  C escapes such as \t, \r and \x81
  --utf8          show the console converted from code page 932 to UTF-8
                  (the default when standard output is a terminal)
  --raw           write the console bytes unchanged (the default otherwise)
  --trace         write every DOS and BIOS call to standard error, one a
                  line, hexadecimal numbers marked (terminate(19h)); with
                  --utf8 the printed texts decoded from code page 932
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
wrong option, a bad machine file, a file DOS could not load, a --save or
--state file that cannot be written): nothing ran; 3 when the program ran
but its machine could not be saved (the file is left as it was) or
standard output could not be written. A session
exits with 0 when every command ran to its end; a fault or a command
that cannot run ends it with 125 or 2, and standard error names the
line. --save and --state then keep the machine as the last command that
ended left it, as a run of single commands would.
)";

// A session is a batch file's worth of commands.
constexpr size_t SESSION_FILE_MAX_BYTES = 1 << 20;

enum class ConsoleEncoding { automatic, utf8, raw };

struct Options {
    std::optional<std::string> machine_file;
    std::optional<std::string> save_file;
    std::optional<std::string> state_file;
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

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
            value(options.machine_file);
        else if (option == "--save")
            value(options.save_file);
        else if (option == "--state")
            value(options.state_file);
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
    if (options.state_file && (options.machine_file || options.save_file))
        throw UsageError("--state loads and saves its file; it cannot be combined with --machine or --save");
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

// What one command left in `pc`, as --json shows it: one object, the same
// for a single run and for each command of a session.
nlohmann::ordered_json json_report(const sim::SimulatedPc& pc, const Outcome& outcome, bool with_calls, bool utf8)
{
    nlohmann::ordered_json report;
    report["stdout_hex"] = sim::hex_bytes(pc.console);
    report["stdout_utf8"] = sim::cp932_to_utf8(pc.console);
    report["exit"] =
        outcome.fault || !pc.exit_code ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(*pc.exit_code);
    report["fault"] = outcome.fault ? nlohmann::ordered_json(*outcome.fault) : nlohmann::ordered_json(nullptr);
    report["instructions"] =
        outcome.instructions ? nlohmann::ordered_json(*outcome.instructions) : nlohmann::ordered_json(nullptr);
    report["machine"] = sim::machine_to_json(pc.machine);
    if (with_calls) {
        report["calls"] = nlohmann::ordered_json::array();
        for (const sim::PlatformCall& call : pc.calls)
            report["calls"].push_back(trace_line(call, utf8));
    }
    return report;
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

// DOS's COMMAND.COM finds a program typed without an extension as NAME.COM
// or NAME.EXE; a name that is a file, or a host build's, stands as it is.
std::string resolve_typed_program(const std::string& typed)
{
    if (host_program_named(typed) || std::filesystem::exists(typed) ||
        std::filesystem::path(typed).filename().has_extension())
        return typed;
    for (const char* extension : {".COM", ".EXE"}) {
        if (std::filesystem::exists(typed + extension))
            return typed + extension;
    }
    return typed;
}

// The commands of a session on one machine, each as a single run would
// make it from the machine the one before left.
int run_session(const Options& options, sim::Machine machine, std::istream& in, const std::string& name,
                std::ostream& out, std::ostream& err, bool utf8)
{
    const std::optional<std::string> save_to = options.state_file ? options.state_file : options.save_file;
    std::map<std::string, Runnable> programs; // each file read and loaded once
    bool any_ended = false;
    int status = 0;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        const size_t end = std::min(line.find_first_of(" \t", start), line.size());
        const std::string typed = line.substr(start, end - start);
        const std::string tail = line.substr(end);
        const std::string where = "pcsim: " + name + " line " + std::to_string(number) + ": ";
        if (tail.size() > 127) {
            err << where << "a command tail of " << tail.size() << " characters; DOS passes at most 127\n";
            status = EXIT_USAGE;
            break;
        }
        sim::SimulatedPc pc(machine);
        pc.set_command_tail(tail);
        Outcome outcome;
        try {
            const std::string program = resolve_typed_program(typed);
            auto found = programs.find(program);
            if (found == programs.end())
                found = programs.emplace(program, open_program(program)).first;
            outcome = run_opened(pc, found->second);
        } catch (const LoadError& error) {
            err << where << typed << ": " << error.what() << "\n";
            status = EXIT_USAGE;
            break;
        } catch (const sim::MachineFileError& error) {
            err << where << "the machine: " << error.what() << "\n";
            status = EXIT_USAGE;
            break;
        }
        if (options.json) {
            out << json_report(pc, outcome, options.trace, options.encoding == ConsoleEncoding::utf8).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        } else {
            std::string screen = "C:\\>" + line + "\n" + pc.console;
            if (!outcome.fault)
                screen += "ERRORLEVEL " + std::to_string(*pc.exit_code) + "\n\n";
            write_shown(out, screen, utf8);
        }
        out.flush();
        write_diagnostics(err, options, pc, outcome, utf8);
        if (outcome.fault) {
            err << where << "fault: " << *outcome.fault << "\n";
            status = EXIT_FAULT;
            break;
        }
        machine = pc.machine;
        any_ended = true;
    }
    if (any_ended && save_failed(save_to, machine, err))
        return EXIT_NOT_SAVED;
    if (status != 0 && save_to)
        err << "pcsim: " << *save_to
            << (any_ended ? " holds the machine as the last command that ended left it" : " is left as it was")
            << "\n";
    return status;
}

} // namespace

int pcsim_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool stdout_is_terminal)
{
    Options options;
    try {
        options = parse_options(arguments);
    } catch (const UsageError& error) {
        err << "pcsim: " << error.what() << "\nTry 'pcsim --help'.\n";
        return EXIT_USAGE;
    }
    if (options.help) {
        out << USAGE;
        return 0;
    }
    if (options.version) {
        out << "pcsim " << TAZU_VERSION << " (CPU emulation: " << cpu_emulator_version() << ")\n";
        return 0;
    }

    if (options.list_machines) {
        for (const NamedMachine& named : named_machines()) {
            std::string description;
            try {
                description = sim::machine_file_description(named.path.string());
            } catch (const sim::MachineFileError& error) {
                description = std::string("(cannot be used: ") + error.what() + ")";
            }
            out << named.name << std::string(named.name.size() < 14 ? 14 - named.name.size() : 1, ' ')
                << description << "\n";
        }
        return 0;
    }
    if (options.machine_file) {
        try {
            options.machine_file = machine_path(*options.machine_file);
        } catch (const std::invalid_argument& error) {
            err << "pcsim: --machine: " << error.what() << "\n";
            return EXIT_USAGE;
        }
    }

    // The machine the run starts on.
    sim::Machine machine = sim::default_machine();
    const std::optional<std::string> load_from =
        options.state_file && std::filesystem::exists(*options.state_file) ? options.state_file : options.machine_file;
    if (load_from) {
        try {
            machine = sim::load_machine_file(*load_from);
        } catch (const sim::MachineFileError& error) {
            err << "pcsim: machine file " << *load_from << ": " << error.what() << "\n";
            return EXIT_USAGE;
        }
    }
    // The file the machine goes to after the run must take it: found out
    // now, so that a refusal still means that nothing ran.
    const std::optional<std::string> save_to = options.state_file ? options.state_file : options.save_file;
    if (save_to) {
        try {
            sim::check_machine_file_target(*save_to);
        } catch (const sim::MachineFileError& error) {
            err << "pcsim: machine file " << *save_to << ": " << error.what() << "\n";
            return EXIT_USAGE;
        }
    }
    const bool utf8 = options.encoding == ConsoleEncoding::utf8 ||
                      (options.encoding == ConsoleEncoding::automatic && stdout_is_terminal);
    if (options.session_file) {
        if (*options.session_file == "-")
            return run_session(options, machine, std::cin, "standard input", out, err, utf8);
        // Read as the other inputs are: no directory, no device, no endless file.
        std::string commands;
        try {
            commands = sim::read_input_file(*options.session_file, SESSION_FILE_MAX_BYTES).bytes;
        } catch (const sim::InputFileError& error) {
            err << "pcsim: --session: " << *options.session_file << ": " << error.what() << "\n";
            return EXIT_USAGE;
        }
        std::istringstream in(commands);
        return run_session(options, machine, in, *options.session_file, out, err, utf8);
    }
    sim::SimulatedPc pc(machine);

    if (options.tail) {
        std::string tail;
        try {
            tail = decode_tail_escapes(*options.tail);
        } catch (const std::invalid_argument& error) {
            err << "pcsim: --tail: " << error.what() << "\n";
            return EXIT_USAGE;
        }
        if (tail.size() > 127) {
            err << "pcsim: --tail: " << tail.size() << " characters; DOS passes at most 127\n";
            return EXIT_USAGE;
        }
        pc.set_command_tail(tail);
    } else {
        pc.set_command_tail(host::command_tail_from_arguments(options.arguments));
    }

    Outcome outcome;
    try {
        outcome = open_and_run(pc, options.program);
    } catch (const LoadError& error) {
        err << "pcsim: " << options.program << ": " << error.what() << "\n";
        return EXIT_USAGE;
    } catch (const sim::MachineFileError& error) {
        err << "pcsim: the machine: " << error.what() << "\n";
        return EXIT_USAGE;
    }

    if (options.json)
        out << json_report(pc, outcome, options.trace, options.encoding == ConsoleEncoding::utf8).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    else
        write_shown(out, pc.console, utf8);
    out.flush();
    write_diagnostics(err, options, pc, outcome, utf8);

    if (outcome.fault) {
        err << "pcsim: fault: " << *outcome.fault << "\n";
        if (save_to)
            err << "pcsim: " << *save_to << " is left as it was\n";
        return EXIT_FAULT;
    }
    if (save_failed(save_to, pc.machine, err))
        return EXIT_NOT_SAVED;
    return *pc.exit_code;
}

} // namespace pcsim
