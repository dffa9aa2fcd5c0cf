#include "tests/dosbox/dosbox_session.h"

#include "tests/dosbox/dosbox_steps.h"
#include "tests/dosbox/process.h"
#include "tests/dosbox/side_by_side.h"
#include "tests/support/test_files.h"

#include <nlohmann/json.hpp>

#include "simulated_pc/console_text.h"

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace dosbox_suite {

namespace {

constexpr std::chrono::seconds DOSBOX_LIMIT{240};
constexpr std::chrono::seconds PCSIM_LIMIT{30};

const char* const DONE_FILE = "DONE.TXT";

// DOS batch files: CR LF line ends, and the session ends with `exit`.
std::string batch(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string program_name(Runner runner)
{
    switch (runner) {
    case Runner::tazu:
        return "TAZU";
    case Runner::kobu:
        return "KOBU";
    case Runner::probe:
        return "PROBE";
    case Runner::shell:
        break;
    }
    return "";
}


fs::path step_file(const std::string& results, size_t index, const char* suffix)
{
    return fs::path(results) / (dos_name(index) + suffix);
}

bool on_msdos4(const SessionFiles& files)
{
    return !files.msdos4_runner.empty();
}

// Where the session's lines write each step's files: drive C's root on
// DOSBox; on MS-DOS 4.00 the folder OUT of its floppy, whose root folder
// holds too few entries for them all.
std::string step_folder(const SessionFiles& files)
{
    return on_msdos4(files) ? "OUT" : "";
}

// A folder of the session's own, which goes however the run ends, a file
// that cannot be copied included.
struct RemovedAtEnd {
    fs::path folder;
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// The files every session's drive holds: the programs, the more_files and ERRLVL.BAT.
void put_session_files(const SessionFiles& files, const fs::path& drive)
{
    fs::copy_file(files.tazu_exe, drive / "TAZU.EXE");
    fs::copy_file(files.kobu_com, drive / "KOBU.COM");
    if (!files.probe_com.empty())
        fs::copy_file(files.probe_com, drive / "PROBE.COM");
    for (const fs::path& file : files.more_files)
        fs::copy_file(file, drive / file.filename());
    fs::copy_file(ERRLVL_BAT_PATH, drive / "ERRLVL.BAT");
}

} // namespace

const char* dos_title(const SessionFiles& files)
{
    return on_msdos4(files) ? "MS-DOS 4.00" : "DOSBox";
}

bool run_in_dosbox(const SessionFiles& files, const std::vector<std::string>& lines,
                   const std::function<void(const fs::path&)>& collect)
{
    if (find_on_path("dosbox").empty()) {
        std::fprintf(stderr, "dosbox is not installed (tools/install-dependencies installs it)\n");
        return false;
    }
    char pattern[] = "/tmp/tazu-dosbox-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        return false;
    }
    const fs::path drive = made;
    const RemovedAtEnd removed_at_end{drive};
    put_session_files(files, drive);
    fs::copy_file(fs::path(DOS_FILES_DIR) / "dosbox.conf", drive / "dosbox.conf");
    std::vector<std::string> run = lines;
    run.push_back(std::string("echo done > ") + DONE_FILE);
    run.push_back("exit");
    write_file(drive / "RUN.BAT", batch(run));

    // HOME points into the folder, so that DOSBox neither reads nor
    // writes the user's own configuration.
    const ProcessResult dosbox = run_process(
        {"dosbox", "-conf", (drive / "dosbox.conf").string(), "-c", "mount c " + drive.string(), "-c", "c:", "-c",
         "RUN.BAT"},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + drive.string()}, DOSBOX_LIMIT);
    write_file(drive / "dosbox.log", dosbox.output + dosbox.errors);
    bool completed = true;
    if (!dosbox.started) {
        std::fprintf(stderr, "dosbox could not be started\n");
        completed = false;
    } else if (dosbox.timed_out) {
        std::fprintf(stderr, "dosbox was stopped after %lld s\n", static_cast<long long>(DOSBOX_LIMIT.count()));
        completed = false;
    } else if (!fs::exists(drive / DONE_FILE)) {
        std::fprintf(stderr, "dosbox did not get to the end of RUN.BAT\n");
        completed = false;
    }
    collect(drive);
    return completed;
}

namespace {

// Runs `lines` on MS-DOS 4.00 through tools/dosv/msdos4-run.js, with the
// programs, the more_files and ERRLVL.BAT on its floppy, drive A, and
// hands `collect` a folder that holds the files of `wanted` the batch
// wrote. SESSION_SKIPPED when the runner says the system files are not
// given (it has said how to give them), 1 when the batch did not finish.
int run_in_msdos4(const SessionFiles& files, const std::vector<std::string>& lines,
                  const std::vector<std::string>& wanted, const std::function<void(const fs::path&)>& collect)
{
    char pattern[] = "/tmp/tazu-msdos4-steps-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = made;
    const RemovedAtEnd removed_at_end{folder};
    put_session_files(files, folder);
    std::string names;
    for (const std::string& name : wanted)
        names += (names.empty() ? "" : ",") + name;
    std::vector<std::string> arguments{files.msdos4_runner[0], files.msdos4_runner[1]};
    if (files.msdos4_runner.size() > 2 && !files.msdos4_runner[2].empty())
        arguments.insert(arguments.end(), {"--msdos4-files", files.msdos4_runner[2]});
    arguments.insert(arguments.end(), {"--folder", folder.string(), "--collect", names, "--"});
    arguments.insert(arguments.end(), lines.begin(), lines.end());
    const ProcessResult run = run_process(arguments, {}, DOSBOX_LIMIT);
    write_file(folder / "dosbox.log", run.output + run.errors);
    int status = 0;
    if (!run.started) {
        std::fprintf(stderr, "%s could not be started\n", files.msdos4_runner[0].c_str());
        status = 1;
    } else if (run.timed_out) {
        std::fprintf(stderr, "msdos4-run.js was stopped after %lld s\n", static_cast<long long>(DOSBOX_LIMIT.count()));
        status = 1;
    } else if (run.exit_status == SESSION_SKIPPED) {
        std::fprintf(stderr, "%s", run.errors.c_str());
        return SESSION_SKIPPED;
    } else if (run.exit_status != 0) {
        std::fprintf(stderr, "MS-DOS 4.00 did not get to the end of RUN.BAT: %s", run.errors.c_str());
        status = 1;
    }
    collect(folder);
    return status;
}

// The program's name as the batch line has it. MS-DOS 4.00 runs from its
// floppy, drive A, where DOSBox's drive is C.
std::string typed_name(const SessionFiles& files, const Step& step)
{
    std::string name = step.typed.empty() ? program_name(step.runner) : step.typed;
    if (on_msdos4(files) && name.size() >= 2 && name[1] == ':' && (name[0] == 'C' || name[0] == 'c'))
        name[0] = name[0] == 'C' ? 'A' : 'a';
    return name;
}

// A file of a step as the batch line names it.
std::string step_path(const SessionFiles& files, size_t index, const char* suffix)
{
    const std::string folder = step_folder(files);
    return (folder.empty() ? "" : folder + "\\") + dos_name(index) + suffix;
}

std::vector<std::string> session_lines(const SessionFiles& files)
{
    std::vector<std::string> lines{"@echo off"};
    if (!step_folder(files).empty())
        lines.push_back("md " + step_folder(files));
    const auto& steps = session_steps();
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        const std::string name = dos_name(index);
        const std::string command =
            step.runner == Runner::shell ? step.arguments : typed_name(files, step) + " " + step.arguments;
        lines.push_back(command + " > " + step_path(files, index, ".OUT"));
        if (is_program(step))
            lines.push_back("call ERRLVL.BAT " + name + " " + step_path(files, index, ".EL"));
    }
    return lines;
}

const char* const BATCH_LINES = "BATLINES.BAT";

fs::path batch_lines_folder(const SessionFiles& files, const char* runner)
{
    return fs::path(files.results) / (std::string("batch-lines-") + runner);
}

// BATLINES.BAT on pcsim, from the machine file, on a drive of its own.
void run_pcsim_batch_lines(const SessionFiles& files)
{
    const fs::path drive = batch_lines_folder(files, "pcsim");
    fs::create_directories(drive);
    fs::copy_file(files.tazu_exe, drive / "TAZU.EXE");
    fs::copy_file(files.kobu_com, drive / "KOBU.COM");
    fs::copy_file(ERRLVL_BAT_PATH, drive / "ERRLVL.BAT");
    fs::copy_file(fs::path(DOS_FILES_DIR) / BATCH_LINES, drive / BATCH_LINES);
    const fs::path session = fs::path(files.results) / "batch-lines-session.txt";
    write_file(session, std::string("CALL ") + BATCH_LINES + "\n");
    const ProcessResult run = run_process({files.pcsim, "--raw", "--machine", files.machine, "--drive",
                                           drive.string(), "--session", session.string()},
                                          {}, PCSIM_LIMIT);
    write_file(fs::path(files.results) / "batch-lines-pcsim.log", run.output + run.errors);
}

void run_pcsim(const SessionFiles& files)
{
    const fs::path state = fs::path(files.results) / "pcsim-state.json";
    fs::copy_file(files.machine, state);
    const auto& steps = session_steps();
    std::vector<PcsimCommand> commands;
    std::vector<size_t> indices;
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        if (!is_program(step))
            continue;
        // The batch file's line as it is: pcsim finds the program by its
        // DOS name, takes the redirection out and drops or keeps the
        // trailing blanks as the machine's shell does.
        commands.push_back({typed_name(files, step), " " + step.arguments + " > " + dos_name(index) + ".OUT"});
        indices.push_back(index);
    }
    // The DOS's drive (C: on DOSBox, A: on MS-DOS 4.00): the programs, and the files the lines write.
    const fs::path drive = fs::path(files.results) / "pcsim-drive";
    fs::create_directories(drive);
    fs::copy_file(files.tazu_exe, drive / "TAZU.EXE");
    fs::copy_file(files.kobu_com, drive / "KOBU.COM");
    const PcsimSession session =
        run_pcsim_session(files.pcsim, state, commands, fs::path(files.results) / "pcsim-session.txt", drive);
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i < session.objects.size())
            write_file(step_file(files.results, indices[i], ".pcsim.json"), session.objects[i]);
        // The session's complaint goes with the step it names and the ones it did not reach.
        if (i + 1 >= session.objects.size() && !session.errors.empty())
            write_file(step_file(files.results, indices[i], ".pcsim.stderr"), session.errors);
    }
}

} // namespace

const std::vector<std::string>& batch_lines_files()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list{"BATLINES.LOG"};
        for (int line = 1; line <= 14; ++line) {
            char name[8];
            std::snprintf(name, sizeof name, "B%02d.EL", line);
            list.push_back(name);
        }
        for (const char* made : {"OUT.TXT", "LONGFILE.TEX", "LONGFILENAME.TEXT", "X11.TXT", "X11.TXT.", "X11", "X.TXT",
                                 "A", "\"A", "NOFILE"})
            list.push_back(made);
        return list;
    }();
    return names;
}

std::optional<std::string> read_batch_lines_file(const std::string& results, const char* runner,
                                                 const std::string& name)
{
    const fs::path file = fs::path(results) / (std::string("batch-lines-") + runner) / name;
    if (!fs::exists(file))
        return std::nullopt;
    return read_file(file);
}

PcsimSession run_pcsim_session(const std::string& pcsim, const fs::path& state,
                               const std::vector<PcsimCommand>& commands, const fs::path& session_file,
                               const fs::path& drive)
{
    PcsimSession session;
    std::string lines;
    for (const PcsimCommand& command : commands) {
        const bool fits = command.tail.find('\n') == std::string::npos &&
                          (command.tail.empty() || (command.tail.back() != '\r' &&
                                                    (command.tail[0] == ' ' || command.tail[0] == '\t')));
        if (!fits) {
            session.errors = "the tail \"" + visible(command.tail) + "\" cannot be a line of a pcsim session";
            return session;
        }
        lines += command.program + command.tail + "\n";
    }
    write_file(session_file, lines);
    const ProcessResult run =
        run_process({pcsim, "--state", state.string(), "--drive", drive.string(), "--json", "--session",
                     session_file.string()},
                    {}, PCSIM_LIMIT);
    std::istringstream objects(run.output);
    for (std::string object; std::getline(objects, object);)
        session.objects.push_back(object + "\n");
    if (!run.started)
        session.errors = "pcsim could not be started as \"" + pcsim + "\"";
    else if (run.timed_out)
        session.errors = "pcsim was stopped after " + std::to_string(PCSIM_LIMIT.count()) + " s";
    else if (run.exit_status != 0)
        session.errors = run.errors.empty() ? "pcsim exited with " + std::to_string(run.exit_status) : run.errors;
    return session;
}

int run_session(const SessionFiles& files)
{
    fs::remove_all(files.results);
    fs::create_directories(files.results);
    SessionFiles with_batch_lines = files;
    with_batch_lines.more_files.push_back(fs::path(DOS_FILES_DIR) / BATCH_LINES);
    std::vector<std::string> lines = session_lines(files);
    lines.push_back(std::string("call ") + BATCH_LINES);
    const auto collect = [&files](const fs::path& drive) {
        if (fs::exists(drive / "dosbox.log"))
            fs::copy_file(drive / "dosbox.log", fs::path(files.results) / "dosbox.log");
        const fs::path batch_lines = batch_lines_folder(files, "dos");
        fs::create_directories(batch_lines);
        for (const std::string& name : batch_lines_files()) {
            if (fs::exists(drive / name))
                fs::copy_file(drive / name, batch_lines / name);
        }
        const fs::path outputs = drive / step_folder(files);
        for (size_t index = 0; index < session_steps().size(); ++index) {
            const fs::path out = outputs / (dos_name(index) + ".OUT");
            if (fs::exists(out))
                fs::copy_file(out, step_file(files.results, index, ".dosbox"));
            const fs::path level = outputs / (dos_name(index) + ".EL");
            if (fs::exists(level))
                fs::copy_file(level, step_file(files.results, index, ".errorlevel"));
        }
    };
    int status = 0;
    if (on_msdos4(files)) {
        std::vector<std::string> wanted = batch_lines_files();
        for (size_t index = 0; index < session_steps().size(); ++index) {
            for (const char* suffix : {".OUT", ".EL"})
                wanted.push_back(step_folder(files) + "/" + dos_name(index) + suffix);
        }
        status = run_in_msdos4(with_batch_lines, lines, wanted, collect);
        if (status == SESSION_SKIPPED)
            return status;
    } else {
        status = run_in_dosbox(with_batch_lines, lines, collect) ? 0 : 1;
    }
    const fs::path log = fs::path(files.results) / "dosbox.log";
    if (status != 0 && fs::exists(log))
        std::fprintf(stderr, "%s's log: %s\n", dos_title(files), log.c_str());
    run_pcsim(files);
    run_pcsim_batch_lines(files);
    return status;
}

DosboxCapture read_dosbox_capture(const std::string& results, size_t index)
{
    DosboxCapture capture;
    const fs::path out = step_file(results, index, ".dosbox");
    if (!fs::exists(out))
        return capture;
    capture.present = true;
    capture.console = read_file(out);
    const fs::path level = step_file(results, index, ".errorlevel");
    // ERRLVL.BAT writes NAME=n
    if (fs::exists(level)) {
        const std::string text = read_file(level);
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            capture.errorlevel = std::atoi(text.c_str() + equals + 1);
    }
    return capture;
}

PcsimOutcome read_pcsim_outcome(const std::string& results, size_t index)
{
    PcsimOutcome outcome;
    const fs::path answer = step_file(results, index, ".pcsim.json");
    const fs::path errors = step_file(results, index, ".pcsim.stderr");
    const std::string error_text = fs::exists(errors) ? read_file(errors) : "";
    if (!fs::exists(answer)) {
        outcome.failure = error_text.empty() ? "pcsim was not run" : "pcsim did not get to this run: " + error_text;
        return outcome;
    }
    const nlohmann::json json = nlohmann::json::parse(read_file(answer), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("stdout_hex")) {
        outcome.failure = "pcsim gave no JSON answer; it wrote: " + error_text;
        return outcome;
    }
    const std::string hex = json["stdout_hex"].get<std::string>();
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        outcome.console.push_back(char(std::stoi(hex.substr(at, 2), nullptr, 16)));
    if (json["exit"].is_number())
        outcome.exit_code = json["exit"].get<int>();
    if (json["fault"].is_string())
        outcome.fault = json["fault"].get<std::string>();
    return outcome;
}

} // namespace dosbox_suite
