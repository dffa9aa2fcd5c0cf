// Seeded random command lines for TAZU.EXE and KOBU.COM on DOSBox: in a
// few DOSBox sessions, each carrying the machine from run to run, every
// run's console bytes and ERRORLEVEL are compared with pcsim's run of the
// same executable, one after the other on one state file that starts as
// dosbox.json. Where the hand-picked steps of dosbox_tests check what was
// thought of, this finds what the machine file or the programs get wrong
// on lines nobody wrote down.
//
//   dosbox_random [--seed N] [--sessions N] [--commands N] [--only SESSION]
//
// A session is drawn from the seed and its number alone, so `--only`
// runs one session again, exactly as it ran.
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/dosbox_steps.h"
#include "tests/dosbox/process.h"
#include "tests/dosbox/random_tails.h"
#include "tests/dosbox/side_by_side.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dosbox_suite;

namespace {

constexpr std::chrono::seconds PCSIM_LIMIT{30};
constexpr size_t MISMATCHES_SHOWN = 5; // per session; a wrong state makes the later runs differ too

struct Options {
    uint64_t seed = 1;
    uint64_t sessions = 4;
    uint64_t commands = 250;
    std::optional<uint64_t> only;
};

struct Command {
    bool tazu;
    std::string text; // behind "PROG "
};

std::string exit_text(const std::optional<int>& code)
{
    return code ? "ERRORLEVEL " + std::to_string(*code) : "no ERRORLEVEL";
}

std::string program_of(const Command& command)
{
    return command.tazu ? "TAZU.EXE" : "KOBU.COM";
}

// Runs one session; returns the number of runs that differ, or -1 when
// DOSBox did not get through it.
int run_random_session(const SessionFiles& files, const Options& options, uint64_t session, const char* self,
                       std::map<std::string, size_t>& runs)
{
    RandomTails tails(options.seed, session);
    std::vector<Command> commands;
    std::vector<std::string> lines{"@echo off"};
    for (uint64_t index = 0; index < options.commands; ++index) {
        // each pair of runs holds one of each program, in either order
        const bool tazu = index % 2 == 0 ? tails.below(2) == 0 : !commands.back().tazu;
        commands.push_back({tazu, tails.next()});
        const std::string name = dos_name(index);
        lines.push_back(std::string(tazu ? "TAZU " : "KOBU ") + commands.back().text + " > " + name + ".OUT");
        lines.push_back("call ERRLVL.BAT " + name + " " + name + ".EL");
    }

    const fs::path results = fs::path(files.results) / ("session-" + std::to_string(session));
    fs::remove_all(results);
    fs::create_directories(results);
    const bool completed = run_in_dosbox(files, lines, [&](const fs::path& drive) {
        for (size_t index = 0; index < commands.size(); ++index) {
            const std::string name = dos_name(index);
            if (fs::exists(drive / (name + ".OUT")))
                fs::copy_file(drive / (name + ".OUT"), results / (name + ".dosbox"));
            if (fs::exists(drive / (name + ".EL")))
                fs::copy_file(drive / (name + ".EL"), results / (name + ".errorlevel"));
        }
    });
    if (!completed) {
        std::printf("not ok - seed %llu, session %llu: DOSBox did not get through the session\n",
                    static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(session));
        return -1;
    }

    const fs::path state = results / "pcsim-state.json";
    fs::copy_file(files.machine, state);
    int differing = 0;
    for (size_t index = 0; index < commands.size(); ++index) {
        const Command& command = commands[index];
        const std::string tail = command.text.empty() ? "" : " " + command.text;
        const ProcessResult pcsim =
            run_process({files.pcsim, "--state", state.string(), "--json", "--tail", visible(tail),
                         command.tazu ? files.tazu_exe : files.kobu_com},
                        {}, PCSIM_LIMIT);
        std::ofstream(results / (dos_name(index) + ".pcsim.json"), std::ios::binary) << pcsim.output;
        if (!pcsim.errors.empty())
            std::ofstream(results / (dos_name(index) + ".pcsim.stderr"), std::ios::binary) << pcsim.errors;
        const DosboxCapture dosbox = read_dosbox_capture(results.string(), index);
        const PcsimOutcome simulated = read_pcsim_outcome(results.string(), index);
        ++runs[program_of(command)];

        std::string problem;
        if (!dosbox.present || !dosbox.errorlevel)
            problem = "DOSBox left no capture or no ERRORLEVEL of this run";
        else if (!simulated.failure.empty())
            problem = "pcsim: " + simulated.failure;
        else if (!simulated.fault.empty())
            problem = "pcsim stopped the run with a fault: " + simulated.fault;
        else if (dosbox.console != simulated.console || dosbox.errorlevel != simulated.exit_code)
            problem = side_by_side("DOSBox, " + exit_text(dosbox.errorlevel), dosbox.console,
                                   "pcsim, " + exit_text(simulated.exit_code), simulated.console);
        if (problem.empty())
            continue;
        if (size_t(differing++) >= MISMATCHES_SHOWN)
            continue;
        std::printf("not ok - seed %llu, session %llu, run %zu of %zu: %s \"%s\" (after the runs before it in the "
                    "session)\n%s\n",
                    static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(session),
                    index + 1, commands.size(), program_of(command).c_str(), visible(command.text).c_str(),
                    problem.c_str());
        std::printf("  run it again: %s --seed %llu --commands %llu --only %llu; the runs are in %s (%s.*)\n", self,
                    static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.commands),
                    static_cast<unsigned long long>(session), results.c_str(), dos_name(index).c_str());
    }
    std::printf("%s - seed %llu, session %llu: %zu runs, %d differ from pcsim\n", differing == 0 ? "ok" : "not ok",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(session),
                commands.size(), differing);
    return differing;
}

bool number(const char* text, uint64_t& into)
{
    char* end = nullptr;
    into = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        uint64_t value = 0;
        const bool has_value = i + 1 < argc && number(argv[i + 1], value);
        if (has_value && std::strcmp(argv[i], "--seed") == 0)
            options.seed = value;
        else if (has_value && std::strcmp(argv[i], "--sessions") == 0)
            options.sessions = value;
        else if (has_value && std::strcmp(argv[i], "--commands") == 0 && value >= 1 && value <= 999)
            options.commands = value;
        else if (has_value && std::strcmp(argv[i], "--only") == 0)
            options.only = value;
        else {
            std::fprintf(stderr,
                         "usage: dosbox_random [--seed N] [--sessions N] [--commands 1-999] [--only SESSION]\n");
            return 2;
        }
        ++i;
    }
    const SessionFiles files{TAZU_EXE_PATH, KOBU_COM_PATH, PROBE_COM_PATH, PCSIM_PATH, DOSBOX_MACHINE,
                             DOSBOX_RANDOM_RESULTS};
    std::vector<uint64_t> sessions;
    if (options.only)
        sessions.push_back(*options.only);
    for (uint64_t session = 0; !options.only && session < options.sessions; ++session)
        sessions.push_back(session);

    std::map<std::string, size_t> runs;
    int differing = 0;
    bool completed = true;
    for (const uint64_t session : sessions) {
        const int result = run_random_session(files, options, session, argv[0], runs);
        if (result < 0)
            completed = false;
        else
            differing += result;
    }
    std::printf("seed %llu: %zu runs of TAZU.EXE and %zu of KOBU.COM in %zu DOSBox sessions, %d differ from pcsim on "
                "%s\n",
                static_cast<unsigned long long>(options.seed), runs["TAZU.EXE"], runs["KOBU.COM"], sessions.size(),
                differing, files.machine.c_str());
    return completed && differing == 0 ? 0 : 1;
}
