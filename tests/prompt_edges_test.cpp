// The DOS prompt as pcsim reads a typed line, and the escapes of --tail,
// at the edges the sessions do not reach: each escape of C, the device
// names, paths that climb with "..", and the order COMMAND.COM looks for a
// program's file in.
#include "tests/support/test_files.h"
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/drive_folder.h"
#include "tools/pcsim/runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Turns a refusal into its text so that a test can compare the whole message. An accepted tail
// gives "", which equals none of the expected messages, so a missing refusal fails the check too.
// An exception of another type is not caught here and fails the test.
std::string escape_refusal(const std::string& typed)
{
    try {
        pcsim::decode_tail_escapes(typed);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

TEST(PromptEdges, TailEscapes)
{
    // The bytes are std::string because a tail may hold a zero byte. An expected value with one is
    // built with an explicit length, since construction from a bare literal would stop at the
    // zero. In \08 the octal escape ends before the 8, which is no octal digit, leaving byte 0 and
    // the character 8.
    const struct {
        std::string typed;
        std::string bytes;
    } cases[] = {
        {"plain", "plain"},
        {R"(\a\b\e\f\n\r\t\v)", "\a\b\x1B\f\n\r\t\v"},
        {R"(\\\'\"\?)", "\\'\"?"},
        {R"(\x41)", "A"},
        {R"(\x414)", "A4"},     // two digits at most: the third is a character
        {R"(\x4)", "\x04"},     // one will do
        {R"(\xfF)", "\xFF"},    // either case
        {R"(\xab\xAB)", "\xAB\xAB"},
        {R"(\x0g)", std::string("\x00g", 2)},
        {R"(\x9)", "\x09"},
        {R"(\101)", "A"},
        {R"(\1010)", "A0"},     // three octal digits at most
        {R"(\7)", "\x07"},
        {R"(\08)", std::string("\x00", 1) + "8"},
        {R"(\377)", "\xFF"},
    };
    for (const auto& [typed, bytes] : cases)
        EXPECT_EQ(pcsim::decode_tail_escapes(typed), bytes) << typed;
    // Octal 400 is 256, one more than a byte holds; \377, which is 255, is the highest accepted in
    // the table above.
    EXPECT_EQ(escape_refusal(R"(\400)"), "an octal escape above \\377 is no byte");
    EXPECT_EQ(escape_refusal(R"(\xg)"), "\\x needs one or two hexadecimal digits");
    EXPECT_EQ(escape_refusal(R"(\x)"), "\\x needs one or two hexadecimal digits");
    EXPECT_EQ(escape_refusal(R"(\q)"), "unknown escape \\q");
    // An 8 directly after the backslash starts no octal escape, so it is refused like any unknown
    // letter.
    EXPECT_EQ(escape_refusal(R"(\8)"), "unknown escape \\8");
    EXPECT_EQ(escape_refusal("A\\"), "a \\ at the end of the tail escapes nothing");
}

// Gives the PromptError's text, or "" when the line is read without one. Callers that search for
// part of a message also fail on "", since find then returns npos.
std::string command_refusal(const std::string& line, const std::filesystem::path& drive)
{
    try {
        pcsim::read_command_line(line, sim::default_machine(), pcsim::DriveFolder(drive.string()));
    } catch (const pcsim::PromptError& error) {
        return error.what();
    }
    return "";
}

TEST(PromptEdges, DevicesInAnyFolderAndWithAnyExtension)
{
    const auto drive = scratch_directory("prompt_devices");
    // The test makes no SUB folder, yet SUB\NUL must still be the device. Case, a trailing colon,
    // an extension and a drive must not change that either.
    for (const std::string device : {"NUL", "nul", "NUL:", "nul.txt", "SUB\\NUL", "C:\\NUL.DAT", "NUL:.X"}) {
        const auto command = pcsim::read_command_line("TAZU > " + device, sim::default_machine(), pcsim::DriveFolder(drive.string()));
        // The ASSERTs end the test before an empty optional is dereferenced below.
        ASSERT_TRUE(command.has_value()) << device;
        ASSERT_TRUE(command->output.has_value()) << device;
        EXPECT_EQ(command->output->kind, pcsim::Redirection::Kind::nul) << device;
    }
    const auto con = pcsim::read_command_line("TAZU <con:", sim::default_machine(), pcsim::DriveFolder(drive.string()));
    ASSERT_TRUE(con && con->input);
    EXPECT_EQ(con->input->kind, pcsim::Redirection::Kind::con);
    // These names are recognised as devices and refused with an error; they must not quietly
    // become files of the same name.
    for (const std::string device : {"PRN", "AUX", "LPT1", "LPT3", "COM1", "COM4", "com2.txt"})
        EXPECT_NE(command_refusal("TAZU > " + device, drive).find("the simulated PC has no device"), std::string::npos)
            << device;
    // names that only begin like a device are files
    for (const std::string name : {"NULL", "CONS", "LPT4", "COM5", "NU"}) {
        const auto command = pcsim::read_command_line("TAZU > " + name, sim::default_machine(), pcsim::DriveFolder(drive.string()));
        ASSERT_TRUE(command && command->output) << name;
        EXPECT_EQ(command->output->kind, pcsim::Redirection::Kind::file) << name;
    }
}

TEST(PromptEdges, PathsThatClimb)
{
    const auto drive = scratch_directory("prompt_paths");
    std::filesystem::create_directories(drive / "SUB" / "DEEP");
    write_file(drive / "TAZU.EXE", "MZ");
    write_file(drive / "SUB" / "KOBU.COM", "\x90");
    // Path equality compares the elements and does not consult the disk, so the ".." must be gone
    // from the result: SUB/../TAZU.EXE would not equal the expected path.
    EXPECT_EQ(pcsim::find_typed_program("SUB\\..\\TAZU.EXE", pcsim::DriveFolder(drive.string())), drive / "TAZU.EXE");
    // Two steps up from SUB\DEEP reach the root, where TAZU, typed without an extension, is found
    // as TAZU.EXE.
    EXPECT_EQ(pcsim::find_typed_program("C:\\SUB\\DEEP\\..\\..\\TAZU", pcsim::DriveFolder(drive.string())), drive / "TAZU.EXE");
    EXPECT_EQ(pcsim::find_typed_program("..\\..\\TAZU.EXE", pcsim::DriveFolder(drive.string())), drive / "TAZU.EXE"); // the root's parent is the root
    // The typed lower case must come back in the folder's own spelling: "." stays in SUB, ".."
    // leaves DEEP, and kobu is matched to KOBU.COM.
    EXPECT_EQ(pcsim::find_typed_program("sub\\.\\deep\\..\\kobu", pcsim::DriveFolder(drive.string())), drive / "SUB" / "KOBU.COM");
    EXPECT_EQ(pcsim::find_typed_program("\\SUB\\\\KOBU.COM", pcsim::DriveFolder(drive.string())), drive / "SUB" / "KOBU.COM");
    // A path that ends at a folder, or in a backslash, names no program.
    EXPECT_THROW(pcsim::find_typed_program("SUB\\..", pcsim::DriveFolder(drive.string())), pcsim::PromptError);
    EXPECT_THROW(pcsim::find_typed_program("SUB\\", pcsim::DriveFolder(drive.string())), pcsim::PromptError);
    EXPECT_THROW(pcsim::find_typed_program("D:TAZU", pcsim::DriveFolder(drive.string())), pcsim::PromptError);
    // EXPECT_THROW would not show the message, so the exception is caught by hand; ADD_FAILURE
    // covers the case where nothing is thrown. The message must name the missing folder, not the
    // program.
    try {
        pcsim::find_typed_program("NONE\\TAZU", pcsim::DriveFolder(drive.string()));
        ADD_FAILURE() << "found";
    } catch (const pcsim::PromptError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Path not found (no folder NONE in ", 0), 0u) << error.what();
    }
}

// The files are added from the lowest rank to the highest and stay in place, so each lookup shows
// the newcomer winning over those already there.
TEST(PromptEdges, ComBeforeExeBeforeBat)
{
    const auto drive = scratch_directory("prompt_order");
    write_file(drive / "PROG.BAT", "@ECHO OFF\r\n");
    EXPECT_EQ(pcsim::find_typed_program("prog", pcsim::DriveFolder(drive.string())), drive / "PROG.BAT");
    write_file(drive / "PROG.EXE", "MZ");
    EXPECT_EQ(pcsim::find_typed_program("prog", pcsim::DriveFolder(drive.string())), drive / "PROG.EXE");
    write_file(drive / "PROG.COM", "\x90");
    EXPECT_EQ(pcsim::find_typed_program("prog", pcsim::DriveFolder(drive.string())), drive / "PROG.COM");
    // With all three files present, a typed extension picks its own file and the search order no
    // longer matters.
    EXPECT_EQ(pcsim::find_typed_program("PROG.EXE", pcsim::DriveFolder(drive.string())), drive / "PROG.EXE");
    EXPECT_EQ(pcsim::find_typed_program("prog.bat", pcsim::DriveFolder(drive.string())), drive / "PROG.BAT");
    // Neither file was written, and PROG under another extension must not stand in for PROG.TXT.
    EXPECT_THROW(pcsim::find_typed_program("PROG.TXT", pcsim::DriveFolder(drive.string())), pcsim::PromptError);
    EXPECT_THROW(pcsim::find_typed_program("OTHER.COM", pcsim::DriveFolder(drive.string())), pcsim::PromptError);
    try {
        pcsim::find_typed_program("tazu", pcsim::DriveFolder(drive.string()));
        ADD_FAILURE() << "found";
    } catch (const pcsim::PromptError& error) {
        EXPECT_NE(std::string(error.what()).find("no .COM, .EXE or .BAT of that name in"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("; the host build is host:tazu"), std::string::npos);
    }
}

TEST(PromptEdges, TheLinesParts)
{
    const auto drive = scratch_directory("prompt_line");
    write_file(drive / "IN.TXT", "x");
    const auto command = pcsim::read_command_line("  TAZU 3 >>out.txt <in.txt  ", sim::default_machine(), pcsim::DriveFolder(drive.string()));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->program, "TAZU");
    // Taking out both redirections leaves the blank after the 3, the one between them and the two
    // at the end: four in all.
    EXPECT_EQ(command->tail, " 3    "); // the blanks around the redirections stay
    ASSERT_TRUE(command->output && command->input);
    EXPECT_TRUE(command->output->append);
    // No OUT.TXT exists yet, so the upper case comes from the prompt and not from a file on disk.
    EXPECT_EQ(command->output->path, drive / "OUT.TXT");
    EXPECT_EQ(command->input->path, drive / "IN.TXT");
    // With this setting off, the trailing blanks and the tab go, but the blank before the 3
    // remains.
    sim::Machine dropping = sim::default_machine();
    dropping.trailing_blanks_in_tail = false;
    EXPECT_EQ(pcsim::read_command_line("TAZU 3 \t ", dropping, pcsim::DriveFolder(drive.string()))->tail, " 3");
    // A blank line is no error: it gives an empty optional, whereas a redirection without a
    // program, below, throws.
    EXPECT_FALSE(pcsim::read_command_line(" \t", sim::default_machine(), pcsim::DriveFolder(drive.string())).has_value());
    // A ; is a delimiter like the blank, not a remark: MS-DOS 4.00 runs ";ECHO x" (measured).
    const auto behind_semicolon = pcsim::read_command_line("; a remark", sim::default_machine(), pcsim::DriveFolder(drive.string()));
    ASSERT_TRUE(behind_semicolon.has_value());
    EXPECT_EQ(behind_semicolon->program, "a");
    EXPECT_EQ(behind_semicolon->tail, " remark");
    EXPECT_NE(command_refusal("TAZU | MORE", drive).find("a pipe (|)"), std::string::npos);
    EXPECT_EQ(command_refusal("> OUT", drive), "no program's name beside the redirection");
    EXPECT_EQ(command_refusal("TAZU >", drive), "the redirection > names no file");
    // The message quotes the operator as typed, and a blank after it does not count as a name.
    EXPECT_EQ(command_refusal("TAZU >> ", drive), "the redirection >> names no file");
    // DOS still runs the program when its input file is missing: the
    // redirection fails, and says why.
    const auto missing = pcsim::read_command_line("TAZU < MISSING.TXT", sim::default_machine(),
                                                  pcsim::DriveFolder(drive.string()));
    ASSERT_TRUE(missing && missing->input);
    // The failure travels in the redirection, with its reason in problem, so the command itself is
    // still returned.
    EXPECT_EQ(missing->input->kind, pcsim::Redirection::Kind::failed);
    EXPECT_NE(missing->input->problem.find("File not found"), std::string::npos) << missing->input->problem;
}

} // namespace
