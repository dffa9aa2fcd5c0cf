// COMMAND.COM on the simulated PC: the lines typed at its prompt and the
// batch files they start, run one after the other on one machine. Its
// internal commands are one table (batch.cpp); a name that is none of
// them is a program or a batch file of the drive.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/drive_folder.h"
#include "tools/pcsim/runner.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim {

// What the command interpreter hands to whoever shows its run.
class ShellOutput {
public:
    virtual ~ShellOutput() = default;
    // Bytes DOS writes to the console itself: ECHO, the echoed lines, its messages.
    virtual void show(const std::string& bytes) = 0;
    // A program ran to its end or to a fault; `shown` when its console went to the screen.
    virtual void program_ran(const sim::SimulatedPc& pc, const Outcome& outcome, bool shown) = 0;
    // Something the user should know that DOS does not say (a redirection DOS could not open).
    virtual void note(const std::string& text) = 0;
};

// The run cannot go on: a fault (EXIT_FAULT) or an input pcsim cannot run
// (EXIT_USAGE). `what` names the line.
class ShellStop : public std::runtime_error {
public:
    ShellStop(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

// How far a run of batch files may go before pcsim calls it endless, and
// how deep CALL may nest: DOS has no such limit but the memory each
// nesting takes, a prediction needs one.
inline constexpr uint64_t BATCH_LINE_LIMIT = 100000;
inline constexpr size_t CALL_DEPTH_LIMIT = 32;
// A batch file is read whole; DOS reads it line by line from the disk.
inline constexpr size_t BATCH_FILE_MAX_BYTES = 1 << 20;

class CommandInterpreter {
public:
    CommandInterpreter(sim::Machine machine, const DriveFolder& drive_folder, ShellOutput& output);

    // A line typed at the prompt, with `where` naming it in messages
    // ("FILE line 3: ", or "" for none); a batch file it starts runs to its end. Throws ShellStop.
    void run_typed_line(std::string_view line, const std::string& where);
    // A program (a host build, a path or a DOS name) with its tail exactly
    // as given, or a batch file with the tail's words as its parameters.
    void run_program(const std::string& program, const std::string& tail);

    const sim::Machine& machine() const { return machine_; }
    int errorlevel() const { return errorlevel_; }
    // A program or an internal command ended, so that the machine may have changed.
    bool any_ended() const { return any_ended_; }

    // One internal command: the text behind its name (the delimiter that
    // ended the name first) and the line's redirections.
    struct Command {
        std::string name;
        std::string tail;
        std::optional<Redirection> output;
    };

    // The internal commands, each a row of the table in batch.cpp.
    void echo(const Command& command);
    void rem(const Command& command);
    void goto_label(const Command& command);
    void if_condition(const Command& command);
    void call(const Command& command);
    void shift(const Command& command);
    void set(const Command& command);
    void for_each(const Command& command);
    void pause(const Command& command);
    void cls(const Command& command);

private:
    struct BatchFile {
        std::string name;                // as typed, for %0 and messages
        std::vector<std::string> lines;  // the bytes up to the first Ctrl-Z, split at line ends
        size_t next = 0;                 // the line read next
        std::vector<std::string> parameters; // %0, %1, ... and those that SHIFT brings in
        bool echo_of_caller = true;      // restored when a CALLed file ends
    };

    // `line` as COMMAND.COM runs it; a FOR's command takes no @ (`at_sign_taken`).
    void execute(std::string_view line, const std::optional<Redirection>& inherited_output, bool at_sign_taken = true);
    void run_external(const Command& command);
    void start_batch(const std::filesystem::path& file, const std::string& typed, const std::string& tail,
                     bool call);
    void run_batch_files();
    std::string read_batch_line(BatchFile& batch) const;
    void echo_line(const std::string& line);
    void emit(const std::string& text, const std::optional<Redirection>& output);
    void syntax_error(const Command& command);
    [[noreturn]] void stop(int status, const std::string& message) const;
    std::string where() const;


    sim::Machine machine_;
    const DriveFolder& drive_folder_;
    ShellOutput& output_;
    std::map<std::string, Runnable> programs_; // each file read and loaded once
    std::vector<BatchFile> batch_files_;       // the one running last, CALLed ones above their callers
    // NAME=value, as COMMAND.COM keeps them: the variables the shell
    // started with (the machine's boot_environment), then those SET made;
    // a SET of one of them takes it out and puts the new one at the end.
    std::vector<std::string> environment_;
    // The bytes the shell's environment block holds for variables: what
    // SET's variables may take and what the boot's own take.
    size_t environment_capacity_ = 0;
    std::string typed_where_;
    int errorlevel_ = 0;
    bool any_ended_ = false;
    bool echo_on_ = true;
    bool last_line_empty_ = false; // the batch line read last was empty (COMMAND.COM's NULLFLAG); start_batch clears it
    bool in_for_ = false;
    bool if_ran_its_command_ = false; // since the FOR running began
    bool calling_ = false; // the command runs behind CALL
    uint64_t batch_lines_ = 0;
};

} // namespace pcsim
