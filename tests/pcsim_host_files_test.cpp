// What pcsim may touch on the host: the files a session line names stay
// inside the drive folder and are reached through no link; the --state
// file is held for the whole run; a bad path is refused in one line.
#include "simulated_pc/machine_file.h"
#include "tests/support/pcsim_in_process.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = PcsimResult;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// pcsim as a shell runs it; `input`, when given, is its standard input.
Result pcsim_binary(const std::string& arguments, const std::string& prefix = "", const fs::path& input = {})
{
    static int runs = 0;
    const fs::path directory =
        fs::path(testing::TempDir()) / ("pcsim_host_files_" + std::to_string(getpid()) + "_" + std::to_string(++runs));
    fs::create_directories(directory);
    const std::string command = prefix + std::string(PCSIM_BINARY) + " " + arguments +
                                (input.empty() ? "" : " <'" + input.string() + "'") + " >" +
                                (directory / "out").string() + " 2>" + (directory / "err").string();
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(directory / "out");
    result.err = read_file(directory / "err");
    fs::remove_all(directory);
    return result;
}

// Everything under `folder`, links as their targets and files as their bytes.
std::map<std::string, std::string> listing(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    std::vector<fs::path> folders = {folder};
    while (!folders.empty()) {
        const fs::path at = folders.back();
        folders.pop_back();
        for (const fs::directory_entry& entry : fs::directory_iterator(at)) {
            const std::string name = entry.path().lexically_relative(folder).string();
            const fs::file_status status = fs::symlink_status(entry.path());
            if (fs::is_symlink(status)) {
                found[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_directory(status)) {
                found[name] = "(folder)";
                folders.push_back(entry.path());
            } else {
                found[name] = read_file(entry.path());
            }
        }
    }
    return found;
}

// A drive folder with links in it that lead out of it, beside a folder
// that stands for the rest of the host.
struct LinkedDrive {
    fs::path top;     // holds both
    fs::path drive;
    fs::path outside;
};

LinkedDrive linked_drive(const std::string& name)
{
    LinkedDrive made;
    made.top = scratch_directory(name);
    made.drive = made.top / "drive";
    made.outside = made.top / "outside";
    fs::create_directories(made.drive / "SUB");
    fs::create_directories(made.outside);
    write_file(made.outside / "target.txt", "outside\n");
    write_file(made.drive / "OUT.TXT", "earlier\r\n");
    write_file(made.drive / "SUB" / "IN.TXT", "input\r\n");
    fs::create_symlink("../outside/target.txt", made.drive / "LINK.TXT");
    fs::create_symlink("../outside", made.drive / "OUTDIR");
    fs::create_symlink("../outside/new.txt", made.drive / "DANGLING.TXT");
    fs::create_symlink(made.outside, made.drive / "ABSDIR");
    fs::create_symlink("LOOP", made.drive / "LOOP");
    fs::create_symlink("/dev/full", made.drive / "FULL");
    return made;
}

struct NamedFile {
    std::string line;    // behind "host:tazu M"
    int status;          // pcsim's exit status
    std::string message; // a part of standard error ("" for none)
    std::string made;    // a file the line makes in the drive folder, "" for none
};

// The line as the test's name. ctest's list of the tests takes a "\" at
// the end of a name as escaping what follows, which would join this test
// to the next and leave that one unrun.
std::ostream& operator<<(std::ostream& out, const NamedFile& named)
{
    return out << named.line << (named.line.ends_with('\\') ? " (a folder)" : "");
}

class NamedFiles : public testing::TestWithParam<NamedFile> {};

// Each line on a fresh drive: the file it makes is there, and outside the
// drive folder nothing is made, changed or replaced.
TEST_P(NamedFiles, StayInsideTheDriveFolder)
{
    const NamedFile& named = GetParam();
    const LinkedDrive fixture = linked_drive("pcsim_named");
    const auto top_before = listing(fixture.top);
    const fs::path session = fixture.top / "session.txt";
    write_file(session, "host:tazu M " + named.line + "\n");
    const Result run = run_pcsim({"--raw", "--drive", fixture.drive.string(), "--session", session.string()});
    EXPECT_EQ(run.status, named.status) << run.err;
    if (named.message.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_TRUE(contains(run.err, named.message)) << run.err;
    // One whole line, without a control character.
    if (run.status == pcsim::EXIT_USAGE) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end() - 1,
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            << run.err;
    }
    auto expected = top_before;
    expected.erase("session.txt");
    if (!named.made.empty()) {
        EXPECT_EQ(run.status, 0);
        expected["drive/" + named.made] = run_pcsim({"--raw", "host:tazu", "M"}).out;
    }
    auto after = listing(fixture.top);
    after.erase("session.txt");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedFiles,
    testing::Values(
        // / separates as \ does, and .. at the root stays at the root.
        NamedFile{"> ../x", 0, "", "X"}, NamedFile{"> ..\\../x", 0, "", "X"}, NamedFile{"> C:../x", 0, "", "X"},
        NamedFile{"> C:\\../x", 0, "", "X"}, NamedFile{"> /X.TXT", 0, "", "X.TXT"},
        NamedFile{"> SUB/../SUB/./NEW.TXT", 0, "", "SUB/NEW.TXT"},
        NamedFile{"> ../outside/target.txt", 0, "output to ../outside/target.txt: Path not found (no folder OUTSIDE", ""},
        NamedFile{"> /tmp/X.TXT", 0, "output to /tmp/X.TXT: Path not found (no folder TMP", ""},
        NamedFile{"> A:X", 0, "output to A:X: there is no drive A:", ""},
        // No link is followed, nor replaced, wherever it is met.
        NamedFile{">> LINK.TXT", 2, "output to LINK.TXT: is a symbolic link", ""},
        NamedFile{"> LINK.TXT", 2, "output to LINK.TXT: is a symbolic link", ""},
        NamedFile{">> DANGLING.TXT", 2, "output to DANGLING.TXT: is a symbolic link", ""},
        NamedFile{"> OUTDIR\\NEW.TXT", 2, "output to OUTDIR\\NEW.TXT: OUTDIR is a symbolic link", ""},
        NamedFile{"> absdir/sub/NEW.TXT", 2, "output to absdir/sub/NEW.TXT: absdir is a symbolic link", ""},
        NamedFile{"> LOOP", 2, "output to LOOP: is a symbolic link", ""},
        NamedFile{"> LOOP\\X", 2, "output to LOOP\\X: LOOP is a symbolic link", ""},
        NamedFile{">> FULL", 2, "output to FULL: is a symbolic link", ""},
        NamedFile{"< LINK.TXT", 2, "input from LINK.TXT: is a symbolic link", ""},
        NamedFile{"< OUTDIR/target.txt", 2, "input from OUTDIR/target.txt: OUTDIR is a symbolic link", ""},
        NamedFile{"< SUB\\IN.TXT", 0, "", ""},
        NamedFile{"< ../outside/target.txt", 0, "input from ../outside/target.txt: Path not found", ""},
        // Names DOS makes: 8.3 in capitals; where it makes none, or finds no folder
        // or drive, the output stays on the console and the program runs (status 0).
        NamedFile{"> LongFileName.Text", 0, "", "LONGFILE.TEX"}, NamedFile{"> sub\\longfoldername\\x", 0, "Path not found (no folder LONGFOLD", ""},
        NamedFile{"> X11.TXT.", 0, "output to X11.TXT.: a second dot", ""},
        NamedFile{"> \"A B\"", 0, "output to \"A: the character \" is in no DOS file name", ""},
        NamedFile{"> .TXT", 0, "output to .TXT: no name in front of the dot", ""},
        NamedFile{"> A*.TXT", 0, "the character * is in no DOS file name", ""},
        NamedFile{"> \x1B]0;title\x07", 0, "output to \\x1B]0;title\\x07: the character \\x1B is in no DOS file name", ""},
        NamedFile{"> \x82\xA0.TXT", 2, "the byte \\x82 is refused", ""},
        NamedFile{"> SUB\\", 0, "output to SUB\\: names a folder, not a file", ""},
        NamedFile{"> A*B\\X.TXT", 0, "output to A*B\\X.TXT: Path not found (A*B: the character * is in no DOS file name)", ""},
        NamedFile{"> SUB\\IN.TXT\\X", 0, "output to SUB\\IN.TXT\\X: Path not found (SUB\\IN.TXT is a file, not a folder)", ""},
        NamedFile{"> C:", 0, "output to C:: names a folder, not a file", ""},
        NamedFile{"> A\x7F.TXT", 0, "output to A\\x7F.TXT: the character \\x7F is in no DOS file name", ""},
        NamedFile{"> \x80.TXT", 2, "the byte \\x80 is refused", ""},
        // Devices, in any folder, with a colon or an extension, are no files.
        NamedFile{"> CLOCK$", 2, "output to CLOCK$: the simulated PC has no device CLOCK$", ""},
        NamedFile{"> sub\\clock$.txt", 2, "no device CLOCK$", ""}, NamedFile{"> COM1:", 2, "no device COM1", ""},
        NamedFile{"> LPT3.LOG", 2, "no device LPT3", ""}, NamedFile{"> aux", 2, "no device AUX", ""},
        NamedFile{"> NUL.TXT", 0, "", ""}, NamedFile{"> nul:", 0, "", ""},
        // A NUL ends the line, as COMMAND.COM reads it.
        NamedFile{std::string("> NEW.TXT\0junk", 14), 0, "", "NEW.TXT"},
        NamedFile{std::string("\0> NEW.TXT", 10), 0, "", ""}),
    [](const testing::TestParamInfo<NamedFile>& info) { return std::to_string(info.index); });

// A program's DOS name is looked for on the drive as a redirection is: no link followed.
TEST(PcsimHostFiles, ProgramsAreFoundThroughNoLink)
{
    const LinkedDrive fixture = linked_drive("pcsim_program_link");
    fs::copy_file(TAZU_EXE, fixture.outside / "TAZU.EXE");
    fs::create_symlink("../outside/TAZU.EXE", fixture.drive / "TAZU.EXE");
    const fs::path session = fixture.top / "session.txt";
    for (const std::string line : {"TAZU M", "OUTDIR\\TAZU M"}) {
        write_file(session, line + "\n");
        const Result run = run_pcsim({"--drive", fixture.drive.string(), "--session", session.string()});
        EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << line;
        EXPECT_TRUE(contains(run.err, "is a symbolic link")) << run.err;
    }
}

// Two runs on one --state, overlapping: the session holds the state from
// its load to its save, and the short run waits for it, so neither's
// change is lost. The session is kept running by its standard output,
// which no one reads until the short run has been started.
TEST(PcsimHostFiles, RunsSharingAStateTakeTurns)
{
    const fs::path directory = scratch_directory("pcsim_state_turns");
    const fs::path state = directory / "pc.json";
    const fs::path session = directory / "session.txt";
    std::string lines = "host:tazu VT\n";
    for (int i = 0; i < 2000; ++i)
        lines += "host:tazu\n"; // far more transcript than a pipe holds
    write_file(session, lines);
    FILE* transcript = ::popen((std::string(PCSIM_BINARY) + " --state " + state.string() + " --session " +
                                session.string()).c_str(), "r");
    ASSERT_NE(transcript, nullptr);
    char first[256];
    ASSERT_NE(std::fgets(first, sizeof first, transcript), nullptr); // the session has loaded its state
    // The lock file, held now, is one every run of the user may open.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat lock {};
    EXPECT_EQ(::stat((directory / ".pc.json.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0666 & ~mask);
    int short_status = -1;
    std::thread short_run([&] {
        short_status = std::system((std::string(PCSIM_BINARY) + " --state " + state.string() +
                                    " host:tazu US >/dev/null").c_str());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char rest[4096];
    while (std::fgets(rest, sizeof rest, transcript)) {
    }
    EXPECT_EQ(::pclose(transcript), 0);
    short_run.join();
    EXPECT_EQ(short_status, 0);
    // The session's VT, then the short run's US on what the session left.
    const fs::path one_by_one = directory / "one_by_one.json";
    ASSERT_EQ(run_pcsim({"--state", one_by_one.string(), "host:tazu", "VT"}).status, 0);
    ASSERT_EQ(run_pcsim({"--state", one_by_one.string(), "host:tazu", "US"}).status, 0);
    EXPECT_EQ(read_file(state), read_file(one_by_one));
    // The lock file goes with the run that made it.
    EXPECT_FALSE(fs::exists(directory / ".pc.json.lock"));
}

// A --state that is a link: the file it names is replaced (made, for a
// dangling one), and the link stays.
TEST(PcsimHostFiles, AStateLinkIsFollowed)
{
    const fs::path directory = scratch_directory("pcsim_state_link");
    fs::create_directories(directory / "real");
    fs::create_symlink("real/pc.json", directory / "pc.json");
    fs::create_symlink("pc.json", directory / "again.json");
    fs::create_symlink(directory / "real" / "pc.json", directory / "absolute.json");
    const fs::path plain = directory / "plain.json";
    ASSERT_EQ(run_pcsim({"--state", plain.string(), "host:tazu", "US"}).status, 0);
    const std::string after_us = read_file(plain);
    ASSERT_EQ(run_pcsim({"--state", plain.string(), "host:tazu", "VT"}).status, 0);
    const std::string after_vt = read_file(plain);
    ASSERT_NE(after_us, after_vt);
    for (const std::string name : {"pc.json", "again.json", "absolute.json"}) {
        fs::remove(directory / "real" / "pc.json");
        const Result run = run_pcsim({"--state", (directory / name).string(), "host:tazu", "US"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(directory / name));
        EXPECT_EQ(read_file(directory / "real" / "pc.json"), after_us);
        const Result again = run_pcsim({"--state", (directory / name).string(), "host:tazu", "VT"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(fs::is_symlink(directory / name));
        EXPECT_EQ(read_file(directory / "real" / "pc.json"), after_vt); // the second run went on from the first
    }
}

// A chain of links is followed as far as the kernel follows one, 40
// links; one more is a loop.
TEST(PcsimHostFiles, AStateLinkChainIsFollowedAsFarAsTheKernelDoes)
{
    const fs::path directory = scratch_directory("pcsim_state_chain");
    for (int link = 1; link <= 41; ++link)
        fs::create_symlink("link" + std::to_string(link + 1), directory / ("link" + std::to_string(link)));
    fs::create_symlink("pc.json", directory / "link42");
    const Result forty = run_pcsim({"--state", (directory / "link3").string(), "host:tazu", "US"});
    EXPECT_EQ(forty.status, 0) << forty.err;
    EXPECT_TRUE(fs::exists(directory / "pc.json"));
    const Result more = run_pcsim({"--state", (directory / "link2").string(), "host:tazu", "US"});
    EXPECT_EQ(more.status, pcsim::EXIT_USAGE);
    EXPECT_TRUE(contains(more.err, "Too many levels of symbolic links")) << more.err;
}

// A --state named from the current folder, with no folder or with a
// folder of one letter: the file and the lock are there, and so are the
// temporaries a killed run left, which go.
TEST(PcsimHostFiles, AStateNamedFromTheCurrentFolder)
{
    const fs::path top = scratch_directory("pcsim_state_here");
    fs::create_directories(top / "d");
    write_file(top / "d" / ".pc.json.AbC123", "{");
    for (const std::string state : {"pc.json", "d/pc.json"}) {
        const Result run = pcsim_binary("--state " + state + " host:tazu US", "cd '" + top.string() + "' && ");
        EXPECT_EQ(run.status, 0) << state << ": " << run.err;
        EXPECT_TRUE(fs::exists(top / state)) << state;
    }
    EXPECT_FALSE(fs::exists(top / "d" / ".pc.json.AbC123"));
}

// The temporary files a killed run left beside the state, and only those, go.
TEST(PcsimHostFiles, StaleTemporariesOfTheStateAreRemoved)
{
    const fs::path directory = scratch_directory("pcsim_stale");
    const std::vector<std::string> stale = {".pc.json.AbC123", ".pc.json.zzzzzz", ".pc.json.AZaz09"};
    const std::vector<std::string> kept = {".pc.json.AbC12", ".pc.json.AbC1234", ".pc.json.Ab-123", ".pc.jsonx.AbC123",
                                           ".other.json.AbC123", "pc.json.AbC123"};
    for (const std::string& name : stale)
        write_file(directory / name, "{");
    for (const std::string& name : kept)
        write_file(directory / name, "{");
    fs::create_directory(directory / ".pc.json.folder");
    const Result run = run_pcsim({"--state", (directory / "pc.json").string(), "host:tazu", "US"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(directory / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(directory / name)) << name;
    EXPECT_TRUE(fs::exists(directory / ".pc.json.folder"));
}

// Paths the host refuses: a refusal in one line, exit 2, never a crash.
TEST(PcsimHostFiles, BadPathsAreRefusedInOneLine)
{
    const fs::path directory = scratch_directory("pcsim_bad_paths");
    fs::create_symlink("loop", directory / "loop");
    const std::string long_name = directory.string() + "/" + std::string(5000, 'x');
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"--drive", long_name, "host:tazu"}, "File name too long"},
        {{"--state", long_name, "host:tazu"}, "File name too long"},
        {{"--save", long_name, "host:tazu"}, "File name too long"},
        {{"--machine", long_name, "host:tazu"}, "File name too long"},
        {{"--drive", (directory / "loop").string(), "host:tazu"}, "Too many levels of symbolic links"},
        {{"--state", (directory / "loop").string(), "host:tazu"}, "Too many levels of symbolic links"},
        {{"--drive", long_name, "--session", long_name}, "File name too long"},
        {{"--session", long_name}, "File name too long"},
        {{"--drive", directory.string(), "--session", (directory / "loop").string()}, "Too many levels"},
        {{long_name + "/TAZU.EXE"}, "Bad command or file name"},
    };
    for (const Case& bad : cases) {
        const Result run = run_pcsim(bad.arguments);
        EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << bad.arguments[0] << " " << run.err.substr(0, 200);
        EXPECT_TRUE(contains(run.err, bad.reason)) << run.err.substr(0, 200);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 200);
    }
}

// What stands in the drive folder under a redirection's name but is no
// file is refused by what it is; a file not found is named with the
// folder it was looked for in; and a file pcsim makes, by > or by >>,
// has the permissions a file the user makes has.
TEST(PcsimHostFiles, RedirectionsTellWhatTheyFound)
{
    const fs::path top = scratch_directory("pcsim_what_is_found");
    const fs::path drive = top / "drive";
    fs::create_directories(drive / "SUB");
    ASSERT_EQ(::mkfifo((drive / "PIPE").c_str(), 0644), 0);
    const struct {
        std::string line;
        int status;
        std::string message;
    } lines[] = {
        {"< PIPE", pcsim::EXIT_USAGE, "input from PIPE: is a named pipe, not a file"},
        {">> PIPE", pcsim::EXIT_USAGE, "output to PIPE: is a named pipe, not a file"},
        {"< SUB", pcsim::EXIT_USAGE, "input from SUB: is a directory, not a file"},
        {"< SUB\\NOFILE.TXT", 0, "input from SUB\\NOFILE.TXT: File not found (in " + drive.string() + "/SUB); DOS "},
        {"< NOFILE.TXT", 0, "input from NOFILE.TXT: File not found (in " + drive.string() + "); DOS "},
        {"> z:X.TXT", 0, "output to z:X.TXT: there is no drive Z:; the simulated PC has drive C: only"},
        {"> Z:X.TXT", 0, "output to Z:X.TXT: there is no drive Z:; the simulated PC has drive C: only"},
    };
    const fs::path session = top / "session.txt";
    for (const auto& [line, status, message] : lines) {
        write_file(session, "host:tazu M " + line + "\n");
        const Result run = run_pcsim({"--raw", "--drive", drive.string(), "--session", session.string()});
        EXPECT_EQ(run.status, status) << line << ": " << run.err;
        EXPECT_TRUE(contains(run.err, message)) << line << ": " << run.err;
    }
    // DOSBox-X runs such a line and opens no output file behind the input it could not open.
    write_file(session, "host:tazu M < NOFILE.TXT > OUT.TXT\n");
    const Result dosbox_x =
        run_pcsim({"--raw", "--machine", "dosbox-x-dosv", "--drive", drive.string(), "--session", session.string()});
    EXPECT_TRUE(contains(dosbox_x.err, "output to OUT.TXT: not opened, as the input could not be; DOS leaves the stream"))
        << dosbox_x.err;

    const mode_t mask = ::umask(0);
    ::umask(mask);
    write_file(session, "host:tazu M >> APPENDED.TXT\nhost:tazu M > WRITTEN.TXT\n");
    const Result run = run_pcsim({"--raw", "--drive", drive.string(), "--session", session.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"APPENDED.TXT", "WRITTEN.TXT"}) {
        struct stat status {};
        ASSERT_EQ(::stat((drive / name).c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << name;
    }
}

// Root enters every folder and reads every file, so as root (in CI) the
// tests of what the user may not touch run pcsim as the user nobody, by
// setpriv: the command's prefix, or why it cannot be had.
struct OtherUser {
    std::string prefix;
    std::string missing;
};

OtherUser as_user_without_rights()
{
    if (::geteuid() != 0)
        return {};
    if (std::system("setpriv --version >/dev/null 2>&1") != 0)
        return {"", "running as root, and setpriv is missing to run pcsim as another user"};
    const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (pcsim_binary("--version", prefix).status != 0)
        return {"", std::string("the user nobody cannot run ") + PCSIM_BINARY + " (a folder on its way is closed to others)"};
    return {prefix, ""};
}

// A session file on a drive folder, run as `user`.
Result session_as(const OtherUser& user, const fs::path& drive, const fs::path& session)
{
    return pcsim_binary("--raw --drive '" + drive.string() + "' --session '" + session.string() + "'", user.prefix);
}

// Two host files that DOS would see as one name: the first in sorted
// order is the one written, and the other is left.
TEST(PcsimHostFiles, OfTwoSpellingsTheFirstInOrderIsTheFile)
{
    const fs::path drive = scratch_directory("pcsim_spellings");
    write_file(drive / "out.TXT", "lower");
    write_file(drive / "OUT.txt", "upper");
    write_file(drive / "session.txt", "host:tazu M >> OUT.TXT\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(drive / "OUT.txt"), "upper" + run_pcsim({"--raw", "host:tazu", "M"}).out);
    EXPECT_EQ(read_file(drive / "out.TXT"), "lower");
}

// Standard output onto a full disk: the run says so and exits with 3.
TEST(PcsimHostFiles, AFullStandardOutputIsSaid)
{
    const fs::path top = scratch_directory("pcsim_full_stdout");
    const std::string command = std::string(PCSIM_BINARY) + " host:tazu >/dev/full 2>'" + (top / "err").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, pcsim::EXIT_NOT_SAVED);
    EXPECT_EQ(read_file(top / "err"), "pcsim: writing standard output: No space left on device\n");
}

// Started with its standard input closed, as from cron or a service,
// pcsim is given descriptor 0 for the first folder or file it opens:
// that is a descriptor like any other.
TEST(PcsimHostFiles, RunsWithStandardInputClosed)
{
    const fs::path top = scratch_directory("pcsim_no_stdin");
    const fs::path drive = top / "drive";
    fs::create_directories(drive);
    write_file(drive / "IN.TXT", "input\r\n");
    write_file(top / "session.txt", "host:tazu M >> NEW.TXT\nhost:tazu M < IN.TXT >> NEW.TXT\n");
    for (const std::string& state : {std::string(), " --state '" + (top / "pc.json").string() + "'"}) {
        fs::remove(drive / "NEW.TXT");
        const std::string command = std::string(PCSIM_BINARY) + " --raw --drive '" + drive.string() + "'" + state +
                                    " --session '" + (top / "session.txt").string() + "' 0<&- >/dev/null 2>'" +
                                    (top / "err").string() + "'";
        const int status = std::system(("sh -c \"" + command + "\"").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << state << ": " << read_file(top / "err");
        const std::string once = run_pcsim({"--raw", "host:tazu", "M"}).out;
        EXPECT_EQ(read_file(drive / "NEW.TXT"), once + once) << state;
    }
    // The machine file, read first, is given descriptor 0 itself.
    const std::string command = std::string(PCSIM_BINARY) + " --machine '" MACHINES_DIR "/us.json' host:tazu 0<&- >/dev/null 2>'" +
                                (top / "err").string() + "'";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << read_file(top / "err");
}

// A file in the drive folder that the user may not read or write: the
// redirection is refused with the system's reason, and the file is left.
TEST(PcsimHostFiles, FilesTheUserMayNotTouchAreRefused)
{
    const OtherUser user = as_user_without_rights();
    if (!user.missing.empty())
        GTEST_SKIP() << user.missing;
    const fs::path top = scratch_directory("pcsim_no_rights");
    const fs::path drive = top / "drive";
    fs::create_directories(drive);
    write_file(drive / "SECRET.TXT", "secret\r\n");
    fs::permissions(drive / "SECRET.TXT", fs::perms::none);
    for (const std::string line : {"< SECRET.TXT", ">> SECRET.TXT"}) {
        write_file(top / "session.txt", "host:tazu M " + line + "\n");
        const Result run = session_as(user, drive, top / "session.txt");
        EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << line << ": " << run.err;
        EXPECT_TRUE(contains(run.err, "SECRET.TXT: Permission denied")) << line << ": " << run.err;
    }
    fs::permissions(drive / "SECRET.TXT", fs::perms::owner_read);
    EXPECT_EQ(read_file(drive / "SECRET.TXT"), "secret\r\n");
}

// A drive folder the user may read but not write: a new file is refused
// for its folder, before the program runs.
TEST(PcsimHostFiles, AFolderTheUserMayNotWriteIsRefused)
{
    const OtherUser user = as_user_without_rights();
    if (!user.missing.empty())
        GTEST_SKIP() << user.missing;
    const fs::path top = scratch_directory("pcsim_no_write");
    const fs::path drive = top / "drive";
    fs::create_directories(drive);
    write_file(top / "session.txt", "host:tazu M > NEW.TXT\n");
    fs::permissions(drive, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    const Result run = session_as(user, drive, top / "session.txt");
    fs::permissions(drive, fs::perms::owner_all);
    EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << run.err;
    EXPECT_TRUE(contains(run.err, "line 1: output to NEW.TXT: its folder: Permission denied")) << run.err;
    EXPECT_EQ(run.out, "C:\\>host:tazu M > NEW.TXT\n"); // the line, and no report
    EXPECT_TRUE(fs::is_empty(drive));
}

// A folder of the drive the user may list but not search: the file in it
// cannot even be looked at, and the run says so for the file.
TEST(PcsimHostFiles, AFolderTheUserMayNotSearchIsRefused)
{
    const OtherUser user = as_user_without_rights();
    if (!user.missing.empty())
        GTEST_SKIP() << user.missing;
    const fs::path top = scratch_directory("pcsim_no_search");
    const fs::path drive = top / "drive";
    fs::create_directories(drive / "SUB");
    write_file(top / "session.txt", "host:tazu M > SUB\\X.TXT\n");
    fs::permissions(drive / "SUB", fs::perms::owner_read | fs::perms::others_read);
    const Result run = session_as(user, drive, top / "session.txt");
    fs::permissions(drive / "SUB", fs::perms::owner_all);
    EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << run.err;
    EXPECT_EQ(run.err, "pcsim: " + (top / "session.txt").string() + " line 1: output to SUB\\X.TXT: Permission denied\n");
    EXPECT_TRUE(fs::is_empty(drive / "SUB"));
}

// pcsim as installed, its machines beside its folder, lists a machine
// file it cannot use with the reason, and the others as they are.
TEST(PcsimHostFiles, AMachineThatCannotBeUsedIsListedWithTheReason)
{
    const fs::path top = scratch_directory("pcsim_installed");
    fs::create_directories(top / "bin");
    fs::copy_file(PCSIM_BINARY, top / "bin" / "pcsim");
    const fs::path machines = (top / "bin" / PCSIM_MACHINES_FROM_BINDIR).lexically_normal();
    fs::create_directories(machines);
    fs::copy_file(MACHINES_DIR "/us.json", machines / "us.json");
    write_file(machines / "broken.json", "{");
    fs::copy_file(MACHINES_DIR "/us.json", machines / "a-name-of-14-c.json");
    const std::string command = (top / "bin" / "pcsim").string() + " --list-machines >'" + (top / "out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string listed = read_file(top / "out");
    EXPECT_TRUE(contains(listed, "broken        (cannot be used: ")) << listed;
    EXPECT_TRUE(contains(listed, "\n              " + (machines / "broken.json").string() + "\n")) << listed;
    const std::string us = sim::machine_file_description(MACHINES_DIR "/us.json");
    EXPECT_TRUE(contains(listed, "us            " + us + "\n")) << listed;
    // A name as wide as the column has one blank behind it.
    EXPECT_TRUE(contains(listed, "a-name-of-14-c " + us + "\n")) << listed;
}

// An output file DOS cannot make: each machine's shell does its own
// thing, and pcsim says which on standard error.
TEST(PcsimHostFiles, AnOutputThatCannotBeMadeIsNotedAsTheMachineTakesIt)
{
    const fs::path drive = scratch_directory("pcsim_failed_output");
    write_file(drive / "session.txt", "host:tazu M > NOSUB\\X.TXT\n");
    const std::string problem = "pcsim: " + (drive / "session.txt").string() + " line 1: output to NOSUB\\X.TXT: Path not found (no folder NOSUB in " +
                                drive.string() + "); ";
    for (const auto& [machine, what] : std::vector<std::pair<std::string, std::string>>{
             {"default", "DOS runs nothing of the line"},
             {"dosbox", "DOS leaves the stream on the console and runs the command"},
             {"dosbox-x-dosv", "DOS runs the command, and its output is lost"}}) {
        const PcsimResult run = run_pcsim({"--raw", "--machine", machine, "--drive", drive.string(), "--session",
                                           (drive / "session.txt").string()});
        EXPECT_EQ(run.status, 0) << machine << ": " << run.err;
        EXPECT_EQ(run.err, problem + what + "\n") << machine;
    }
}

// A folder the user may not enter.
TEST(PcsimHostFiles, FoldersTheUserMayNotEnterAreRefused)
{
    const OtherUser user = as_user_without_rights();
    if (!user.missing.empty())
        GTEST_SKIP() << user.missing;
    const std::string& as_user = user.prefix;
    const fs::path directory = scratch_directory("pcsim_no_entry");
    fs::create_directories(directory / "closed" / "drive");
    fs::permissions(directory / "closed", fs::perms::none);
    for (const std::string option : {"--drive", "--state", "--save", "--machine", "--session"}) {
        const std::string path = (directory / "closed" / "drive" / (option == "--drive" ? "" : "pc.json")).string();
        const Result run = pcsim_binary(option + " '" + path + "'" + (option == "--session" ? "" : " host:tazu"),
                                        as_user);
        EXPECT_EQ(run.status, pcsim::EXIT_USAGE) << option << ": " << run.err;
        EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    fs::permissions(directory / "closed", fs::perms::owner_all);
}

// A name that a file gives pcsim (a machine file's key, a session's
// redirection) reaches the terminal with its control characters escaped.
TEST(PcsimHostFiles, MessagesEscapeControlCharacters)
{
    const fs::path directory = scratch_directory("pcsim_escaped");
    write_file(directory / "pc.json", "{\"\\u001B]0;owned\\u0007\": 1}"); // JSON's escapes, read as the bytes
    write_file(directory / "session.txt", "host:tazu > A\x1B[2J\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--machine", (directory / "pc.json").string(), "host:tazu"},
        {"--drive", directory.string(), "--session", (directory / "session.txt").string()},
        {"--drive", directory.string() + "/\x1B[1m", "host:tazu"},
    };
    for (const auto& arguments : runs) {
        // Refused or not (a redirection DOS cannot open may leave the console), the message is escaped.
        const Result run = run_pcsim(arguments);
        EXPECT_FALSE(contains(run.err, "\x1B")) << run.err;
        EXPECT_TRUE(contains(run.err, "\\x1B")) << run.err;
    }
}

// Standard input keeps to a session file's limit.
TEST(PcsimHostFiles, StandardInputKeepsToTheSessionLimit)
{
    const fs::path directory = scratch_directory("pcsim_stdin_limit");
    const fs::path input = directory / "input.txt";
    write_file(input, "host:tazu M " + std::string((1 << 20) - 11, 'x'));
    const Result refused = pcsim_binary("--session -", "", input);
    EXPECT_EQ(refused.status, pcsim::EXIT_USAGE) << refused.err.substr(0, 200);
    EXPECT_EQ(refused.err, "pcsim: --session standard input: larger than 1048576 bytes\n");
    EXPECT_EQ(refused.out, "");
    write_file(input, "host:tazu M\n");
    EXPECT_EQ(pcsim_binary("--session -", "", input).status, 0);
    // Exactly the limit is taken: a line and blank lines up to 1 MB.
    write_file(input, "host:tazu M\n" + std::string((1 << 20) - 12, '\n'));
    const Result full = pcsim_binary("--session -", "", input);
    EXPECT_EQ(full.status, 0) << full.err.substr(0, 200);
    // Standard input that cannot be read, a folder, is said so.
    const Result folder = pcsim_binary("--session -", "", directory);
    EXPECT_EQ(folder.status, pcsim::EXIT_USAGE);
    EXPECT_EQ(folder.err, "pcsim: --session standard input: cannot be read\n");
}

// >> onto a disk that takes only part of the output: nothing is added, and
// the run says so. A file-size limit of 1024 bytes stands in for a full
// disk (SIGXFSZ ignored, so that the write fails with EFBIG): 24 of the
// 156 bytes would fit.
TEST(PcsimHostFiles, AnAppendThatFailsAddsNothing)
{
    const fs::path directory = scratch_directory("pcsim_full_disk");
    const std::string earlier(1000, 'e');
    write_file(directory / "OUT.TXT", earlier);
    write_file(directory / "session.txt", "host:tazu >> OUT.TXT\n");
    const Result run = pcsim_binary("--drive '" + directory.string() + "' --session '" +
                                        (directory / "session.txt").string() + "'",
                                    "trap '' XFSZ; prlimit --fsize=1024 ");
    EXPECT_EQ(run.status, pcsim::EXIT_NOT_SAVED) << run.err;
    EXPECT_TRUE(contains(run.err, "line 1: output to OUT.TXT: writing: File too large; nothing was added")) << run.err;
    EXPECT_EQ(read_file(directory / "OUT.TXT"), earlier);
}

// ECHO's line onto that disk: the run stops there and says so (the
// line opened the file first, so ECHO appends to it). The
// batch file keeps its screen small: 105 bytes take the message, not
// the 112 of the line.
TEST(PcsimHostFiles, AnEchoThatCannotBeWrittenStopsTheRun)
{
    const fs::path directory = scratch_directory("pcsim_full_disk_echo");
    write_file(directory / "E.BAT", "@ECHO OFF\r\nECHO " + std::string(110, 'x') + "> OUT.TXT\r\nECHO not reached\r\n");
    const Result run = pcsim_binary("--raw --drive '" + directory.string() + "' E.BAT", "trap '' XFSZ; prlimit --fsize=105 ");
    EXPECT_EQ(run.status, pcsim::EXIT_NOT_SAVED) << run.err;
    EXPECT_EQ(run.err, "pcsim: E.BAT line 2: output to OUT.TXT: writing: File too large; nothing was added\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(directory / "OUT.TXT"), "");
}

// --save onto that disk: the program ran, so the run ends with 3, says
// why, and leaves neither the file nor its temporary.
TEST(PcsimHostFiles, AMachineThatCannotBeSavedIsSaid)
{
    const fs::path directory = scratch_directory("pcsim_full_disk_save");
    const fs::path saved = directory / "pc.json";
    const Result run = pcsim_binary("--save '" + saved.string() + "' host:tazu", "trap '' XFSZ; prlimit --fsize=1024 ");
    EXPECT_EQ(run.status, pcsim::EXIT_NOT_SAVED) << run.err;
    EXPECT_TRUE(contains(run.err, "pcsim: machine file " + saved.string() + ": cannot be written: writing ")) << run.err;
    EXPECT_TRUE(contains(run.err, ": File too large; the run is over, and it is left as it was\n")) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 0);
}

// The failures of pcsim run (behind `prefix`) with 3 descriptors, then
// one more each time, until `done`: each status and standard error from
// `from` on (all of it for ""), once, in order. A descriptor the test
// runner left open may make two limits fail alike.
std::vector<std::pair<int, std::string>> failures_as_descriptors_grow(const std::string& arguments,
                                                                      const std::string& prefix, const fs::path& input,
                                                                      const std::string& from,
                                                                      const std::function<bool()>& done)
{
    std::vector<std::pair<int, std::string>> met;
    for (int limit = 3; limit < 32 && !done(); ++limit) {
        const Result run = pcsim_binary(
            arguments, prefix + "prlimit --nofile=" + std::to_string(limit) + ":" + std::to_string(limit) + " ", input);
        const size_t at = run.err.find(from);
        if (run.err.empty() || at == std::string::npos)
            continue;
        const std::pair<int, std::string> failure{run.status, run.err.substr(at)};
        if (met.empty() || met.back() != failure)
            met.push_back(failure);
    }
    return met;
}

// Out of descriptors with --state: each file pcsim opens in turn is named
// where it fails, the state's folder, its lock, the drive, and the
// temporary file of the machine after the run.
TEST(PcsimHostFiles, TooManyOpenFilesForTheStateIsSaid)
{
    const fs::path top = scratch_directory("pcsim_state_descriptors");
    const auto met = failures_as_descriptors_grow("--state pc.json host:tazu US", "cd '" + top.string() + "' && ", {}, "",
                                                  [&] { return fs::exists(top / "pc.json"); });
    EXPECT_EQ(met, (std::vector<std::pair<int, std::string>>{
                       {pcsim::EXIT_USAGE, "pcsim: machine file pc.json: cannot be written: folder .: Too many open files\n"},
                       {pcsim::EXIT_USAGE,
                        "pcsim: machine file pc.json: the lock file .pc.json.lock beside it: Too many open files\n"},
                       {pcsim::EXIT_USAGE, "pcsim: --drive .: Too many open files\n"},
                       {pcsim::EXIT_NOT_SAVED, "pcsim: machine file pc.json: cannot be written: a temporary file beside it: "
                                               "Too many open files; the run is over, and it is left as it was\n"}}));
    EXPECT_TRUE(fs::exists(top / "pc.json"));
}

// A session line may name a program by a path of this system from the
// current folder, with ./ or ../, as a command line does.
TEST(PcsimHostFiles, SessionLinesNameProgramsFromTheCurrentFolder)
{
    const fs::path bin = scratch_directory("pcsim_relative") / "bin";
    fs::create_directories(bin);
    fs::copy_file(KOBU_COM, bin / "KOBU.COM");
    write_file(bin / "session.txt", "./KOBU.COM L\n../bin/KOBU.COM L\n");
    const Result run = pcsim_binary("--raw --session session.txt", "cd '" + bin.string() + "' && ");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\>./KOBU.COM L\nKobu\r\n25\r\nERRORLEVEL 25\n\nC:\\>../bin/KOBU.COM L\nKobu\r\n25\r\nERRORLEVEL 25\n\n");
}

// Out of descriptors: with one more allowed each time, the run meets the
// limit at the folder of its output file (refused: nothing runs), then at
// the temporary file (the program ran: 3), and then writes the file.
TEST(PcsimHostFiles, TooManyOpenFilesIsSaid)
{
    const fs::path top = scratch_directory("pcsim_no_descriptors");
    const fs::path drive = top / "drive";
    fs::create_directories(drive / "SUB");
    write_file(top / "session.txt", "host:tazu M > SUB\\X.TXT\n");
    const auto met = failures_as_descriptors_grow("--raw --drive '" + drive.string() + "' --session -", "",
                                                  top / "session.txt", "output to SUB\\X.TXT: ",
                                                  [&] { return fs::exists(drive / "SUB" / "X.TXT"); });
    EXPECT_EQ(met, (std::vector<std::pair<int, std::string>>{
                       {pcsim::EXIT_USAGE, "output to SUB\\X.TXT: folder SUB: Too many open files\n"},
                       {pcsim::EXIT_NOT_SAVED, "output to SUB\\X.TXT: a temporary file beside it: Too many open files\n"}}));
    EXPECT_TRUE(fs::exists(drive / "SUB" / "X.TXT"));
}

// Standard output that runs past pcsim's buffer of 64 KB in one piece
// keeps every byte: a program that prints 76,800.
TEST(PcsimHostFiles, ALongOutputKeepsEveryByte)
{
    const std::string program = std::string(FIXTURE_DIR) + "/long_output.com";
    const Result run = pcsim_binary("--raw '" + program + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string line = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n";
    std::string expected;
    for (int i = 0; i < 1200; ++i)
        expected += line;
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
}

// > onto that disk: the run says so, the file keeps what it had, and the
// temporary file the output went into first is gone.
TEST(PcsimHostFiles, AWriteThatFailsLeavesTheFileAndNoTemporary)
{
    const fs::path directory = scratch_directory("pcsim_full_disk_write");
    write_file(directory / "OUT.TXT", "earlier");
    write_file(directory / "session.txt", "host:tazu > OUT.TXT\n");
    // 120 bytes: less than the report's 156, room for the message on standard error.
    const Result run = pcsim_binary("--drive '" + directory.string() + "' --session -",
                                    "trap '' XFSZ; prlimit --fsize=120 ", directory / "session.txt");
    EXPECT_EQ(run.status, pcsim::EXIT_NOT_SAVED) << run.err;
    EXPECT_EQ(run.err,
              "pcsim: standard input line 1: output to OUT.TXT: writing: File too large; the file is left as it was\n");
    EXPECT_EQ(read_file(directory / "OUT.TXT"), "earlier");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OUT.TXT", "session.txt"}));
}

} // namespace
