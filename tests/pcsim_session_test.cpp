// pcsim --session: many commands on one machine must give what the same
// commands give as single runs, one after the other on one state file.
#include "simulated_pc/machine_file.h"
#include "tests/differential/random_case.h"
#include "tests/support/pcsim_in_process.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/dos_prompt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = PcsimResult;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One command: the program's path or host name, and the tail exactly as
// DOS passes it (empty, or starting with the blank or tab that ends the name).
struct Command {
    std::string program;
    std::string tail;
};

std::string session_text(const std::vector<Command>& commands)
{
    std::string text;
    for (const Command& command : commands)
        text += command.program + command.tail + "\n";
    return text;
}

// The tail as --tail takes it: every byte as \xHH.
std::string escaped(const std::string& tail)
{
    std::string text;
    char escape[5];
    for (const char c : tail) {
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
        text += escape;
    }
    return text;
}

// One command as a single run on `state`, with the options in front.
Result single_run(std::vector<std::string> options, const fs::path& state, const Command& command)
{
    options.insert(options.end(), {"--state", state.string(), "--tail", escaped(command.tail), command.program});
    return run_pcsim(options);
}

// The machine file, or the starting machine `machine` when it is missing.
void start_state(const fs::path& state, const std::string& machine)
{
    fs::remove(state);
    if (!machine.empty())
        fs::copy_file(machine, state);
}

// The demo's commands, and ones that print the usage, an illegal
// parameter, a tab in the tail, and blanks that DOS passes as they are.
const std::vector<Command>& demo_commands()
{
    static const std::vector<Command> commands = {
        {TAZU_EXE, ""}, {TAZU_EXE, " VT"}, {TAZU_EXE, ""},    {KOBU_COM, " U"},   {"host:tazu", " /?"},
        {"host:kobu", " X"}, {TAZU_EXE, "\tM"}, {TAZU_EXE, "  L "}, {TAZU_EXE, " 12 07"}, {"host:tazu", " M"},
    };
    return commands;
}

TEST(PcsimSession, TranscriptIsWhatTheSingleCommandsPrintOneByOne)
{
    const fs::path directory = scratch_directory("pcsim_session");
    const fs::path session = directory / "demo.txt";
    write_file(session, "; the demo, and more\n   ; a comment behind blanks\n\n" + session_text(demo_commands()));
    for (const std::string encoding : {"--raw", "--utf8"}) {
        const fs::path single_state = directory / "single.json";
        const fs::path session_state = directory / "session.json";
        start_state(single_state, MACHINES_DIR "/us.json");
        start_state(session_state, MACHINES_DIR "/us.json");

        std::string expected;
        for (const Command& command : demo_commands()) {
            const Result run = single_run({encoding}, single_state, command);
            ASSERT_NE(run.status, pcsim::EXIT_FAULT) << run.err;
            ASSERT_NE(run.status, pcsim::EXIT_USAGE) << run.err;
            // A DOS prompt around each run: the command typed, and the ERRORLEVEL after it.
            expected += "C:\\>" + command.program + command.tail + "\n" + run.out + "ERRORLEVEL " +
                        std::to_string(run.status) + "\n\n";
        }
        const Result whole = run_pcsim({encoding, "--state", session_state.string(), "--session", session.string()});
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(whole.err, "");
        EXPECT_EQ(whole.out, expected) << encoding;
        EXPECT_EQ(read_file(session_state), read_file(single_state)) << encoding;
    }
}

// The random differential's tails and machines, as sessions of a few
// commands that mix the DOS executables and the host builds: each
// command's JSON object, calls included, must equal the single run's.
TEST(PcsimSession, AgreesWithSingleRunsOnRandomCommands)
{
    constexpr uint64_t SEED = 19;
    constexpr uint64_t SESSIONS = 40;
    constexpr uint64_t COMMANDS = 6;
    const fs::path directory = scratch_directory("pcsim_session");
    size_t compared = 0;
    for (uint64_t session_index = 0; session_index < SESSIONS; ++session_index) {
        const fs::path machine = directory / "machine.json";
        const sim::Machine first = differential::random_case(SEED, session_index * COMMANDS).machine;
        sim::save_machine_file(machine.string(), first);
        const fs::path single_state = directory / "single.json";
        start_state(single_state, machine.string());

        std::vector<Command> commands;
        std::vector<std::string> expected;
        for (uint64_t i = 0; i < COMMANDS; ++i) {
            const fuzz::FuzzCase random = differential::random_case(SEED, session_index * COMMANDS + i);
            const std::string& tail = random.tail;
            // A line holds no line end (a NUL ends it too), its program's name ends
            // at a blank or tab, and <, > and | are redirections and pipes at a prompt.
            if (tail.find_first_of(std::string("\n<>|\0", 5)) != std::string::npos || (!tail.empty() && tail.back() == '\r') ||
                (!tail.empty() && tail[0] != ' ' && tail[0] != '\t'))
                continue;
            const bool tazu = random.program == host::Program::tazu;
            const std::string program = i % 2 ? (tazu ? "host:tazu" : "host:kobu") : (tazu ? TAZU_EXE : KOBU_COM);
            commands.push_back({program, tail});
            // COMMAND.COM ends the line at a NUL and cuts its tail to 126
            // characters; the machine's may drop the trailing blanks, which runs never change.
            Command passed = commands.back();
            passed.tail = passed.tail.substr(0, passed.tail.find('\0')).substr(0, pcsim::TYPED_TAIL_MAX);
            while (!first.trailing_blanks_in_tail && !passed.tail.empty() &&
                   (passed.tail.back() == ' ' || passed.tail.back() == '\t'))
                passed.tail.pop_back();
            const Result run = single_run({"--json", "--trace"}, single_state, passed);
            // pcsim's own failures say why on standard error; a program's
            // ERRORLEVEL 2 (TAZU L with two lines) is no failure.
            ASSERT_EQ(run.err, "") << "exit " << run.status;
            expected.push_back(run.out);
        }
        const fs::path session = directory / "session.txt";
        write_file(session, session_text(commands));
        const fs::path session_state = directory / "session.json";
        fs::copy_file(machine, session_state, fs::copy_options::overwrite_existing);
        const Result whole = run_pcsim({"--json", "--trace", "--state", session_state.string(), "--session", session.string()});
        EXPECT_EQ(whole.status, 0) << whole.err;
        std::istringstream objects(whole.out);
        std::string object;
        for (size_t i = 0; i < commands.size(); ++i) {
            ASSERT_TRUE(std::getline(objects, object)) << "session " << session_index << " ended before command " << i;
            EXPECT_EQ(object + "\n", expected[i]) << "session " << session_index << ", command " << i << ": "
                                                  << commands[i].program << " tail \"" << escaped(commands[i].tail)
                                                  << "\" on the machine of case " << session_index * COMMANDS;
            ++compared;
        }
        EXPECT_FALSE(std::getline(objects, object)) << "more objects than commands";
        EXPECT_EQ(read_file(session_state), read_file(single_state)) << "session " << session_index;
    }
    // The filter above must leave most commands in.
    EXPECT_GT(compared, SESSIONS * COMMANDS / 2);
}

// A program DOS would find by its name alone, as typed at the prompt.
TEST(PcsimSession, FindsAProgramTypedWithoutItsExtension)
{
    const fs::path directory = scratch_directory("pcsim_session");
    fs::copy_file(TAZU_EXE, directory / "TAZU.EXE");
    fs::copy_file(KOBU_COM, directory / "KOBU.COM");
    const fs::path session = directory / "names.txt";
    write_file(session, (directory / "TAZU").string() + " M\n" + (directory / "KOBU").string() + " M\n");
    const Result whole = run_pcsim({"--json", "--session", session.string()});
    EXPECT_EQ(whole.status, 0) << whole.err;
    const std::string expected =
        run_pcsim({"--json", TAZU_EXE, "M"}).out + run_pcsim({"--json", KOBU_COM, "M"}).out;
    EXPECT_EQ(whole.out, expected);
}

// A line typed at the prompt, and what COMMAND.COM makes of it on the
// machine: the program's file, the tail it gets, and where its console goes.
struct PromptLine {
    std::string machine;     // a named machine
    std::string line;
    std::string program;     // the file it runs, in the drive's folder
    std::string tail;        // what reaches the program
    std::string output;      // "" for the transcript, NUL, or the file's name in the folder
    bool append = false;
};

std::ostream& operator<<(std::ostream& out, const PromptLine& prompt)
{
    return out << prompt.machine << ": " << prompt.line;
}

class PromptLines : public testing::TestWithParam<PromptLine> {};

TEST_P(PromptLines, AreReadAsCommandComReadsThem)
{
    const PromptLine& prompt = GetParam();
    const fs::path drive = scratch_directory("pcsim_prompt");
    fs::copy_file(TAZU_EXE, drive / "TAZU.EXE");
    fs::copy_file(KOBU_COM, drive / "kobu.com");
    const fs::path session = drive / "session.txt";
    write_file(session, prompt.line + "\r\n");
    const std::string earlier = "earlier\r\n";

    const Result single =
        run_pcsim({"--raw", "--machine", prompt.machine, "--tail", escaped(prompt.tail), (drive / prompt.program).string()});
    ASSERT_NE(single.status, pcsim::EXIT_USAGE) << single.err;
    ASSERT_NE(single.status, pcsim::EXIT_FAULT) << single.err;
    ASSERT_NE(single.out, "");
    for (const bool json : {false, true}) {
        write_file(drive / "out.txt", earlier); // DOS finds OUT.TXT in any case
        std::vector<std::string> options = {"--machine", prompt.machine, "--drive", drive.string(), "--session",
                                            session.string()};
        options.insert(options.begin(), json ? "--json" : "--raw");
        const Result whole = run_pcsim(options);
        EXPECT_EQ(whole.status, 0) << whole.err;
        if (json) {
            // The object of the single run with that tail, whatever the console's way.
            EXPECT_EQ(whole.out, run_pcsim({"--json", "--machine", prompt.machine, "--tail", escaped(prompt.tail),
                                            (drive / prompt.program).string()})
                                     .out);
        } else {
            const std::string shown = prompt.output.empty() ? single.out : "";
            EXPECT_EQ(whole.out, "C:\\>" + prompt.line + "\n" + shown + "ERRORLEVEL " + std::to_string(single.status) +
                                     "\n\n");
        }
        if (!prompt.output.empty() && prompt.output != "NUL")
            EXPECT_EQ(read_file(drive / prompt.output), (prompt.append ? earlier : "") + single.out);
        else
            EXPECT_EQ(read_file(drive / "out.txt"), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PromptLines,
    testing::Values(
        // Redirections leave the tail, the blanks in front of them stay.
        PromptLine{"default", "TAZU 12 > NUL", "TAZU.EXE", " 12 ", "NUL"},
        PromptLine{"dosbox", "TAZU 12 > NUL", "TAZU.EXE", " 12", "NUL"},
        PromptLine{"dosbox-x-dosv", "TAZU 12>nul", "TAZU.EXE", " 12", "NUL"},
        // Trailing blanks reach the program where the machine's COMMAND.COM passes them.
        PromptLine{"default", "TAZU 99 ", "TAZU.EXE", " 99 ", ""},
        PromptLine{"dosbox", "TAZU 99 \t", "TAZU.EXE", " 99", ""},
        PromptLine{"dosbox-x-dosv", "TAZU 99  ", "TAZU.EXE", " 99", ""},
        // Names in any case, with or without extension, drive and path.
        PromptLine{"default", "Tazu M", "TAZU.EXE", " M", ""},
        PromptLine{"default", "KOBU.COM L", "kobu.com", " L", ""},
        PromptLine{"default", "C:\\TAZU.EXE M", "TAZU.EXE", " M", ""},
        PromptLine{"default", "c:tazu M<NUL", "TAZU.EXE", " M", ""},
        PromptLine{"default", "tazu M >CON", "TAZU.EXE", " M ", ""},
        // Into a file of the drive, found in any case; >> adds to it.
        PromptLine{"default", "TAZU>OUT.TXT M", "TAZU.EXE", " M", "out.txt"},
        PromptLine{"us", "kobu L >> c:\\Out.Txt", "kobu.com", " L ", "out.txt", true},
        PromptLine{"default", "TAZU L > NEW.TXT", "TAZU.EXE", " L ", "NEW.TXT"}),
    [](const testing::TestParamInfo<PromptLine>& info) { return std::to_string(info.index) + "_" + test_name(info.param.machine); });

// A fault or a command that cannot run ends the session at its line; the
// state keeps the machine as the last command that ended left it.
TEST(PcsimSession, EndsAtTheLineThatFaultsOrCannotRun)
{
    struct Ending {
        std::string line;
        int status;
        std::string message;
    };
    const std::vector<Ending> endings = {
        {std::string(FIXTURE_DIR) + "/runaway.com", pcsim::EXIT_FAULT, "line 4: fault: runaway"},
        {std::string(FIXTURE_DIR) + "/wild_write.com", pcsim::EXIT_FAULT, "line 4: fault: write of"},
        {TAZU_EXE " M | MORE", pcsim::EXIT_USAGE, "line 4: a pipe (|)"},
        {TAZU_EXE " M >", pcsim::EXIT_USAGE, "line 4: the redirection > names no file"},
        {TAZU_EXE " M > PRN", pcsim::EXIT_USAGE, "line 4: output to PRN: the simulated PC has no device PRN"},
    };
    const fs::path directory = scratch_directory("pcsim_session");
    const fs::path state = directory / "pc.json";
    const fs::path session = directory / "session.txt";
    const fs::path after_first = directory / "after-first.json";
    ASSERT_EQ(run_pcsim({"--save", after_first.string(), "host:tazu", "US"}).status, 0);
    for (const Ending& ending : endings) {
        write_file(session, "host:tazu US\n\n ; a comment\n" + ending.line + "\nhost:tazu JP\n");
        fs::remove(state);
        const Result whole = run_pcsim({"--state", state.string(), "--session", session.string()});
        EXPECT_EQ(whole.status, ending.status) << ending.line;
        EXPECT_TRUE(contains(whole.err, "pcsim: " + session.string() + " " + ending.message)) << whole.err;
        EXPECT_FALSE(contains(whole.out, "C:\\>host:tazu JP")) << whole.out;
        EXPECT_TRUE(contains(whole.out, "C:\\>host:tazu US\n")) << whole.out;
        EXPECT_EQ(read_file(state), read_file(after_first)) << ending.line;
        EXPECT_TRUE(contains(whole.err, "pcsim: " + state.string() +
                                            " holds the machine as the last command that ended left it\n"))
            << whole.err;
    }

    // Nothing ended: the state file is not written, and standard error says so.
    write_file(session, std::string(FIXTURE_DIR) + "/runaway.com\n");
    fs::remove(state);
    const Result none = run_pcsim({"--state", state.string(), "--session", session.string()});
    EXPECT_EQ(none.status, pcsim::EXIT_FAULT);
    EXPECT_TRUE(contains(none.err, "pcsim: " + state.string() + " is left as it was\n")) << none.err;
    EXPECT_FALSE(fs::exists(state));
}

} // namespace
