// pcsim runs batch files as COMMAND.COM does: each case a batch file (or
// a session) on drive C: beside TAZU.EXE and KOBU.COM, and the screen,
// the ERRORLEVEL and the files it leaves.
#include "tests/support/pcsim_in_process.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct BatchCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files; // batch files of the drive, by name
    std::vector<std::string> arguments;                       // behind the options: NAME.BAT ARGUMENT...
    std::string screen;                                       // the whole of standard output (--raw)
    int status;
    std::vector<std::pair<std::string, std::string>> left;    // files expected afterwards, "" for none
    std::string machine = "default";
};

std::ostream& operator<<(std::ostream& out, const BatchCase& batch)
{
    return out << batch.name;
}

class BatchFiles : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchFiles, RunAsCommandComRunsThem)
{
    const BatchCase& batch = GetParam();
    const fs::path drive = scratch_directory("pcsim_batch");
    fs::copy_file(TAZU_EXE, drive / "TAZU.EXE");
    fs::copy_file(KOBU_COM, drive / "KOBU.COM");
    for (const auto& [name, text] : batch.files)
        write_file(drive / name, text);
    std::vector<std::string> arguments = {"--raw", "--machine", batch.machine, "--drive", drive.string()};
    arguments.insert(arguments.end(), batch.arguments.begin(), batch.arguments.end());
    const PcsimResult run = run_pcsim(arguments);
    EXPECT_EQ(run.out, batch.screen) << run.err;
    EXPECT_EQ(run.status, batch.status) << run.err;
    for (const auto& [name, text] : batch.left) {
        if (text.empty())
            EXPECT_FALSE(fs::exists(drive / name)) << name;
        else
            EXPECT_EQ(read_file(drive / name), text) << name;
    }
}

// What TAZU M prints on the default machine, and its ERRORLEVEL there (mode 03h).
const std::string TAZU_M = "Tazu.exe <multimode Mivo (VORNa Zelvana)>\r\n US and Japanese console, video modes.\r\n\r\n"
                           "\x8C\xBB\x8D\xDD\x82\xCC\x83\x72\x83\x66\x83\x49\x83\x82\x81\x5B\x83\x68\x82\xCD 03h \x82\xC5\x82\xB7\x81\x42\r\n";

// Under ECHO ON: an empty line, an @ line, a label, a line of blanks, then ECHO OFF.
const std::string ECHO_SPACING = "@ECHO ON\r\n\r\nECHO x\r\n@REM quiet\r\n:LABEL\r\n   \r\nECHO y\r\n@ECHO OFF\r\nECHO z\r\n";
// SET's listing before and after a SET of one of the shell's own variables.
const std::string SET_LISTING = "@ECHO OFF\r\nSET V=1\r\nSET > SET.TXT\r\nECHO [%COMSPEC%]\r\nSET PATH=C:\\\r\nSET > SET2.TXT\r\n";
// A FOR line's output redirection, for ECHO and for IF.
const std::string FOR_REDIRECTED = "@ECHO OFF\r\nFOR %%A IN (5 6) DO ECHO %%A > F.TXT\r\nECHO old> A.TXT\r\n"
                                   "FOR %%A IN (5 6) DO ECHO %%A>> A.TXT\r\nFOR %%A IN (a b c) DO IF NOT %%A==z ECHO %%A> H.TXT\r\n"
                                   "ECHO old> Q.TXT\r\nFOR %%A IN (a b) DO IF NOT %%A==z ECHO %%A>> Q.TXT\r\n"
                                   "FOR %%A IN (a b c) DO IF %%A==b ECHO %%A> Z.TXT\r\n";
std::string repeated(const std::string& text, size_t times)
{
    std::string all;
    for (size_t time = 0; time < times; ++time)
        all += text;
    return all;
}

// Lines that run into COMMAND.COM's line buffer, each with its output file
// in front: %% and a missing %9 count one byte, a parameter (here %1, "ab")
// its own bytes, a variable (%V%, "ab") its % and its bytes, a missing one
// its %. Then a % at the line's end, and one with no % to end its name.
const std::string LINE_BUFFER = "@ECHO OFF\r\nSET V=ab\r\n>A.TXT ECHO " + repeated("%%", 130) + "\r\n>B.TXT ECHO " +
                                repeated("%9", 40) + repeated("x", 100) + "\r\n>C.TXT ECHO " + repeated("%1", 30) +
                                repeated("x", 100) + "\r\n>D.TXT ECHO " + repeated("%V%", 20) + repeated("x", 100) +
                                "\r\n>E.TXT ECHO " + repeated("%Q%", 20) + repeated("x", 100) +
                                "\r\n>F.TXT ECHO 50%\r\n>G.TXT ECHO a%bcd\r\n>H.TXT ECHO " + repeated("y", 130) + "\r\n";
// What the DOSBoxes leave of LINE_BUFFER: every line whole.
const std::vector<std::pair<std::string, std::string>> WHOLE_LINES = {
    {"A.TXT", repeated("%", 130) + "\r\n"},
    {"B.TXT", repeated("x", 100) + "\r\n"},
    {"C.TXT", repeated("ab", 30) + repeated("x", 100) + "\r\n"},
    {"D.TXT", repeated("ab", 20) + repeated("x", 100) + "\r\n"},
    {"E.TXT", repeated("x", 100) + "\r\n"},
    {"F.TXT", "50\r\n"},
    {"G.TXT", "abcd\r\n"},
    {"H.TXT", repeated("y", 130) + "\r\n"}};
// A variable that fills the buffer, its NUL with it: 74 bytes of the line
// are counted in front of %U%.
std::string filling_variable(size_t bytes)
{
    return "@ECHO OFF\r\nSET V=" + repeated("v", 60) + "\r\nSET U=" + repeated("u", bytes) + "\r\n>E.TXT ECHO %V%%U%\r\n";
}

// An @ in front of a FOR, and one in front of its command.
const std::string AT_SIGN_FOR = "ECHO x\r\n@FOR %%A IN (a b) DO ECHO %%A\r\nFOR %%A IN (c) DO @ECHO %%A\r\nECHO y\r\n";

// What B.BAT of "a batch file's output redirected" shows each time it runs.
const std::string REPEAT_B = "b\r\nb again\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, BatchFiles,
    testing::Values(
        // The shipped example, by its DOS name, with ECHO OFF: only its ECHO shows.
        BatchCase{"setmode by its DOS name",
                  {{"SETMODE.BAT", "@ECHO OFF\r\nIF \"%1\"==\"\" GOTO BAD\r\nTAZU %1 > NUL\r\nIF ERRORLEVEL 4 GOTO BAD\r\n"
                                   "ECHO Video mode %1h is set.\r\nGOTO END\r\n:BAD\r\nECHO Give a mode.\r\n:END\r\n"}},
                  {"SETMODE", "12"}, "Video mode 12h is set.\r\n", 0, {}},
        BatchCase{"a parameter one past the last", {{"P.BAT", "@ECHO [%2]\r\n"}}, {"P.BAT", "one"}, "[]\r\n", 0, {}},
        BatchCase{"the ninth parameter", {{"P.BAT", "@ECHO %9 %1\r\n"}}, {"P.BAT", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
                  "9 1\r\n", 0, {}},
        // Measured on MS-DOS 4.00: an input file on a drive the PC does not have is a path not found.
        BatchCase{"input from no drive on ms-dos", {{"T.BAT", "@ECHO OFF\r\nECHO x < Q:IN.TXT\r\nECHO x < NOFILE.TXT\r\n"}},
                  {"T.BAT"}, "Path not found\r\nFile not found\r\n", 0, {}, "msdos4-qemu"},
        // Measured on MS-DOS 4.00: the dot and the slash behind GOTO belong to the label; IF with a dot
        // compares ".NOT" as a string; ECHO/ shows an empty line; an IF without its operand or command is an error.
        BatchCase{"GOTO with a dot on ms-dos", {{"G.BAT", "@ECHO OFF\r\nECHO 1\r\nGOTO.END\r\nECHO 2\r\n:END\r\nECHO 3\r\n"}},
                  {"G.BAT"}, "1\r\nLabel not found\r\n", 0, {}, "msdos4-qemu"},
        BatchCase{"IF and ECHO with little behind them on ms-dos",
                  {{"E.BAT", "@ECHO OFF\r\nECHO 7\r\nECHO/\r\nECHO 8\r\nIF EXIST\r\nECHO 9\r\nIF ERRORLEVEL\r\nECHO 10\r\n"
                             "IF a==a\r\nECHO 11\r\nIF.NOT a==b ECHO ifdot\r\nIF/NOT a==b ECHO ifslash\r\nECHO 12\r\n"
                             "GOTO,TWO\r\n:TWO\r\nECHO 13\r\n"}},
                  {"E.BAT"}, "7\r\n\r\n8\r\nSyntax error\r\n9\r\nSyntax error\r\n10\r\nSyntax error\r\n11\r\n12\r\n13\r\n", 0,
                  {}, "msdos4-qemu"},
        // GOTO looks for its label among the label lines only, past empty lines and look-alikes.
        BatchCase{"GOTO passes over lines that are no labels",
                  {{"G.BAT", "@ECHO OFF\r\n\r\nGOTO END\r\nXEND\r\nECHO skipped\r\n:END\r\nECHO end\r\n"}}, {"G.BAT"},
                  "end\r\n", 0, {}},
        // A CALL is over when its batch file starts: a batch file named later takes the caller's place.
        BatchCase{"a batch file named after a CALL",
                  {{"T.BAT", "@ECHO OFF\r\nCALL X\r\nY\r\nECHO not reached\r\n"}, {"X.BAT", "@REM\r\n"}, {"Y.BAT", "@ECHO y\r\n"}},
                  {"T.BAT"}, "y\r\n", 0, {}},
        // Measured on MS-DOS 4.00: the line is cut where COMMAND.COM's count is full, also in a parameter;
        // a variable that fills it hangs MS-DOS, and pcsim stops. DOSBox-X too drops a % at the end.
        BatchCase{"the line buffer on ms-dos", {{"T.BAT", LINE_BUFFER}}, {"T.BAT", "ab"}, "", 0,
                  {{"A.TXT", repeated("%", 115) + "\r\n"}, {"B.TXT", repeated("x", 75) + "\r\n"},
                   {"C.TXT", repeated("ab", 30) + repeated("x", 55) + "\r\n"},
                   {"D.TXT", repeated("ab", 20) + repeated("x", 55) + "\r\n"}, {"E.TXT", repeated("x", 95) + "\r\n"},
                   {"F.TXT", "50\r\n"}, {"G.TXT", "abcd\r\n"}, {"H.TXT", repeated("y", 115) + "\r\n"}},
                  "msdos4-qemu"},
        BatchCase{"a variable short of the line buffer on ms-dos", {{"U.BAT", filling_variable(52)}}, {"U.BAT"}, "", 0,
                  {{"E.TXT", repeated("v", 60) + repeated("u", 52) + "\r\n"}}, "msdos4-qemu"},
        BatchCase{"a variable that fills the line buffer on ms-dos", {{"U.BAT", filling_variable(53)}}, {"U.BAT"}, "",
                  pcsim::EXIT_FAULT, {{"E.TXT", ""}}, "msdos4-qemu"},
        BatchCase{"a parameter that fills the line buffer on ms-dos", {{"P.BAT", "@ECHO OFF\r\n>E.TXT ECHO %1%1%1%1\r\n"}},
                  {"P.BAT", repeated("p", 30)}, "", 0, {{"E.TXT", repeated("p", 115) + "\r\n"}}, "msdos4-qemu"},
        BatchCase{"a % at the end of a full line on ms-dos", {{"F.BAT", ">F.TXT ECHO " + repeated("y", 114) + "%\r\n"}},
                  {"F.BAT"}, "\r\nA>>F.TXT ECHO " + repeated("y", 114) + "\r\n", 0, {{"F.TXT", repeated("y", 114) + "\r\n"}},
                  "msdos4-qemu"},
        // Measured on both DOSBoxes: they read the whole line, and give ECHO all of it.
        BatchCase{"the whole line on dosbox-x", {{"T.BAT", LINE_BUFFER}}, {"T.BAT", "ab"}, "", 0, WHOLE_LINES, "dosbox-x-dosv"},
        BatchCase{"the whole line on dosbox", {{"T.BAT", LINE_BUFFER}}, {"T.BAT", "ab"}, "", 0, WHOLE_LINES, "dosbox"},
        BatchCase{"a % at the end on dosbox-x", {{"F.BAT", "@ECHO OFF\r\n>F.TXT ECHO 50%\r\n"}}, {"F.BAT"}, "", 0,
                  {{"F.TXT", "50\r\n"}}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00 and DOSBox-X: the @ keeps the FOR line from the screen, not its commands
        // (which MS-DOS echoes), and in front of a FOR's command it is part of the command's name.
        BatchCase{"an @ at a FOR on ms-dos", {{"F.BAT", AT_SIGN_FOR}}, {"F.BAT"},
                  "\r\nA>ECHO x\r\nx\r\n\r\nA>ECHO a\r\na\r\n\r\nA>ECHO b\r\nb\r\n\r\n\r\nA>FOR %A IN (c) DO @ECHO %A\r\n"
                  "\r\nA>@ECHO c\r\nBad command or file name\r\n\r\n\r\nA>ECHO y\r\ny\r\n",
                  0, {}, "msdos4-qemu"},
        BatchCase{"an @ at a FOR on dosbox-x", {{"F.BAT", AT_SIGN_FOR}}, {"F.BAT"},
                  "C:\\>ECHO x\r\nx\r\na\r\nb\r\nC:\\>FOR %A IN (c) DO @ECHO %A\r\nBad command or filename - \"@ECHO\"\r\n"
                  "C:\\>ECHO y\r\ny\r\n",
                  0, {}, "dosbox-x-dosv"},
        // MS-DOS's SET wants one "=" on its line (TENV.ASM), also where two stand side by side.
        BatchCase{"SET with two = on ms-dos", {{"S.BAT", "@ECHO OFF\r\nSET V==x\r\nECHO [%V%]\r\n"}}, {"S.BAT"},
                  "Syntax error\r\n[]\r\n", 0, {}, "msdos4-qemu"},
        BatchCase{"ECHO with only blanks behind it", {{"E.BAT", "@ECHO OFF\r\nECHO   \r\nECHO.\r\n"}}, {"E.BAT"},
                  "ECHO is off\r\n\r\n", 0, {}},
        BatchCase{"IF EXIST of a name DOS refuses", {{"X.BAT", "@ECHO OFF\r\nIF EXIST A.B.C ECHO found\r\nIF NOT EXIST A.B.C ECHO none\r\n"}},
                  {"X.BAT"}, "none\r\n", 0, {}},
        BatchCase{"GOTO a label on the first line",
                  {{"L.BAT", ":START\r\n@ECHO OFF\r\nIF EXIST DONE.TXT GOTO END\r\nREM > DONE.TXT\r\nGOTO START\r\n:END\r\nECHO end\r\n"}},
                  {"L.BAT"}, "end\r\n", 0, {}},
        BatchCase{"GOTO compares a label's first 8 characters",
                  {{"G.BAT", "@ECHO OFF\r\nGOTO ABCDEFGHX\r\nECHO skipped\r\n:ABCDEFGH9\r\nECHO eight\r\n"}}, {"G.BAT"},
                  "eight\r\n", 0, {}},
        // Measured on MS-DOS 4.00: the caller's ECHO ON is back once the CALLed file ends.
        BatchCase{"a called batch file's ECHO OFF ends with it", {{"T.BAT", "CALL B.BAT\r\nECHO > E.TXT\r\n"}, {"B.BAT", "@ECHO OFF\r\n"}},
                  {"T.BAT"}, "\r\nC>CALL B.BAT\r\n\r\nC>ECHO > E.TXT\r\n", 0, {{"E.TXT", "ECHO is on\r\n"}}},
        // Measured on MS-DOS 4.00: the blank behind the last word makes no empty word.
        BatchCase{"a blank behind a FOR set's last word", {{"F.BAT", "@ECHO OFF\r\nFOR %%A IN (a ) DO ECHO [%%A]\r\n"}},
                  {"F.BAT"}, "[a]\r\n", 0, {}},
        // Measured on MS-DOS 4.00, DOSBox-X and DOSBox 0.74: the DOSBoxes end the answer in a full stop.
        BatchCase{"ECHO alone on ms-dos", {{"E.BAT", "@ECHO OFF\r\nECHO> D.TXT\r\n"}}, {"E.BAT"}, "", 0,
                  {{"D.TXT", "ECHO is off\r\n"}}},
        BatchCase{"ECHO alone on dosbox", {{"E.BAT", "@ECHO OFF\r\nECHO> D.TXT\r\n"}}, {"E.BAT"}, "", 0,
                  {{"D.TXT", "ECHO is off.\r\n"}}, "dosbox"},
        BatchCase{"ECHO alone on dosbox-x", {{"E.BAT", "@ECHO OFF\r\nECHO> D.TXT\r\n"}}, {"E.BAT"}, "", 0,
                  {{"D.TXT", "ECHO is off.\r\n"}}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00: the / ends ECHO's name and is no part of its word, which is then "OFF" no more.
        BatchCase{"ECHO/OFF shows OFF", {{"E.BAT", "ECHO/OFF\r\nECHO\r\n"}}, {"E.BAT"},
                  "\r\nC>ECHO/OFF\r\nOFF\r\n\r\nC>ECHO\r\nECHO is on\r\n", 0, {}},
        // Measured on MS-DOS 4.00 and DOSBox-X: a FOR variable is % and one character.
        BatchCase{"FOR with a letter behind its variable", {{"F.BAT", "@ECHO OFF\r\nFOR %%AB IN (x) DO ECHO y\r\n"}},
                  {"F.BAT"}, "Syntax error\r\n", 0, {}},
        // Measured on MS-DOS 4.00 and DOSBox-X: a device exists.
        BatchCase{"IF EXIST of a device", {{"X.BAT", "@ECHO OFF\r\nIF EXIST NUL ECHO nul\r\nIF EXIST CON ECHO con\r\n"}},
                  {"X.BAT"}, "nul\r\ncon\r\n", 0, {}},
        // Measured on MS-DOS 4.00 and DOSBox-X: MS-DOS wants a delimiter between the set and DO.
        BatchCase{"FOR with DO behind its set on ms-dos", {{"F.BAT", "@ECHO OFF\r\nFOR %%A IN (x)DO ECHO %%A\r\n"}},
                  {"F.BAT"}, "Syntax error\r\n", 0, {}},
        BatchCase{"FOR with DO behind its set on dosbox-x", {{"F.BAT", "@ECHO OFF\r\nFOR %%A IN (x)DO ECHO %%A\r\n"}},
                  {"F.BAT"}, "x\r\n", 0, {}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00: an IF with no command behind its strings.
        BatchCase{"IF without its command", {{"I.BAT", "@ECHO OFF\r\nIF a==a\r\nECHO end\r\n"}}, {"I.BAT"},
                  "Syntax error\r\nend\r\n", 0, {}},
        // Measured on MS-DOS 4.00: blanks in front of the @.
        BatchCase{"an @ behind blanks on ms-dos", {{"A.BAT", "@ECHO OFF\r\n  @ECHO at\r\n"}}, {"A.BAT"}, "at\r\n", 0, {}},
        // Measured on DOSBox-X and DOSBox 0.74 (tests/dos/BATSCRN.BAT): their @ is the line's first character alone.
        BatchCase{"an @ behind blanks on dosbox-x", {{"A.BAT", "  @ECHO at\r\n"}}, {"A.BAT"},
                  "C:\\>  @ECHO at\r\nBad command or filename - \"@ECHO\"\r\n", 0, {}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00: the delimiters in front of a command, and an @ behind them.
        BatchCase{"delimiters in front of a command on ms-dos", {{"D.BAT", "@ECHO OFF\r\n;ECHO semi\r\n,ECHO comma\r\n;@ECHO sa\r\n"}},
                  {"D.BAT"}, "semi\r\ncomma\r\nsa\r\n", 0, {}},
        // Measured on MS-DOS 4.00 and DOSBox-X: FOR. is FOR on MS-DOS, where a delimiter ends its word.
        BatchCase{"FOR with a dot on ms-dos", {{"F.BAT", "@ECHO OFF\r\nFOR. %%A IN (x) DO ECHO %%A\r\nFOR.%%A IN (y) DO ECHO %%A\r\n"}},
                  {"F.BAT"}, "x\r\nSyntax error\r\n", 0, {}},
        BatchCase{"FOR with a dot on dosbox-x", {{"F.BAT", "@ECHO OFF\r\nFOR. %%A IN (x) DO ECHO %%A\r\n"}},
                  {"F.BAT"}, "Syntax error\r\n", 0, {}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00, DOSBox-X and DOSBox 0.74: the number is read into a byte, every digit of it.
        BatchCase{"IF ERRORLEVEL of a number past a byte", {{"E.BAT", "@ECHO OFF\r\nIF ERRORLEVEL 256 ECHO a\r\nIF ERRORLEVEL 000001 ECHO b\r\nIF ERRORLEVEL 0 ECHO d\r\n"}},
                  {"E.BAT"}, "a\r\nd\r\n", 0, {}},
        BatchCase{"IF ERRORLEVEL of a number past a byte on dosbox-x", {{"E.BAT", "@ECHO OFF\r\nIF ERRORLEVEL 256 ECHO a\r\nIF ERRORLEVEL 000001 ECHO b\r\n"}},
                  {"E.BAT"}, "a\r\n", 0, {}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00: a FOR set's name of a file is the name once, not the file found too.
        BatchCase{"FOR over the name of a file", {{"F.BAT", "@ECHO OFF\r\nFOR %%A IN (F.BAT) DO ECHO %%A\r\n"}}, {"F.BAT"},
                  "F.BAT\r\n", 0, {}},
        // Measured on MS-DOS 4.00 and DOSBox-X: a % with no % to close its name goes, the rest stays.
        BatchCase{"a percent sign with no name's end", {{"P.BAT", "@ECHO OFF\r\nECHO 50%OFF> A.TXT\r\n"}}, {"P.BAT"}, "", 0,
                  {{"A.TXT", "50OFF\r\n"}}},
        BatchCase{"FOR inside FOR", {{"F.BAT", "@ECHO OFF\r\nFOR %%A IN (1) DO FOR %%B IN (2) DO ECHO x\r\nECHO after\r\n"}},
                  {"F.BAT"}, "FOR cannot be nested\r\nafter\r\n", 0, {}},
        BatchCase{"GOTO with the label's colon", {{"G.BAT", "@ECHO OFF\r\nGOTO :END\r\nECHO skipped\r\n:END\r\nECHO end\r\n"}},
                  {"G.BAT"}, "end\r\n", 0, {}},
        BatchCase{"setmode without its parameter", {{"S.BAT", "@ECHO OFF\r\nIF \"%1\"==\"\" GOTO BAD\r\nECHO no\r\n:BAD\r\nECHO Give a mode.\r\n"}},
                  {"S.BAT"}, "Give a mode.\r\n", 0, {}},
        // ECHO ON: a blank line, the prompt and the line before each command; labels and @ lines not.
        BatchCase{"echo on",
                  {{"E.BAT", "ECHO hi\r\n:LABEL\r\n@ECHO quiet\r\nTAZU M\r\nECHO\r\n"}},
                  {"E.BAT"},
                  "\r\nC>ECHO hi\r\nhi\r\nquiet\r\n\r\nC>TAZU M\r\n" + TAZU_M + "\r\nC>ECHO\r\nECHO is on\r\n", 3, {}},
        // The echo as each DOS spaces it: MS-DOS echoes an empty line as its
        // prompt and puts no blank line behind it; DOSBox 0.74 ends each line
        // it ran under ECHO ON with one; DOSBox-X has none. Both DOSBoxes pass
        // over an empty line and show C:\>.
        BatchCase{"echo spacing on ms-dos", {{"E.BAT", ECHO_SPACING}}, {"E.BAT"},
                  "\r\nC>\r\nC>ECHO x\r\nx\r\n\r\nC>   \r\nC>ECHO y\r\ny\r\nz\r\n", 0, {}},
        BatchCase{"echo spacing on dosbox", {{"E.BAT", ECHO_SPACING}}, {"E.BAT"},
                  "\r\nC:\\>ECHO x\r\nx\r\n\r\n\r\nC:\\>   \r\n\r\nC:\\>ECHO y\r\ny\r\n\r\nz\r\n", 0, {}, "dosbox"},
        BatchCase{"echo spacing on dosbox-x", {{"E.BAT", ECHO_SPACING}}, {"E.BAT"},
                  "C:\\>ECHO x\r\nx\r\nC:\\>   \r\nC:\\>ECHO y\r\ny\r\nz\r\n", 0, {}, "dosbox-x-dosv"},
        // SET lists the shell's own variables first; a SET of one takes it out and puts it last.
        BatchCase{"set listing on ms-dos", {{"S.BAT", SET_LISTING}}, {"S.BAT"}, "[C:\\COMMAND.COM]\r\n", 0,
                  {{"SET.TXT", "PATH=\r\nCOMSPEC=C:\\COMMAND.COM\r\nV=1\r\n"},
                   {"SET2.TXT", "COMSPEC=C:\\COMMAND.COM\r\nV=1\r\nPATH=C:\\\r\n"}}},
        BatchCase{"set listing on dosbox", {{"S.BAT", SET_LISTING}}, {"S.BAT"}, "[Z:\\COMMAND.COM]\r\n", 0,
                  {{"SET.TXT", "PATH=Z:\\\r\nCOMSPEC=Z:\\COMMAND.COM\r\nBLASTER=A220 I7 D1 H5 T6\r\nV=1\r\n"},
                   {"SET2.TXT", "COMSPEC=Z:\\COMMAND.COM\r\nBLASTER=A220 I7 D1 H5 T6\r\nV=1\r\nPATH=C:\\\r\n"}}, "dosbox"},
        BatchCase{"set listing on dosbox-x", {{"S.BAT", SET_LISTING}}, {"S.BAT"}, "[Z:\\COMMAND.COM]\r\n", 0,
                  {{"SET.TXT", "PATH=Z:\\;Z:\\SYSTEM;Z:\\BIN;Z:\\DOS;Z:\\4DOS;Z:\\DEBUG;Z:\\TEXTUTIL\r\nCOMSPEC=Z:\\COMMAND.COM\r\n"
                               "PROMPT=$P$G\r\nBLASTER=A220 I7 D1 H5 T6\r\nV=1\r\n"}}, "dosbox-x-dosv"},
        // FOR under ECHO ON: MS-DOS echoes each command it runs and ends the FOR with a line end; DOSBox-X neither.
        BatchCase{"for echoed on ms-dos", {{"F.BAT", "FOR %%V IN (a b) DO ECHO %%V\r\n@ECHO OFF\r\nECHO end\r\n"}}, {"F.BAT"},
                  "\r\nC>FOR %V IN (a b) DO ECHO %V\r\n\r\nC>ECHO a\r\na\r\n\r\nC>ECHO b\r\nb\r\n\r\nend\r\n", 0, {}},
        BatchCase{"for echoed on dosbox-x", {{"F.BAT", "FOR %%V IN (a b) DO ECHO %%V\r\n@ECHO OFF\r\nECHO end\r\n"}},
                  {"F.BAT"}, "C:\\>FOR %V IN (a b) DO ECHO %V\r\na\r\nb\r\nend\r\n", 0, {}, "dosbox-x-dosv"},
        // Measured on MS-DOS 4.00 and DOSBox-X. MS-DOS opens the file for each
        // command of the FOR (> keeps the last one's output), and an IF that
        // runs its command keeps the file from the later ones, which show on
        // the screen; DOSBox-X opens it once for the whole FOR.
        BatchCase{"for redirected on ms-dos", {{"F.BAT", FOR_REDIRECTED}}, {"F.BAT"}, "b\r\nc\r\nb\r\n", 0,
                  {{"F.TXT", "6 \r\n"}, {"A.TXT", "old\r\n5\r\n6\r\n"}, {"H.TXT", "a\r\n"}, {"Q.TXT", "old\r\na\r\n"},
                   {"Z.TXT", "b\r\n"}}},
        BatchCase{"for redirected on dosbox-x", {{"F.BAT", FOR_REDIRECTED}}, {"F.BAT"}, "", 0,
                  {{"F.TXT", "5\r\n6\r\n"}, {"A.TXT", "old\r\n5\r\n6\r\n"}, {"H.TXT", "a\r\nb\r\nc\r\n"},
                   {"Q.TXT", "old\r\na\r\nb\r\n"}, {"Z.TXT", "b\r\n"}}, "dosbox-x-dosv"},
        // A batch file's own redirection: the file is opened as the batch file
        // starts (> empties it, >> keeps it), and what the batch file shows
        // stays on the screen, with CALL, without, and by its DOS name.
        BatchCase{"a batch file's output redirected",
                  {{"A.BAT", "@ECHO OFF\r\nECHO old> T.TXT\r\nECHO old> F.TXT\r\nCALL B > C.TXT\r\nECHO end>> C.TXT\r\n"
                             "CALL B.BAT > T.TXT\r\nECHO end>> T.TXT\r\nCALL B >> F.TXT\r\nCALL B >> N.TXT\r\n"
                             "ECHO end>> N.TXT\r\nECHO old> X.TXT\r\nD > X.TXT\r\nECHO not reached\r\n"},
                   {"B.BAT", "@ECHO OFF\r\nECHO b\r\nKOBU M > K.TXT\r\nECHO b again\r\n"},
                   {"D.BAT", "@ECHO OFF\r\nECHO d\r\nECHO end>> X.TXT\r\n"}},
                  {"A.BAT"}, REPEAT_B + REPEAT_B + REPEAT_B + REPEAT_B + "d\r\n", 3,
                  {{"C.TXT", "end\r\n"}, {"T.TXT", "end\r\n"}, {"F.TXT", "old\r\n"}, {"N.TXT", "end\r\n"},
                   {"X.TXT", "end\r\n"}, {"K.TXT", "Kobu\r\n03h. \r\n"}}},
        // PAUSE's words, each DOS's own, to standard output.
        BatchCase{"pause on ms-dos", {{"P.BAT", "@ECHO OFF\r\nPAUSE > P.TXT\r\n"}}, {"P.BAT"}, "", 0,
                  {{"P.TXT", "Press any key to continue . . .\r\n\r\n"}}},
        BatchCase{"pause on dosbox", {{"P.BAT", "@ECHO OFF\r\nPAUSE > P.TXT\r\n"}}, {"P.BAT"}, "", 0,
                  {{"P.TXT", "Press any key to continue.\r\n"}}, "dosbox"},
        BatchCase{"pause on dosbox-x", {{"P.BAT", "@ECHO OFF\r\nPAUSE > P.TXT\r\n"}}, {"P.BAT"}, "", 0,
                  {{"P.TXT", "Press any key to continue . . .\r\n"}}, "dosbox-x-dosv"},
        // A name no program has: MS-DOS says so on the screen and makes no output file; DOSBox-X writes it there.
        BatchCase{"unknown name on ms-dos", {{"U.BAT", "@ECHO OFF\r\nNOSUCH > OUT.TXT\r\n"}}, {"U.BAT"},
                  "Bad command or file name\r\n", 0, {{"OUT.TXT", ""}}},
        BatchCase{"unknown name on dosbox-x", {{"U.BAT", "@ECHO OFF\r\nNoSuch > OUT.TXT\r\n"}}, {"U.BAT"}, "", 0,
                  {{"OUT.TXT", "Bad command or filename - \"NoSuch\"\r\n"}}, "dosbox-x-dosv"},
        // MS-DOS 4.00 on QEMU runs from its floppy: the prompt is A>, and A:
        // is the drive's own letter in any case, for a program and a file.
        BatchCase{"drive a on msdos4",
                  {{"A.BAT", "ECHO on A\r\nECHO text> A:X.TXT\r\na:KOBU L > a:\\Y.TXT\r\n@SET > S.TXT\r\n"}},
                  {"A.BAT"},
                  "\r\nA>ECHO on A\r\non A\r\n\r\nA>ECHO text> A:X.TXT\r\n\r\nA>a:KOBU L > a:\\Y.TXT\r\n",
                  25, {{"X.TXT", "text\r\n"}, {"Y.TXT", "Kobu\r\n25\r\n"}, {"S.TXT", "PATH=\r\nCOMSPEC=A:\\COMMAND.COM\r\n"}},
                  "msdos4-qemu"},
        BatchCase{"echo off and the message", {{"E.BAT", "@ECHO OFF\r\nECHO\r\nECHO.\r\nECHO.dot\r\nECHO  two\r\n"}}, {"E.BAT"},
                  "ECHO is off\r\n\r\ndot\r\n two\r\n", 0, {}},
        // IF ERRORLEVEL holds from n up; NOT turns it; EXIST looks on the drive.
        BatchCase{"errorlevel ladder",
                  {{"L.BAT", "@ECHO OFF\r\nTAZU M > NUL\r\nIF ERRORLEVEL 4 ECHO four\r\nIF ERRORLEVEL 3 ECHO three\r\n"
                             "IF NOT ERRORLEVEL 3 ECHO below\r\nIF EXIST tazu.exe ECHO found\r\nIF NOT EXIST NO.TXT ECHO none\r\n"
                             "IF a==b ECHO same\r\nIF NOT a==b ECHO differ\r\nIF ERRORLEVEL x ECHO bad\r\n"}},
                  {"L.BAT"}, "three\r\nfound\r\nnone\r\ndiffer\r\nSyntax error\r\n", 3, {}},
        // IF's strings as MS-DOS 4.00 reads them: the first ends at a delimiter, then "==" must come.
        BatchCase{"if strings", {{"I.BAT", "@ECHO OFF\r\nIF \"a=b\"==\"a=b\" ECHO one\r\nIF c,d==c ECHO two\r\n"
                                           "IF x==xy ECHO three\r\nIF x=y ECHO four\r\nIF \"%1\"==\"\" ECHO five\r\n"
                                           "IF c,d==c,ECHO six\r\n,,ECHO seven\r\n"}},
                  {"I.BAT"}, "Syntax error\r\ntwo\r\nSyntax error\r\nfive\r\nsix\r\nseven\r\n", 0, {}},
        // CALL comes back, with the caller's ECHO; SHIFT; %% and variables.
        BatchCase{"call shift set",
                  {{"A.BAT", "@ECHO OFF\r\nCALL B.BAT x %2\r\nECHO back in %0 with %1\r\nSHIFT\r\nECHO then %1 %%1\r\n"
                             "SET Name=v a\r\nECHO [%NAME%] [%NONE%]\r\nSET NAME=\r\nECHO [%NAME%]\r\n"},
                   {"B.BAT", "ECHO OFF\r\nECHO in %0 %1 %2\r\n"}},
                  {"A.BAT", "p", "q"}, "in B.BAT x q\r\nback in A.BAT with p\r\nthen q %1\r\n[v a] []\r\n[]\r\n", 0, {}},
        // Without CALL the second batch file takes the first's place.
        BatchCase{"chaining", {{"A.BAT", "@ECHO OFF\r\nB 1\r\nECHO not reached\r\n"}, {"B.BAT", "ECHO b %1\r\n"}},
                  {"A.BAT"}, "b 1\r\n", 0, {}},
        // A CALLed file that starts another without CALL: the other ends back in the caller.
        BatchCase{"chaining in a called file",
                  {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nECHO back in A\r\n"}, {"B.BAT", "C 2\r\nECHO not reached\r\n"},
                   {"C.BAT", "ECHO c %1\r\n"}},
                  {"A.BAT"}, "c 2\r\nback in A\r\n", 0, {}},
        BatchCase{"for", {{"F.BAT", "@ECHO OFF\r\nFOR %%V IN (1 2,3) DO ECHO v%%V\r\nFOR %%F IN (*.COM) DO ECHO %%F\r\n"}},
                  {"F.BAT"}, "v1\r\nv2\r\nv3\r\nKOBU.COM\r\n", 0, {}},
        BatchCase{"pause rem cls", {{"P.BAT", "@ECHO OFF\r\nREM nothing\r\nCLS\r\nPAUSE\r\nPAUSE > NUL\r\n"}}, {"P.BAT"},
                  "Press any key to continue . . .\r\n\r\n", 0, {}},
        // The name ends at / and =; a NUL ends the line; the tail is cut to 126.
        BatchCase{"names and tails",
                  {{"N.BAT", "@ECHO OFF\r\nTAZU/M > A.TXT\r\nKOBU=X > B.TXT\r\nTAZU M\0 X > C.TXT\r\n"s +
                                 "TAZU M" + std::string(130, ' ') + "X > D.TXT\r\n"}},
                  {"N.BAT"}, TAZU_M + TAZU_M, 3, {{"A.TXT", TAZU_M}, {"C.TXT", ""}, {"D.TXT", ""}}},
        // Redirections: 8.3 names; ECHO's text keeps its blank where COMMAND.COM passes trailing blanks.
        BatchCase{"redirections",
                  {{"R.BAT", "@ECHO OFF\r\nECHO text >>LONGFILENAME.TEXT\r\nECHO. >>LONGFILENAME.TEXT\r\n"
                             ">X.TXT ECHO first\r\nTAZU M > NOSUB\\X.TXT\r\nTAZU M > \"A B\"\r\nTAZU M < NOFILE > IN.TXT\r\n"
                             "ECHO x < NOSUB\\Y.TXT\r\n"}},
                  {"R.BAT"}, "File creation error\r\nSyntax error\r\nFile not found\r\nPath not found\r\n", 0,
                  {{"LONGFILE.TEX", "text \r\n \r\n"}, {"X.TXT", "first\r\n"}, {"\"A", ""}, {"IN.TXT", ""}}},
        // Both DOSBoxes run a line whose output file they cannot make, its output on the console;
        // MS-DOS (measured on 4.00) runs nothing of it, and an internal command neither.
        BatchCase{"failed output on dosbox",
                  {{"R.BAT", "@ECHO OFF\r\nTAZU M > NOSUB\\X.TXT\r\nECHO x > X11.TXT.\r\n"}}, {"R.BAT"},
                  "Tazu.exe <multimode Mivo (VORNa Zelvana)>\r\n US and Japanese console, video modes.\r\n\r\n"
                  "Current video mode is 03h. \r\nx\r\n",
                  3, {{"X11.TXT", ""}}, "dosbox"},
        BatchCase{"failed output on dosbox-x",
                  {{"R.BAT", "@ECHO OFF\r\nKOBU L > nosub\\X.TXT\r\nECHO ran %ERRORLEVEL%\r\nECHO x > \"A B\"\r\n"}},
                  {"R.BAT"}, "File creation error - nosub\\X.TXT\r\nran\r\n", 25, {{"\"A", ""}}, "dosbox-x-dosv"},
        BatchCase{"failed output on ms-dos",
                  {{"R.BAT", "@ECHO OFF\r\nKOBU X > NUL\r\nKOBU L > A:X.TXT\r\nKOBU L >> NOSUB\\Z.TXT\r\nKOBU L > A*.TXT\r\n"
                             "ECHO x > .TXT\r\nKOBU L > LONGFILENAME.TEXT\r\n"}},
                  {"R.BAT"}, "File creation error\r\nFile creation error\r\nFile creation error\r\nFile creation error\r\n", 25,
                  {{"LONGFILE.TEX", "Kobu\r\n25\r\n"}}},
        // Both DOSBoxes run the line whose input file is missing; DOSBox 0.74 still writes its output file.
        BatchCase{"missing input on dosbox", {{"R.BAT", "@ECHO OFF\r\nTAZU M < NOFILE > IN.TXT\r\n"}}, {"R.BAT"}, "", 3,
                  {{"IN.TXT", "Tazu.exe <multimode Mivo (VORNa Zelvana)>\r\n US and Japanese console, video modes.\r\n\r\n"
                              "Current video mode is 03h. \r\n"}},
                  "dosbox"},
        BatchCase{"missing input on dosbox-x", {{"R.BAT", "@ECHO OFF\r\nKOBU M < NOFILE > IN.TXT\r\n"}}, {"R.BAT"},
                  "Kobu\r\n03h. \r\n", 3, {{"IN.TXT", ""}}, "dosbox-x-dosv"},
        // MS-DOS's SET wants one "=" on the line; its environment keeps 130 bytes
        // for SET's variables, and a SET that does not fit keeps what fits.
        BatchCase{"set and the environment's space",
                  {{"S.BAT", "@ECHO OFF\r\nSET V=old\r\nSET V=a=b\r\nECHO [%V%]\r\nECHO s> S.TXT\r\nSET W=x==y >> S.TXT\r\n"
                             "SET F=" + std::string(100, 'f') + "\r\nSET X=" + std::string(18, 'a') + "\r\nECHO [%X%]\r\n"
                             "SET X=" + std::string(19, 'b') + "\r\nECHO [%X%]\r\nSET F=\r\nSET X=\r\nSET Y=" +
                             std::string(100, 'y') + "\r\nECHO [%Y%]\r\n"}},
                  {"S.BAT"},
                  "Syntax error\r\n[old]\r\nSyntax error\r\n[" + std::string(18, 'a') + "]\r\nOut of environment space\r\n[" +
                      std::string(18, 'b') + "]\r\n[" + std::string(100, 'y') + "]\r\n",
                  0, {{"S.TXT", "s\r\n"}}},
        // The boot's own variables share the block: SET PATH= frees PATH='s six
        // bytes for SET's (measured on MS-DOS 4.00: 70 bytes fit behind A's 60, 71 do not).
        BatchCase{"a boot variable's bytes freed",
                  {{"E.BAT", "@ECHO OFF\r\nSET PATH=\r\nSET A=" + std::string(60, 'a') + "\r\nSET B=" +
                                 std::string(70, 'b') + "\r\nSET > ONE.TXT\r\nSET B=\r\nSET B=" + std::string(71, 'b') +
                                 "\r\nSET > TWO.TXT\r\n"}},
                  {"E.BAT"}, "Out of environment space\r\n", 0,
                  {{"ONE.TXT", "COMSPEC=C:\\COMMAND.COM\r\nA=" + std::string(60, 'a') + "\r\nB=" + std::string(70, 'b') + "\r\n"},
                   {"TWO.TXT", "COMSPEC=C:\\COMMAND.COM\r\nA=" + std::string(60, 'a') + "\r\nB=" + std::string(70, 'b') + "\r\n"}}},
        // DOSBox 0.74 takes "=" in a value; a SET that does not fit says so on
        // standard output and leaves the variable (1026 bytes for SET's).
        BatchCase{"set and the environment's space on dosbox",
                  {{"S.BAT", [] {
                        std::string text = "@ECHO OFF\r\nSET V=a=b\r\nECHO [%V%]\r\n";
                        for (char filler = '1'; filler <= '9'; ++filler)
                            text += "SET F"s + filler + "=" + std::string(100, 'f') + "\r\n";
                        return text + "SET X=old\r\nSET X=" + std::string(81, 'a') + "\r\nECHO [%X%]\r\nSET X=" +
                               std::string(82, 'b') + " >> M.TXT\r\nECHO [%X%]\r\n";
                    }()}},
                  {"S.BAT"}, "[a=b]\r\n[" + std::string(81, 'a') + "]\r\n[" + std::string(81, 'a') + "]\r\n", 0,
                  {{"M.TXT", "Not enough environment space left.\r\n"}}, "dosbox"},
        // MS-DOS splits parameters and FOR sets at "," and "=" too; both DOSBoxes at blanks only.
        BatchCase{"words split at delimiters", {{"W.BAT", "@ECHO OFF\r\nECHO [%1] [%2]\r\nFOR %%V IN (a=b) DO ECHO %%V\r\n"}},
                  {"W.BAT", "x,y"}, "[x] [y]\r\na\r\nb\r\n", 0, {}},
        BatchCase{"if strings on dosbox-x", {{"I.BAT", "@ECHO OFF\r\nIF c,d==c,d ECHO one\r\nIF c,d==c ECHO two\r\n"}},
                  {"I.BAT"}, "one\r\n", 0, {}, "dosbox-x-dosv"},
        BatchCase{"words split at blanks on dosbox-x", {{"W.BAT", "@ECHO OFF\r\nECHO [%1] [%2]\r\nFOR %%V IN (a=b) DO ECHO %%V\r\n"}},
                  {"W.BAT", "x,y"}, "[x,y] []\r\na=b\r\n", 0, {}, "dosbox-x-dosv"},
        BatchCase{"for set split at commas on dosbox-x", {{"W.BAT", "@ECHO OFF\r\nFOR %%V IN (a,b c=d) DO ECHO %%V\r\n"}},
                  {"W.BAT"}, "a\r\nb\r\nc=d\r\n", 0, {}, "dosbox-x-dosv"},
        // DOSBox 0.74's shell has no FOR, and names what it cannot run on standard output.
        BatchCase{"no FOR on dosbox", {{"F.BAT", "@ECHO OFF\r\nFOR %%V IN (1) DO ECHO %%V\r\nNOSUCH > OUT.TXT\r\n"}}, {"F.BAT"},
                  "Illegal command: FOR.\r\n", 0, {{"OUT.TXT", "Illegal command: NOSUCH.\r\n"}}, "dosbox"},
        // Both DOSBoxes write a syntax error to standard output, each in its words.
        BatchCase{"syntax error on dosbox", {{"S.BAT", "@ECHO OFF\r\nIF \"a=b\"==\"x\" ECHO no >> S.TXT\r\n"}}, {"S.BAT"}, "",
                  0, {{"S.TXT", "The syntax of the command is incorrect.\r\n"}}, "dosbox"},
        BatchCase{"syntax error on dosbox-x", {{"S.BAT", "@ECHO OFF\r\nIF \"a=b\"==\"x\" ECHO no >> S.TXT\r\n"}}, {"S.BAT"}, "",
                  0, {{"S.TXT", "Syntax error\r\n"}}, "dosbox-x-dosv"},
        BatchCase{"redirections on dosbox", {{"R.BAT", "@ECHO OFF\r\nECHO text >>F.TXT\r\nECHO. >>F.TXT\r\n"}}, {"R.BAT"}, "",
                  0, {{"F.TXT", "text\r\n\r\n"}}, "dosbox"},
        // Bad input: DOS's own messages, and pcsim's limits said plainly.
        BatchCase{"missing label and command",
                  {{"G.BAT", "@ECHO OFF\r\nNOSUCH\r\nGOTO NOWHERE\r\nECHO not reached\r\n"}}, {"G.BAT"},
                  "Bad command or file name\r\nLabel not found\r\n", 0, {}},
        BatchCase{"binary bytes", {{"B.BAT", "@ECHO OFF\r\n\x01\x02\xFF\x80 x\r\nECHO \x81\x40\r\n\x1A" "ECHO after the end\r\n"}},
                  {"B.BAT"}, "Bad command or file name\r\n\x81\x40\r\n", 0, {}},
        BatchCase{"a line of 10,000 characters", {{"W.BAT", "@ECHO OFF\r\nECHO " + std::string(10000, 'w') + "\r\nECHO next\r\n"}},
                  {"W.BAT"}, std::string(122, 'w') + "\r\nnext\r\n", 0, {}},
        BatchCase{"endless", {{"L.BAT", "@ECHO OFF\r\n:TOP\r\nGOTO TOP\r\n"}}, {"L.BAT"}, "", pcsim::EXIT_FAULT, {}},
        BatchCase{"a batch file past its limit", {{"B.BAT", std::string(pcsim::BATCH_FILE_MAX_BYTES + 1, 'x')}}, {"B.BAT"}, "",
                  pcsim::EXIT_USAGE, {}},
        BatchCase{"calls without end", {{"C.BAT", "@ECHO OFF\r\nCALL C\r\n"}}, {"C.BAT"}, "", pcsim::EXIT_USAGE, {}}),
    [](const testing::TestParamInfo<BatchCase>& info) { return test_name(info.param.name); });

// The limits' messages name the batch file's line and say what happened.
TEST(BatchFiles, LimitsAreSaidPlainly)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    write_file(drive / "L.BAT", "@ECHO OFF\r\n:TOP\r\nGOTO TOP\r\n");
    write_file(drive / "C.BAT", "CALL C\r\n");
    const PcsimResult endless = run_pcsim({"--drive", drive.string(), "L.BAT"});
    EXPECT_NE(endless.err.find("L.BAT line 3: the batch files ran 100000 lines without ending"), std::string::npos)
        << endless.err;
    write_file(drive / "U.BAT", filling_variable(53));
    const PcsimResult full = run_pcsim({"--drive", drive.string(), "U.BAT"});
    EXPECT_NE(full.err.find("U.BAT line 4: a variable fills COMMAND.COM's line buffer of 127 bytes, where MS-DOS 4.00 "
                            "hangs, so pcsim stopped there"),
              std::string::npos)
        << full.err;
    const PcsimResult deep = run_pcsim({"--drive", drive.string(), "--json", "C"});
    EXPECT_NE(deep.err.find("C line 1: CALL C would nest batch files more than 32 deep"), std::string::npos) << deep.err;
}

// When the batch files end, by a GOTO to no label or by their last line,
// ECHO is as it was before the first of them.
TEST(BatchFiles, TheEchoOfThePromptComesBack)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    write_file(drive / "G.BAT", "@ECHO OFF\r\nGOTO NOWHERE\r\n");
    write_file(drive / "session.txt", "G.BAT\nECHO\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\>G.BAT\nLabel not found\r\nERRORLEVEL 0\n\nC:\\>ECHO\nECHO is on\r\nERRORLEVEL 0\n\n");
    // So does a batch file that another took the place of.
    write_file(drive / "A.BAT", "@ECHO OFF\r\nB\r\n");
    write_file(drive / "B.BAT", "@REM\r\n");
    write_file(drive / "session.txt", "A.BAT\nECHO\n");
    const PcsimResult chained = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(chained.out, "C:\\>A.BAT\nERRORLEVEL 0\n\nC:\\>ECHO\nECHO is on\r\nERRORLEVEL 0\n\n");
}

// Measured on MS-DOS 4.00 (COMMAND < a file of the two lines): a batch
// file typed after one that ended in an empty line echoes its first line
// behind a blank line, as any batch file's first.
TEST(BatchFiles, ABatchFileTypedAfterAnEmptyLine)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    write_file(drive / "A.BAT", "ECHO a\r\n\r\n");
    write_file(drive / "B.BAT", "ECHO b\r\n");
    write_file(drive / "session.txt", "A.BAT\nB.BAT\n");
    const PcsimResult run = run_pcsim(
        {"--raw", "--machine", "msdos4-qemu", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "A:\\>A.BAT\n\r\nA>ECHO a\r\na\r\n\r\nA>\r\nERRORLEVEL 0\n\n"
                       "A:\\>B.BAT\n\r\nA>ECHO b\r\nb\r\nERRORLEVEL 0\n\n");
}

// Internal commands end as programs do: a batch file of them alone keeps
// the machine in --state.
TEST(BatchFiles, InternalCommandsAloneKeepTheState)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    const fs::path state = scratch_directory("pcsim_batch") / "pc.json";
    write_file(drive / "E.BAT", "@ECHO x\r\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "--state", state.string(), "E.BAT"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "x\r\n");
    EXPECT_TRUE(fs::exists(state));
}

// A batch file of exactly the limit's lines runs to its end; one line more stops.
TEST(BatchFiles, LinesRunUpToTheLimit)
{
    for (const uint64_t lines : {pcsim::BATCH_LINE_LIMIT, pcsim::BATCH_LINE_LIMIT + 1}) {
        const fs::path drive = scratch_directory("pcsim_batch");
        std::string text = "@ECHO OFF\r\n";
        for (uint64_t line = 2; line < lines; ++line)
            text += "REM\r\n";
        write_file(drive / "R.BAT", text + "ECHO end\r\n");
        const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "R.BAT"});
        if (lines == pcsim::BATCH_LINE_LIMIT) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "end\r\n");
        } else {
            EXPECT_EQ(run.status, pcsim::EXIT_FAULT) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

// CALLs as deep as the limit run; one deeper stops there. Each of
// C1.BAT to C33.BAT calls the next, and C<depth>.BAT says it was reached.
TEST(BatchFiles, CallsNestUpToTheLimit)
{
    for (const size_t depth : {pcsim::CALL_DEPTH_LIMIT, pcsim::CALL_DEPTH_LIMIT + 1}) {
        const fs::path drive = scratch_directory("pcsim_batch");
        for (size_t file = 1; file < depth; ++file)
            write_file(drive / ("C" + std::to_string(file) + ".BAT"), "@CALL C" + std::to_string(file + 1) + "\r\n");
        write_file(drive / ("C" + std::to_string(depth) + ".BAT"), "@ECHO reached\r\n");
        const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "C1.BAT"});
        if (depth == pcsim::CALL_DEPTH_LIMIT) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "reached\r\n");
        } else {
            EXPECT_EQ(run.status, pcsim::EXIT_USAGE);
            EXPECT_TRUE(run.err.find("would nest batch files more than 32 deep") != std::string::npos) << run.err;
        }
    }
}

// A GOTO to no label ends the batch files, and pcsim says why.
TEST(BatchFiles, AMissingLabelIsSaid)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    write_file(drive / "G.BAT", "@ECHO OFF\r\nGOTO NOWHERE\r\nECHO not reached\r\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "G.BAT"});
    EXPECT_EQ(run.out, "Label not found\r\n");
    EXPECT_EQ(run.err, "pcsim: G.BAT line 2: GOTO NOWHERE: Label not found; DOS ends the batch files there\n");
}

// A program named by a path of this system in another case is found.
TEST(BatchFiles, AHostPathInAnotherCaseIsFound)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    fs::copy_file(KOBU_COM, drive / "KOBU.COM");
    const PcsimResult run = run_pcsim({"--raw", (drive / "kobu.com").string(), "M"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "Kobu\r\n03h. \r\n");
    // Where two files differ in case only, the one spelled as looked for
    // (the name as typed, with the extension tried) is taken.
    fs::copy_file(TAZU_EXE, drive / "TAZU.COM");
    fs::copy_file(KOBU_COM, drive / "tazu.COM");
    const PcsimResult twin = run_pcsim({"--raw", (drive / "tazu").string(), "M"});
    EXPECT_EQ(twin.out, "Kobu\r\n03h. \r\n") << twin.err;
    // A name with an extension no program has is refused as such.
    const PcsimResult text = run_pcsim({"--raw", (drive / "NOTES.TXT").string()});
    EXPECT_EQ(text.status, pcsim::EXIT_USAGE);
    EXPECT_NE(text.err.find("not a program; COMMAND.COM runs .COM, .EXE and .BAT files only"), std::string::npos) << text.err;
}

// A session line may name a batch file; its screen stands between the
// prompt line and the ERRORLEVEL, and --json keeps to one object a program.
TEST(BatchFiles, RunFromASession)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    fs::copy_file(TAZU_EXE, drive / "TAZU.EXE");
    write_file(drive / "M.BAT", "@ECHO OFF\r\nTAZU M > NUL\r\nECHO done\r\nTAZU M > NUL\r\n");
    // IF and CALL work at the prompt too; GOTO there is taken and does nothing.
    write_file(drive / "session.txt", "M\nECHO hi\nIF NOT ERRORLEVEL 4 ECHO low\nGOTO M\nCALL M\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\>M\ndone\r\nERRORLEVEL 3\n\nC:\\>ECHO hi\nhi\r\nERRORLEVEL 3\n\n"
                       "C:\\>IF NOT ERRORLEVEL 4 ECHO low\nlow\r\nERRORLEVEL 3\n\nC:\\>GOTO M\nERRORLEVEL 3\n\n"
                       "C:\\>CALL M\ndone\r\nERRORLEVEL 3\n\n");
    const PcsimResult json = run_pcsim({"--json", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 4) << json.out;
    // SET too, which lists what it set.
    write_file(drive / "session.txt", "SET V=1\nSHIFT\nSET > S.TXT\nFOR %A IN (x) DO ECHO %A> F.TXT\n"); // SHIFT, a batch file's alone, does nothing here
    EXPECT_EQ(run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()}).status, 0);
    EXPECT_TRUE(read_file(drive / "S.TXT").find("\r\nV=1\r\n") != std::string::npos) << read_file(drive / "S.TXT");
    EXPECT_EQ(read_file(drive / "F.TXT"), "x\r\n"); // FOR too, with its variable's single %
    // PAUSE goes on at once at the prompt too; a command DOS cannot find gets its note.
    write_file(drive / "session.txt", "PAUSE\nNOSUCH\n");
    const PcsimResult typed = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(typed.out, "C:\\>PAUSE\nPress any key to continue . . .\r\n\r\nERRORLEVEL 0\n\n"
                         "C:\\>NOSUCH\nBad command or file name\r\nERRORLEVEL 0\n\n");
    EXPECT_NE(typed.err.find("session.txt line 2: NOSUCH: Bad command or file name (no .COM, .EXE or .BAT of that name in " +
                             drive.string() + ")\n"),
              std::string::npos)
        << typed.err;
}

// A session's prompt names the machine's drive, and a program's name may
// carry that drive's letter in either case (MS-DOS 4.00 on QEMU: A:).
TEST(BatchFiles, SessionPromptNamesTheMachinesDrive)
{
    struct OnDrive {
        std::string machine;
        std::string line;
        std::string prompt;
    };
    for (const OnDrive& on : {OnDrive{"default", "c:kobu L", "C:\\>"}, OnDrive{"dosbox", "C:\\KOBU.COM L", "C:\\>"},
                              OnDrive{"msdos4-qemu", "a:kobu L", "A:\\>"},
                              OnDrive{"msdos4-qemu", "A:\\KOBU.COM L", "A:\\>"}}) {
        const fs::path drive = scratch_directory("pcsim_batch");
        fs::copy_file(KOBU_COM, drive / "KOBU.COM");
        write_file(drive / "session.txt", on.line + "\n");
        const PcsimResult run = run_pcsim(
            {"--raw", "--machine", on.machine, "--drive", drive.string(), "--session", (drive / "session.txt").string()});
        EXPECT_EQ(run.status, 0) << on.machine << " " << on.line << ": " << run.err;
        EXPECT_EQ(run.out, on.prompt + on.line + "\nKobu\r\n25\r\nERRORLEVEL 25\n\n") << on.machine << " " << on.line;
    }
}

} // namespace

// A session line that starts a batch file with its output redirected: the
// file is emptied (>) or made (>>) as the batch file starts, and its lines
// show as without the redirection.
TEST(BatchFiles, RedirectedFromASessionLine)
{
    const fs::path drive = scratch_directory("pcsim_batch");
    fs::copy_file(TAZU_EXE, drive / "TAZU.EXE");
    write_file(drive / "M.BAT", "@ECHO OFF\r\nTAZU M > NUL\r\nECHO done\r\n");
    write_file(drive / "F.TXT", "old\r\n");
    write_file(drive / "session.txt", "M.BAT > F.TXT\nM >> G.TXT\n");
    const PcsimResult run = run_pcsim({"--raw", "--drive", drive.string(), "--session", (drive / "session.txt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\>M.BAT > F.TXT\ndone\r\nERRORLEVEL 3\n\nC:\\>M >> G.TXT\ndone\r\nERRORLEVEL 3\n\n");
    for (const char* name : {"F.TXT", "G.TXT"}) {
        EXPECT_TRUE(fs::exists(drive / name)) << name;
        EXPECT_EQ(read_file(drive / name), "") << name;
    }
}
