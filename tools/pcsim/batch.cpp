#include "tools/pcsim/batch.h"

#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_file.h"
#include "simulated_pc/output_file.h"
#include "tools/pcsim/cli.h"

#include <algorithm>
#include <cstdint>
#include <fnmatch.h>
#include <system_error>

namespace pcsim {

namespace fs = std::filesystem;

namespace {

size_t skip_delimiters(std::string_view text, size_t at)
{
    while (at < text.size() && is_delimiter(text[at]))
        ++at;
    return at;
}

// The word at `at` (behind any delimiters), and where it ends.
std::string_view word_at(std::string_view text, size_t& at)
{
    at = skip_delimiters(text, at);
    const size_t start = at;
    while (at < text.size() && !is_delimiter(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// The words of a batch file's parameters or a FOR set, split where the
// machine's COMMAND.COM splits them.
std::vector<std::string> batch_words(std::string_view text, const sim::Machine& machine)
{
    const auto splits = [&](char c) { return machine.batch_words_split_at_delimiters ? is_delimiter(c) : is_blank(c); };
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && splits(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !splits(text[at]))
            ++at;
        if (at > start)
            words.emplace_back(text.substr(start, at - start));
    }
    return words;
}

// A label as GOTO and the label lines compare it: its first eight
// characters, in capitals.
std::string label_key(std::string_view word)
{
    return upper(word.substr(0, 8));
}

// The bytes DOS reads of a batch file, as lines: up to the first Ctrl-Z,
// each ended by CR, LF or CR LF.
std::vector<std::string> batch_lines(const std::string& bytes)
{
    const std::string text = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            continue;
        }
        line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool is_batch_file(const fs::path& path)
{
    return upper(path.extension().string()) == ".BAT";
}

} // namespace

// COMMAND.COM's internal commands, as its command table has them: the
// name, whether it does anything outside a batch file, and what runs it.
struct InternalCommandRow {
    std::string_view name;
    bool batch_only; // at the prompt the command is taken and does nothing
    void (CommandInterpreter::*run)(const CommandInterpreter::Command&);
};

namespace {

using Shell = CommandInterpreter;
constexpr InternalCommandRow INTERNAL_COMMANDS[] = {
    {"CALL", false, &Shell::call},   {"CLS", false, &Shell::cls},      {"ECHO", false, &Shell::echo},
    {"FOR", false, &Shell::for_each}, {"GOTO", true, &Shell::goto_label}, {"IF", false, &Shell::if_condition},
    {"PAUSE", false, &Shell::pause}, {"REM", false, &Shell::rem},       {"SET", false, &Shell::set},
    {"SHIFT", true, &Shell::shift},
};

const InternalCommandRow* internal_command(std::string_view name)
{
    for (const InternalCommandRow& row : INTERNAL_COMMANDS) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// The environments the shells start with, by the machine's boot_environment:
// MS-DOS 4.00's COMMAND.COM with no AUTOEXEC.BAT setting any, and what
// DOSBox 0.74 and DOSBox-X set as they start (measured with SET > F).
constexpr std::pair<std::string_view, std::string_view> BOOT_ENVIRONMENTS[][4] = {
    {{"PATH", ""}, {"COMSPEC", "\\COMMAND.COM"}}, // on the drive it booted from
    {{"PATH", "Z:\\"}, {"COMSPEC", "Z:\\COMMAND.COM"}, {"BLASTER", "A220 I7 D1 H5 T6"}},
    {{"PATH", "Z:\\;Z:\\SYSTEM;Z:\\BIN;Z:\\DOS;Z:\\4DOS;Z:\\DEBUG;Z:\\TEXTUTIL"},
     {"COMSPEC", "Z:\\COMMAND.COM"}, {"PROMPT", "$P$G"}, {"BLASTER", "A220 I7 D1 H5 T6"}},
};

} // namespace

CommandInterpreter::CommandInterpreter(sim::Machine machine, const DriveFolder& drive_folder, ShellOutput& output)
    : machine_(std::move(machine)), drive_folder_(drive_folder), output_(output)
{
    const size_t boot = std::min<size_t>(machine_.boot_environment, std::size(BOOT_ENVIRONMENTS) - 1);
    environment_capacity_ = machine_.environment_space;
    for (const auto& [name, value] : BOOT_ENVIRONMENTS[boot]) {
        if (!name.empty()) {
            // A path without its drive is on the machine's own drive.
            const std::string drive = value.starts_with('\\') ? std::string(1, drive_folder_.letter()) + ":" : "";
            environment_.push_back(std::string(name) + "=" + drive + std::string(value));
            environment_capacity_ += environment_.back().size() + 1;
        }
    }
}

void CommandInterpreter::stop(int status, const std::string& message) const
{
    throw ShellStop(status, message);
}

std::string CommandInterpreter::where() const
{
    if (batch_files_.empty())
        return typed_where_;
    const BatchFile& batch = batch_files_.back();
    return batch.name + " line " + std::to_string(batch.next) + ": ";
}

void CommandInterpreter::run_typed_line(std::string_view line, const std::string& where)
{
    typed_where_ = where;
    execute(line, std::nullopt);
    run_batch_files();
}

void CommandInterpreter::run_program(const std::string& program, const std::string& tail)
{
    Command command{program, tail, std::nullopt};
    if (!host_program_named(program)) {
        fs::path file;
        try {
            file = find_typed_program(program, drive_folder_);
        } catch (const PromptError& error) {
            stop(EXIT_USAGE, program + ": " + error.what());
        }
        if (is_batch_file(file)) {
            start_batch(file, program, tail, false);
            run_batch_files();
            return;
        }
    }
    run_external(command);
}

// Reads one line of `batch` as COMMAND.COM's ReadBat does: %0 to %9 are
// its parameters, %% is a %, %NAME% a variable of the environment, and a
// % at the line's end goes. Where the machine's COMMAND.COM keeps the line
// in its buffer of 128 bytes (MS-DOS's ReadBat, TBATCH.ASM), it counts in
// CX what goes in: each byte of the line as read, a variable's opening %
// with it but not its name, each byte of a parameter (not its %), and
// each byte of a variable and the NUL behind it. The byte that would fill
// the count is dropped with the rest of the line. A variable that fills
// it makes MS-DOS 4.00 hang (measured: its StrCpy path pops DS twice), so
// pcsim stops there.
std::string CommandInterpreter::read_batch_line(BatchFile& batch) const
{
    constexpr size_t LINE_BUFFER_BYTES = 128;
    const bool counted = machine_.batch_line_cut_at_buffer;
    const std::string& raw = batch.lines[batch.next++];
    size_t count = 0;
    std::string line;
    // A byte into the line; false when it would fill the count.
    const auto take = [&](char byte) {
        if (counted && ++count == LINE_BUFFER_BYTES)
            return false;
        line += byte;
        return true;
    };
    for (size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '%') {
            if (!take(raw[at]))
                break;
            continue;
        }
        if (counted && ++count == LINE_BUFFER_BYTES)
            break;
        if (at + 1 == raw.size())
            break;
        const char next = raw[++at];
        if (next == '%') {
            line += '%';
            continue;
        }
        std::string_view variable;
        if (next >= '0' && next <= '9') {
            const size_t index = size_t(next - '0');
            if (index >= batch.parameters.size())
                continue;
            count -= counted ? 1 : 0;
            const std::string& parameter = batch.parameters[index];
            if (!std::all_of(parameter.begin(), parameter.end(), take))
                break;
            continue;
        }
        const size_t end = raw.find('%', at);
        if (end == std::string::npos) { // no closing %: the name stays as text
            variable = std::string_view(raw).substr(at);
            at = raw.size();
        } else {
            const std::string name = upper(raw.substr(at, end - at)) + "=";
            const auto set = std::find_if(environment_.begin(), environment_.end(), [&](const std::string& entry) {
                return entry.compare(0, name.size(), name) == 0;
            });
            if (set != environment_.end())
                variable = std::string_view(*set).substr(name.size());
            at = end;
        }
        if (counted && !variable.empty() && count + variable.size() + 1 >= LINE_BUFFER_BYTES)
            stop(EXIT_FAULT, where() + "a variable fills COMMAND.COM's line buffer of " +
                                 std::to_string(LINE_BUFFER_BYTES - 1) +
                                 " bytes, where MS-DOS 4.00 hangs, so pcsim stopped there");
        count += counted ? variable.size() : 0;
        line += variable;
    }
    return line;
}

// A line of a batch file as DOS echoes it under ECHO ON: the prompt and
// the line, on MS-DOS behind a blank line unless the line before was empty
// (COMMAND.COM's CRLF2 unless its NULLFLAG is set, TBATCH.ASM).
void CommandInterpreter::echo_line(const std::string& line)
{
    const std::string shown = line.substr(0, line.find('\0'));
    if (machine_.batch_echo_form == 0 && !last_line_empty_)
        output_.show("\r\n");
    // $P$G names the drive and its folder (C:\>), COMMAND.COM's own $N$G the drive alone (C>).
    output_.show(drive_folder_.letter() + std::string(machine_.prompt_shows_folder ? ":\\>" : ">") + shown + "\r\n");
}

void CommandInterpreter::run_batch_files()
{
    while (!batch_files_.empty()) {
        BatchFile& batch = batch_files_.back();
        if (batch.next >= batch.lines.size()) {
            echo_on_ = batch.echo_of_caller;
            batch_files_.pop_back();
            continue;
        }
        if (++batch_lines_ > BATCH_LINE_LIMIT)
            stop(EXIT_FAULT, batch.name + " line " + std::to_string(batch.next + 1) + ": the batch files ran " +
                                 std::to_string(BATCH_LINE_LIMIT) +
                                 " lines without ending, so pcsim stopped them there (a GOTO that loops for ever?)");
        const std::string line = read_batch_line(batch);
        const size_t first = skip_delimiters(line, 0);
        if (first < line.size() && line[first] == ':')
            continue; // a label: neither echoed nor run
        // Both DOSBoxes pass over an empty line as over a label.
        if (line.empty() && machine_.batch_echo_form != 0)
            continue;
        // The @ that keeps a line from the screen, where the machine takes it (read_command_line).
        const size_t at_sign = machine_.batch_words_split_at_delimiters ? first : 0;
        if (echo_on_ && (at_sign >= line.size() || line[at_sign] != '@'))
            echo_line(line);
        last_line_empty_ = std::all_of(line.begin(), line.end(), is_blank);
        execute(line, std::nullopt);
        // DOSBox 0.74 ends each line it ran under ECHO ON, as ECHO ON is once the command is done.
        if (machine_.batch_echo_form == 1 && echo_on_)
            output_.show("\r\n");
    }
}

void CommandInterpreter::emit(const std::string& text, const std::optional<Redirection>& output)
{
    if (!output || output->kind == Redirection::Kind::con || output->kind == Redirection::Kind::failed) {
        output_.show(text);
        return;
    }
    if (output->kind == Redirection::Kind::nul)
        return;
    try {
        if (output->append)
            append_whole(output->file, text);
        else
            write_whole(output->file, text);
    } catch (const DriveFolderError& error) {
        stop(EXIT_NOT_SAVED, where() + "output to " + output->typed + ": " + error.what());
    }
}

void CommandInterpreter::execute(std::string_view line, const std::optional<Redirection>& inherited_output,
                                 bool at_sign_taken)
{
    std::optional<TypedCommand> typed;
    try {
        typed = read_command_line(line, machine_, drive_folder_, at_sign_taken);
    } catch (const PromptError& error) {
        stop(EXIT_USAGE, where() + error.what());
    }
    if (!typed)
        return;
    // MS-DOS's COMMAND.COM opens the input file first and, failing, names
    // the open's error and drops the line before it opens the output.
    if (typed->input && typed->input->kind == Redirection::Kind::failed && !machine_.runs_after_failed_input) {
        const std::string& problem = typed->input->problem;
        const bool no_path = problem.rfind("Path not found", 0) == 0 || problem.rfind("there is no drive", 0) == 0;
        output_.show(no_path ? "Path not found\r\n" : "File not found\r\n");
        output_.note(where() + "input from " + typed->input->typed + ": " + problem + "; DOS runs nothing of the line");
        return;
    }
    // Then the output file: one MS-DOS cannot make drops the line too, and
    // DOSBox-X runs the command into nothing.
    if (typed->output && typed->output->kind == Redirection::Kind::failed && machine_.failed_output_form != 1) {
        const std::string& problem = typed->output->problem;
        // A " is no character of a file name COMMAND.COM reads at all.
        const bool quote = problem.rfind("the character \"", 0) == 0;
        const std::string where_to = where() + "output to " + typed->output->typed + ": " + problem;
        if (machine_.failed_output_form == 0) {
            output_.show(quote ? "Syntax error\r\n" : "File creation error\r\n");
            output_.note(where_to + "; DOS runs nothing of the line");
            return;
        }
        if (!quote)
            output_.show("File creation error - " + typed->output->typed + "\r\n");
        output_.note(where_to + "; DOS runs the command, and its output is lost");
        typed->output->kind = Redirection::Kind::nul;
    }
    if (typed->input && typed->input->kind == Redirection::Kind::failed && typed->output &&
        !machine_.output_after_failed_input) {
        typed->output->kind = Redirection::Kind::failed;
        typed->output->problem = "not opened, as the input could not be";
    }
    for (const std::optional<Redirection>* redirection : {&typed->output, &typed->input}) {
        if (*redirection && (*redirection)->kind == Redirection::Kind::failed)
            output_.note(where() + (redirection == &typed->output ? "output to " : "input from ") +
                         (*redirection)->typed + ": " + (*redirection)->problem +
                         "; DOS leaves the stream on the console and runs the command");
    }
    // The output file must take what the command writes: found out before it runs.
    if (typed->output && typed->output->kind == Redirection::Kind::file) {
        try {
            check_writable(typed->output->file);
        } catch (const DriveFolderError& error) {
            stop(EXIT_USAGE, where() + "output to " + typed->output->typed + ": " + error.what());
        }
    }
    Command command{typed->program, typed->tail, typed->output ? typed->output : inherited_output};
    // ECHO. and ECHO.TEXT: the dot ends an internal command's name and starts its text.
    const std::string name = upper(command.name);
    const size_t dot = name.find('.');
    const InternalCommandRow* row = internal_command(name.substr(0, dot));
    if (row && row->name == "FOR" && !machine_.shell_has_for)
        row = nullptr;
    if (row) {
        // Both DOSBoxes give an internal command all of its line; a program gets 126 characters.
        if (!machine_.batch_line_cut_at_buffer)
            command.tail = typed->whole_tail;
        if (dot != std::string::npos)
            command.tail = command.name.substr(dot) + command.tail;
        // COMMAND.COM opens a line's output file before it runs the command,
        // so IF that does not hold, REM and SET still leave it (empty with >).
        if (typed->output && typed->output->kind == Redirection::Kind::file) {
            emit("", typed->output);
            // MS-DOS's FOR opens it again for each of its commands, as the line typed it.
            if (row->name != "FOR" || !machine_.for_output_opened_per_command)
                command.output->append = true;
        }
        if (row->batch_only && batch_files_.empty())
            return;
        (this->*row->run)(command);
        any_ended_ = true;
        return;
    }
    run_external(command);
}

void CommandInterpreter::run_external(const Command& command)
{
    std::string key = command.name;
    if (!host_program_named(command.name)) {
        fs::path file;
        try {
            file = find_typed_program(command.name, drive_folder_);
        } catch (const PromptError& error) {
            // A link or a failure of the host is pcsim's refusal; the rest is DOS's own answer.
            const std::string_view message = error.what();
            bool dos_answer = false;
            for (const std::string_view start : {"Bad command or file name", "not a program", "Path not found",
                                                 "there is no drive", "the character ", "the byte ", "a second dot",
                                                 "no name in front of the dot", "names a folder"})
                dos_answer = dos_answer || message.substr(0, start.size()) == start;
            if (!dos_answer)
                stop(EXIT_USAGE, where() + command.name + ": " + error.what());
            // DOSBox 0.74's shell names the command on standard output, where a redirection takes it.
            if (machine_.unknown_command_named)
                emit("Illegal command: " + command.name + ".\r\n", command.output);
            else if (machine_.unknown_command_quoted)
                emit("Bad command or filename - \"" + command.name + "\"\r\n", command.output);
            else
                output_.show("Bad command or file name\r\n");
            output_.note(where() + command.name + ": " + error.what());
            return;
        }
        if (is_batch_file(file)) {
            // COMMAND.COM opens the output file when it starts the batch file
            // (BatCom's IOSET: > empties it, >> keeps it) and puts standard
            // output back on the console before its first line (HEADFIX):
            // what the batch file shows stays on the screen.
            if (command.output && command.output->kind == Redirection::Kind::file)
                emit("", command.output);
            start_batch(file, command.name, command.tail, calling_);
            return;
        }
        key = file.string();
    }
    const std::optional<Redirection>& output = command.output;
    sim::SimulatedPc pc(machine_);
    pc.set_command_tail(command.tail);
    Outcome outcome;
    try {
        auto found = programs_.find(key);
        if (found == programs_.end())
            found = programs_.emplace(key, open_program(key)).first;
        outcome = run_opened(pc, found->second);
    } catch (const LoadError& error) {
        stop(EXIT_USAGE, where() + command.name + ": " + error.what());
    } catch (const sim::MachineFileError& error) {
        stop(EXIT_USAGE, where() + "the machine: " + error.what());
    }
    bool shown = !output || output->kind == Redirection::Kind::con || output->kind == Redirection::Kind::failed;
    if (!shown && output->kind == Redirection::Kind::file) {
        try {
            if (output->append)
                append_whole(output->file, pc.console);
            else
                write_whole(output->file, pc.console);
        } catch (const DriveFolderError& error) {
            stop(EXIT_NOT_SAVED, where() + "output to " + output->typed + ": " + error.what());
        }
    }
    output_.program_ran(pc, outcome, shown);
    if (outcome.fault)
        stop(EXIT_FAULT, where() + "fault: " + *outcome.fault);
    machine_ = pc.machine;
    errorlevel_ = *pc.exit_code;
    any_ended_ = true;
}

void CommandInterpreter::start_batch(const fs::path& file, const std::string& typed, const std::string& tail,
                                     bool call)
{
    BatchFile batch;
    batch.name = typed;
    try {
        batch.lines = batch_lines(sim::read_input_file(file.string(), BATCH_FILE_MAX_BYTES).bytes);
    } catch (const sim::InputFileError& error) {
        stop(EXIT_USAGE, where() + typed + ": " + error.what());
    }
    batch.parameters.push_back(typed);
    for (const std::string& word : batch_words(tail, machine_))
        batch.parameters.push_back(word);
    batch.echo_of_caller = echo_on_;
    last_line_empty_ = false;
    if (call) {
        if (batch_files_.size() >= CALL_DEPTH_LIMIT)
            stop(EXIT_USAGE, where() + "CALL " + typed + " would nest batch files more than " +
                                 std::to_string(CALL_DEPTH_LIMIT) + " deep; pcsim stops there (a batch file that calls itself?)");
        batch_files_.push_back(std::move(batch));
        return;
    }
    // Without CALL a batch file takes the place of the one that named it.
    if (!batch_files_.empty()) {
        batch.echo_of_caller = batch_files_.back().echo_of_caller;
        batch_files_.back() = std::move(batch);
        return;
    }
    batch_files_.push_back(std::move(batch));
}

// A line COMMAND.COM cannot make sense of, answered as the machine's shell answers it.
void CommandInterpreter::syntax_error(const Command& command)
{
    if (machine_.syntax_error_message == 0)
        output_.show("Syntax error\r\n");
    else
        emit(machine_.syntax_error_message == 1 ? "Syntax error\r\n" : "The syntax of the command is incorrect.\r\n",
             command.output);
}

// ECHO [ON | OFF | text]; ECHO. shows an empty line (INT 21h-free: COMMAND.COM writes it).
void CommandInterpreter::echo(const Command& command)
{
    const std::string& tail = command.tail;
    const size_t first = skip_delimiters(tail, 0);
    if (first == tail.size()) {
        emit(std::string("ECHO is ") + (echo_on_ ? "on" : "off") + (machine_.echo_state_with_full_stop ? "." : "") +
                 "\r\n",
             command.output);
        return;
    }
    if (tail[0] != '.') {
        size_t at = 0;
        const std::string word = upper(word_at(tail, at));
        if ((word == "ON" || word == "OFF") && skip_delimiters(tail, at) == tail.size()) {
            echo_on_ = word == "ON";
            return;
        }
    }
    // The character behind ECHO, a delimiter or the dot, is not shown.
    emit(tail.substr(1) + "\r\n", command.output);
}

void CommandInterpreter::rem(const Command&) {}

void CommandInterpreter::cls(const Command&) {}

// PAUSE goes on at once, as if the key had been struck: the message, and
// on MS-DOS the line end behind the key (TCMD1B.ASM's PAUSE: CRLF2).
void CommandInterpreter::pause(const Command& command)
{
    static constexpr std::string_view MESSAGES[] = {"Press any key to continue . . .\r\n\r\n",
                                                    "Press any key to continue.\r\n",
                                                    "Press any key to continue . . .\r\n"};
    emit(std::string(MESSAGES[std::min<size_t>(machine_.pause_message, std::size(MESSAGES) - 1)]), command.output);
}

void CommandInterpreter::goto_label(const Command& command)
{
    size_t at = 0;
    std::string_view word = word_at(command.tail, at);
    if (!word.empty() && word[0] == ':')
        word.remove_prefix(1);
    const std::string wanted = label_key(word);
    BatchFile& batch = batch_files_.back();
    for (size_t index = 0; index < batch.lines.size(); ++index) {
        const std::string& line = batch.lines[index];
        size_t start = skip_delimiters(line, 0);
        if (start == line.size() || line[start] != ':')
            continue;
        if (label_key(word_at(line, ++start)) == wanted) {
            batch.next = index + 1;
            return;
        }
    }
    output_.show("Label not found\r\n");
    output_.note(where() + "GOTO " + std::string(word) + ": Label not found; DOS ends the batch files there");
    echo_on_ = batch_files_.front().echo_of_caller;
    batch_files_.clear();
}

void CommandInterpreter::shift(const Command&)
{
    std::vector<std::string>& parameters = batch_files_.back().parameters;
    if (!parameters.empty())
        parameters.erase(parameters.begin());
}

void CommandInterpreter::call(const Command& command)
{
    calling_ = true;
    try {
        execute(command.tail, command.output);
    } catch (...) {
        calling_ = false;
        throw;
    }
    calling_ = false;
}

// IF [NOT] ERRORLEVEL n | EXIST name | string1==string2 command
void CommandInterpreter::if_condition(const Command& command)
{
    const std::string& tail = command.tail;
    size_t at = 0;
    std::string word = upper(word_at(tail, at));
    const bool negated = word == "NOT";
    if (negated)
        word = upper(word_at(tail, at));
    bool holds = false;
    if (word == "ERRORLEVEL" || word == "EXIST") {
        const std::string operand(word_at(tail, at));
        if (operand.empty()) {
            syntax_error(command);
            return;
        }
        if (word == "EXIST") {
            holds = dos_file_exists(operand, drive_folder_);
        } else {
            if (operand.find_first_not_of("0123456789") != std::string::npos) {
                syntax_error(command);
                return;
            }
            // The number as COMMAND.COM reads it, into a byte (GETNUMLP in
            // TBATCH2.ASM; the DOSBoxes alike): every digit, modulo 256.
            unsigned number = 0;
            for (const char digit : operand)
                number = (number * 10 + unsigned(digit - '0')) % 256;
            holds = unsigned(errorlevel_) >= number;
        }
    } else {
        // string1==string2 as MS-DOS 4.00's IF reads it (TBATCH2.ASM): the
        // first string ends at a delimiter, the first "=" behind it must be
        // "==", and the second string, behind the delimiters, matches when
        // it holds the first and a delimiter next. Where the machine splits a
        // batch file's words at blanks only, a blank (or, for the first, an
        // "=") ends the strings instead.
        const bool at_delimiters = machine_.batch_words_split_at_delimiters;
        const auto ends_first = [&](char c) { return at_delimiters ? is_delimiter(c) : is_blank(c) || c == '='; };
        const auto ends_second = [&](char c) { return at_delimiters ? is_delimiter(c) : is_blank(c); };
        const auto syntax_error = [&] { this->syntax_error(command); };
        at = skip_delimiters(tail, 0);
        if (negated)
            at = skip_delimiters(tail, tail.find_first_of(" \t,;=", at));
        const size_t first_start = at;
        while (at < tail.size() && !ends_first(tail[at]))
            ++at;
        const std::string_view first = std::string_view(tail).substr(first_start, at - first_start);
        while (at < tail.size() && tail[at] != '=')
            ++at;
        if (at + 1 >= tail.size() || tail[at + 1] != '=')
            return syntax_error();
        at = skip_delimiters(tail, at + 2);
        if (at == tail.size())
            return syntax_error();
        const std::string_view rest = std::string_view(tail).substr(at);
        holds = rest.substr(0, first.size()) == first && rest.size() > first.size() && ends_second(rest[first.size()]);
        while (at < tail.size() && !ends_second(tail[at]))
            ++at;
        if (at == tail.size())
            return syntax_error();
    }
    if (holds == negated)
        return;
    if_ran_its_command_ = true;
    execute(std::string_view(tail).substr(skip_delimiters(tail, at)), command.output);
}

// SET, SET NAME=value, SET NAME= (removes it), in an environment of the
// machine's `environment_space` bytes.
void CommandInterpreter::set(const Command& command)
{
    const std::string& tail = command.tail;
    const size_t start = skip_delimiters(tail, 0);
    if (start == tail.size()) {
        std::string listing;
        for (const std::string& variable : environment_)
            listing += variable + "\r\n";
        emit(listing, command.output);
        return;
    }
    const size_t equals = tail.find('=', start);
    const bool more_equals = equals != std::string::npos && tail.find('=', equals + 1) != std::string::npos;
    if (equals == std::string::npos || equals == start || (more_equals && !machine_.set_value_may_hold_equals)) {
        syntax_error(command);
        return;
    }
    const std::string variable = upper(tail.substr(start, equals - start)) + "=" + tail.substr(equals + 1);
    const auto old = std::find_if(environment_.begin(), environment_.end(), [&](const std::string& kept) {
        return kept.compare(0, equals - start + 1, variable, 0, equals - start + 1) == 0;
    });
    // Each variable takes its bytes and the 0 behind it.
    size_t used = 0;
    for (auto kept = environment_.begin(); kept != environment_.end(); ++kept)
        used += kept == old ? 0 : kept->size() + 1;
    const size_t room = environment_capacity_ > used ? environment_capacity_ - used : 0;
    const bool removes = equals + 1 == tail.size();
    if (!removes && variable.size() + 1 > room && !machine_.environment_full_keeps_part) {
        emit("Not enough environment space left.\r\n", command.output);
        return;
    }
    if (old != environment_.end())
        environment_.erase(old);
    if (removes)
        return;
    if (variable.size() + 1 <= room) {
        environment_.push_back(variable);
        return;
    }
    // COMMAND.COM stores the variable a byte at a time until the block is
    // full, and keeps what it stored.
    if (room > 1)
        environment_.push_back(variable.substr(0, room - 1));
    output_.show("Out of environment space\r\n");
}

// FOR %%V IN (set) DO command: the command once for each word of the
// set, %V replaced by it; a word with * or ? stands for the files of the
// drive's root that match it.
void CommandInterpreter::for_each(const Command& command)
{
    const std::string& tail = command.tail;
    // MS-DOS reads FOR's words split at its delimiters, and what stands in
    // front of the first one is FOR's own word: "FOR. %%A" is a FOR, "FOR.%%A" has no variable.
    size_t at = machine_.batch_words_split_at_delimiters ? std::min(tail.find_first_of(" \t,;="), tail.size()) : 0;
    at = skip_delimiters(tail, at);
    if (in_for_) {
        emit("FOR cannot be nested\r\n", std::nullopt);
        return;
    }
    if (at + 1 >= tail.size() || tail[at] != '%') {
        syntax_error(command);
        return;
    }
    const std::string variable = tail.substr(at, 2);
    at += 2;
    const size_t open = tail.find('(', at);
    const size_t close = tail.find(')', open == std::string::npos ? at : open);
    size_t in_at = at;
    const std::string in_word = upper(word_at(tail, in_at));
    size_t do_at = close == std::string::npos ? close : close + 1;
    const std::string do_word = do_at == std::string::npos ? "" : upper(word_at(tail, do_at));
    if (in_word != "IN" || open == std::string::npos || close == std::string::npos ||
        skip_delimiters(tail, in_at) != open || do_word != "DO" ||
        (!machine_.for_do_behind_parenthesis && !is_delimiter(tail[close + 1]))) {
        syntax_error(command);
        return;
    }
    const std::string body = tail.substr(skip_delimiters(tail, do_at));
    std::vector<std::string> items;
    const std::string set_text = tail.substr(open + 1, close - open - 1);
    // DOSBox-X splits a FOR set at commas too, though not its parameters.
    std::string set_words = set_text;
    if (!machine_.batch_words_split_at_delimiters && machine_.for_set_split_at_commas)
        std::replace(set_words.begin(), set_words.end(), ',', ' ');
    for (const std::string& item : batch_words(set_words, machine_)) {
        if (item.find_first_of("*?") == std::string::npos) {
            items.push_back(item);
            continue;
        }
        std::vector<std::string> matches;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(drive_folder_.path(), error)) {
            const std::string file = upper(entry.path().filename().string());
            if (entry.is_regular_file(error) && fnmatch(upper(item).c_str(), file.c_str(), 0) == 0)
                matches.push_back(file);
        }
        std::sort(matches.begin(), matches.end());
        items.insert(items.end(), matches.begin(), matches.end());
    }
    in_for_ = true;
    if_ran_its_command_ = false;
    // The FOR ends with its loop, also where a stop leaves it.
    struct EndOfFor {
        bool& in_for;
        ~EndOfFor() { in_for = false; }
    } const end_of_for{in_for_};
    for (const std::string& item : items) {
        std::string line = body;
        for (size_t found = line.find(variable); found != std::string::npos;
             found = line.find(variable, found + item.size())) {
            line.replace(found, variable.size(), item);
        }
        // MS-DOS echoes each command also of a FOR line that an @ kept from the screen.
        if (echo_on_ && !batch_files_.empty() && machine_.batch_echo_form == 0)
            echo_line(line);
        // MS-DOS's IF runs its command in the redirection its own line
        // opened (IFFlag, TBATCH2.ASM), and only a line of the batch file
        // clears that flag, which a FOR's commands are not: once an IF has
        // run its command, the FOR's later commands open no file (IOSET, TMISC2.ASM).
        const bool redirection_kept_by_if = if_ran_its_command_ && machine_.for_output_opened_per_command;
        execute(line, redirection_kept_by_if ? std::nullopt : command.output, false);
    }
    // MS-DOS ends a FOR of a batch file with a line end under ECHO ON (FORTERM in TFOR.ASM).
    if (echo_on_ && !batch_files_.empty() && machine_.batch_echo_form == 0)
        output_.show("\r\n");
}

} // namespace pcsim
