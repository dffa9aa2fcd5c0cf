// The machine-file reader's messages and bounds, and the host files the
// simulated PC reads and writes, at the edges the named machines do not
// reach: each wrong field with the whole message a user reads, the
// lead-byte table on each side of each memory region it may lie in, a
// file of exactly the size limit, a CP932 byte that is no character, and
// a file written without touching the process's umask.
#include "simulated_pc/console_text.h"
#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_file.h"
#include "simulated_pc/output_file.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string refusal_of(const std::string& text)
{
    try {
        sim::parse_machine_file(text);
    } catch (const sim::MachineFileError& error) {
        return error.what();
    }
    return "";
}

std::string zeros(size_t count)
{
    std::string list = "[";
    for (size_t i = 0; i < count; ++i)
        list += i == 0 ? "0" : ",0";
    return list + "]";
}

TEST(MachineFileEdges, EachWrongFieldByItsWholeMessage)
{
    const std::string byte = "field `nlsfunc`: expected a whole number from 0 to 255, found ";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"nlsfunc": 255})", ""},
        {R"({"nlsfunc": 255.0})", byte + "255.0, a whole number written with a decimal point or an exponent; write 255"},
        {R"({"nlsfunc": 0.0})", byte + "0.0, a whole number written with a decimal point or an exponent; write 0"},
        {R"({"nlsfunc": 1e2})", byte + "100.0, a whole number written with a decimal point or an exponent; write 100"},
        {R"({"nlsfunc": 2.5})", byte + "a fraction, 2.5"},
        {R"({"nlsfunc": 255.5})", "field `nlsfunc`: 255.5 is out of range (0 to 255)"},
        {R"({"nlsfunc": -0.5})", "field `nlsfunc`: -0.5 is out of range (0 to 255)"},
        {R"({"nlsfunc": 256})", "field `nlsfunc`: 256 is out of range (0 to 255)"},
        {R"({"nlsfunc": -1})", "field `nlsfunc`: -1 is out of range (0 to 255)"},
        {R"({"nlsfunc": -0})", ""}, // zero all the same, though the parser holds it as a signed number
        {R"({"nlsfunc": 1,})", "not valid JSON: parse error at line 1, column 15: syntax error while parsing object key - "
                               "unexpected '}'; expected string literal (byte 15)"},
        {R"({"nlsfunc": 18446744073709551615})", "field `nlsfunc`: 18446744073709551615 is out of range (0 to 255)"},
        {R"({"nlsfunc": "x"})", byte + "a string"},
        {R"({"nlsfunc": true})", byte + "true or false"},
        {R"({"nlsfunc": null})", byte + "null"},
        {R"({"nlsfunc": []})", byte + "an array"},
        {R"({"nlsfunc": {}})", byte + "an object"},
        {R"({"code_page": 65535})", ""},
        {R"({"code_page": 65536})", "field `code_page`: 65536 is out of range (0 to 65535)"},
        {R"({"code_page_settable": 1})", "field `code_page_settable`: expected true or false, found a number"},
        {R"({"code_page_settable": 1.5})", "field `code_page_settable`: expected true or false, found a fraction"},
        {R"({"bios_modes": 3})", "field `bios_modes`: expected an array, found a number"},
        {R"({"bios_modes": [3, 256]})", "field `bios_modes[1]`: 256 is out of range (0 to 255)"},
        {R"({"lead_table": "none"})",
         "field `lead_table`: expected an array of bytes, \"absent\" or \"segment0\", found \"none\""},
        {R"({"lead_table": 5})", "field `lead_table`: expected an array of bytes, \"absent\" or \"segment0\", found a number"},
        {R"({"lead_table": "absent"})", ""},
        {R"({"lead_table": "segment0"})", ""},
        {"{\"lead_table\": " + zeros(9) + "}",
         "field `lead_table`: 9 bytes; the table needs from 10 to 256 bytes from position -2 on (length word, two "
         "ranges, end pair, one more range)"},
        {"{\"lead_table\": " + zeros(10) + "}", ""},
        {"{\"lead_table\": " + zeros(256) + "}", ""},
        {"{\"lead_table\": " + zeros(257) + "}",
         "field `lead_table`: 257 bytes; the table needs from 10 to 256 bytes from position -2 on (length word, two "
         "ranges, end pair, one more range)"},
        {R"({"lead_table": [0,0,0,0,0,0,0,0,0,256]})", "field `lead_table[9]`: 256 is out of range (0 to 255)"},
        {R"({"dos": {"major": 7, "colour": 1}})",
         "field `dos.colour`: unknown field (known: type_probe_answered, major, minor, oem, print_string_keeps_al)"},
        {R"({"dos": 5})", "field `dos`: expected an object, found a number"},
        {R"({"colour": 5})", "field `colour`: unknown field"},
        {R"({"nlsfunc": 1, "nlsfunc": 2})", "field `nlsfunc`: is given twice; a field may appear once"},
        {R"({"dos": {"major": 6, "major": 7}})", "field `dos.major`: is given twice; a field may appear once"},
        {R"({"vesa_mode_bytes": [[256, 18], [70000, 3]]})", "field `vesa_mode_bytes[1][0]`: 70000 is out of range (0 to 65535)"},
        {R"({"vesa_mode_bytes": [[256, 256]]})", "field `vesa_mode_bytes[0][1]`: 256 is out of range (0 to 255)"},
        {R"({"mode": 3, "dos": {"major": 6}, "mode": 3})", "field `mode`: is given twice; a field may appear once"},
        // the first fault stops the reading: what follows it is not read
        {R"({"nlsfunc": 1, "nlsfunc": 2,})", "field `nlsfunc`: is given twice; a field may appear once"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(refusal_of(text), message) << text;
}

// The table, from its length word (position -2) to its last byte, lies in
// DOS's low memory, in upper memory or in the high memory area; a byte
// outside any of them is refused.
TEST(MachineFileEdges, LeadTableInsideDosMemory)
{
    const struct {
        uint16_t segment, offset;
        bool inside;
    } cases[] = {
        {0x0050, 0x0002, true},  {0x0050, 0x0001, false}, // the first byte of low memory, 00500h
        {0x1000, 0xFFF8, true},  {0x1000, 0xFFF9, false}, // its last, 1FFFFh
        {0xC000, 0x0002, true},  {0xC000, 0x0001, false}, // upper memory from C0000h
        {0xF000, 0xFFF8, true},  {0xF000, 0xFFF9, false}, // to FFFFFh
        {0xFFFF, 0x0012, true},  {0xFFFF, 0x0011, false}, // the high memory area from 100000h
        {0xFFFF, 0xFFF8, true},  {0xFFFF, 0xFFF9, false}, // to 10FFEFh
    };
    for (const auto& [segment, offset, inside] : cases) {
        sim::Machine machine = sim::default_machine(); // a table of 10 bytes
        machine.lead_table_segment = segment;
        machine.lead_table_offset = offset;
        std::string message;
        try {
            sim::check_machine(machine);
        } catch (const sim::MachineFileError& error) {
            message = error.what();
        }
        EXPECT_EQ(message.empty(), inside) << std::hex << segment << ":" << offset << " " << message;
    }
    sim::Machine machine = sim::default_machine();
    machine.lead_table_segment = 0xF000;
    machine.lead_table_offset = 0xFFF9;
    try {
        sim::check_machine(machine);
        ADD_FAILURE() << "accepted";
    } catch (const sim::MachineFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "field `lead_table_segment`: with `lead_table_offset`, the table's bytes lie at FFFF7h-100000h, "
                  "outside DOS's memory, 00500h-1FFFFh, C0000h-FFFFFh or 100000h-10FFEFh");
    }
    machine.lead_table_segment = 0x1000;
    try {
        sim::check_machine(machine);
        ADD_FAILURE() << "accepted";
    } catch (const sim::MachineFileError& error) {
        EXPECT_NE(std::string(error.what()).find("the table's bytes lie at 1FFF7h-20000h, outside"), std::string::npos)
            << error.what();
    }
    // a table absent or at segment 0 lies nowhere
    machine.lead_table_kind = sim::LeadTableKind::absent;
    EXPECT_NO_THROW(sim::check_machine(machine));
}

TEST(HostFiles, ReadToExactlyTheLimit)
{
    const auto folder = scratch_directory("host_files");
    write_file(folder / "ten", "0123456789");
    const sim::InputFile whole = sim::read_input_file((folder / "ten").string(), 10);
    EXPECT_EQ(whole.bytes, "0123456789");
    EXPECT_FALSE(whole.longer);
    const sim::InputFile cut = sim::read_input_file((folder / "ten").string(), 9, true);
    EXPECT_EQ(cut.bytes, "012345678");
    EXPECT_TRUE(cut.longer);
    EXPECT_THROW(sim::read_input_file((folder / "ten").string(), 9), sim::InputFileError);
    // far longer than the limit: read to the limit alone
    write_file(folder / "hundred", std::string(100, 'h'));
    const sim::InputFile first = sim::read_input_file((folder / "hundred").string(), 9, true);
    EXPECT_EQ(first.bytes, std::string(9, 'h'));
    EXPECT_TRUE(first.longer);
    // a file larger than the first buffer, read whole
    const std::string large(100000, 'x');
    write_file(folder / "large", large);
    EXPECT_EQ(sim::read_input_file((folder / "large").string(), 100000).bytes, large);
    EXPECT_THROW(sim::read_input_file((folder / "missing").string(), 10), sim::InputFileError);
    EXPECT_THROW(sim::read_input_file(folder.string(), 10), sim::InputFileError);
}

// A pipe (pcsim --machine <(...)) gives no size to start from: its
// buffer grows as it fills, to the limit and not past it.
TEST(HostFiles, APipeReadPastTheFirstBuffer)
{
    const struct {
        size_t written;
        size_t limit;
    } cases[] = {{10000, 100000}, {10000, 10000}, {10000, 5000}, {4096, 4096}};
    for (const auto& [written, limit] : cases) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::string bytes(written, 'p');
        bytes.back() = 'q';
        // all of it fits in the pipe, so it is written, and the write end
        // closed, before the read begins
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(ends[1]);
        const sim::InputFile input =
            sim::read_input_file("/proc/self/fd/" + std::to_string(ends[0]), limit, true);
        ::close(ends[0]);
        EXPECT_EQ(input.bytes, bytes.substr(0, limit)) << written << " bytes, limit " << limit;
        EXPECT_EQ(input.longer, written > limit) << written << " bytes, limit " << limit;
    }
}

// A pipe whose writer has not written yet: the read waits for it, as a
// pipe's reader should, instead of taking the empty pipe for an error.
TEST(HostFiles, APipeWrittenLaterIsWaitedFor)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([write_end = ends[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(write_end, "late", 4), 4);
        ::close(write_end);
    });
    std::string bytes;
    try {
        bytes = sim::read_input_file("/proc/self/fd/" + std::to_string(ends[0]), 100).bytes;
    } catch (const sim::InputFileError& error) {
        ADD_FAILURE() << error.what();
    }
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(bytes, "late");
}

namespace {
void ignore_signal(int) {}
} // namespace

// A write that a signal interrupts before any byte went is made again.
TEST(HostFiles, AWriteInterruptedBySignalIsMadeAgain)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Fill the pipe, so that the next write waits until a reader drains it.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    size_t filled = 0;
    for (char block[4096] = {}; ::write(ends[1], block, sizeof block) > 0;)
        filled += sizeof block;
    for (char byte = 0; ::write(ends[1], &byte, 1) == 1;)
        ++filled;
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);

    struct sigaction action {};
    action.sa_handler = ignore_signal; // no SA_RESTART: the waiting write ends with EINTR
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
    const pthread_t writing_thread = ::pthread_self();
    size_t drained = 0;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(writing_thread, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char block[4096];
        for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;)
            drained += size_t(got);
    });
    const std::string bytes(10000, 'w');
    const bool written = sim::write_all(ends[1], bytes);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &before, nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(drained, filled + bytes.size());
}

// With standard input closed a file written may get descriptor 0, which
// is a file like any other.
TEST(HostFiles, WrittenWithStandardInputClosed)
{
    const auto path = scratch_directory("host_files_fd0") / "out.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        try {
            sim::write_file_atomically(path.string(), "hello");
            sim::append_to_file(path.string() + ".log", "more"); // descriptor 0 is free again
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(path), "hello");
}

// A folder the user may enter but not write is refused before anything
// is written; run as nobody when the tests run as root, whom no
// permission stops.
TEST(HostFiles, AFolderWithoutWriteIsRefused)
{
    const auto folder = scratch_directory("host_files_read_only");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    const std::string expected = "folder " + folder.string() + ": " + std::strerror(EACCES);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        try {
            sim::check_writable_file((folder / "new.txt").string());
        } catch (const sim::OutputFileError& error) {
            ::_exit(error.what() == expected ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: accepted, 2: another message, 3: could not become nobody";
}

TEST(HostFiles, Cp932BytesThatAreNoCharacter)
{
    EXPECT_EQ(sim::cp932_to_utf8("A\x82\xA0" "B"), "A\xE3\x81\x82" "B"); // あ
    EXPECT_EQ(sim::cp932_to_utf8("A\xFF" "B"), "A?B");
    EXPECT_EQ(sim::cp932_to_utf8("A\xFF\xFF" "B"), "A??B");
    EXPECT_EQ(sim::cp932_to_utf8("AB\x82"), "AB?"); // a lead byte cut off at the end
    // longer than the conversion's buffer
    EXPECT_EQ(sim::cp932_to_utf8(std::string(1000, '\xFF')), std::string(1000, '?'));
    EXPECT_EQ(sim::cp932_to_utf8(std::string(300, 'a')), std::string(300, 'a'));
}

// A conversion gives back what it took: a thousand of them leave the
// heap as they found it (a converter left open costs some hundreds of
// bytes each).
TEST(HostFiles, ConversionsKeepNoMemory)
{
    sim::cp932_to_utf8("warm up"); // the conversion module loads once
    sim::utf8_to_cp932("warm up");
    const size_t before = ::mallinfo2().uordblks;
    for (int conversion = 0; conversion < 1000; ++conversion) {
        sim::cp932_to_utf8("A\x82\xA0");
        sim::utf8_to_cp932("A\xE3\x81\x82");
    }
    const size_t after = ::mallinfo2().uordblks;
    EXPECT_LT(after, before + 10000) << before << " bytes in use before, " << after << " after";
}

TEST(HostFiles, WrittenAsTheUmaskSaysAndTheUmaskKept)
{
    const auto folder = scratch_directory("host_files_write");
    const mode_t before = ::umask(027);
    const std::string path = (folder / "out.txt").string();
    sim::write_file_atomically(path, "hello");
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, mode_t(027));
    EXPECT_EQ(read_file(path), "hello");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, mode_t(0640));
    // a name the system refuses, not a folder's fault
    try {
        sim::check_writable_file((folder / std::string(300, 'n')).string());
        ADD_FAILURE() << "accepted";
    } catch (const sim::OutputFileError& error) {
        EXPECT_EQ(std::string(error.what()), "File name too long");
    }
    EXPECT_NO_THROW(sim::check_writable_file(path));
    // a file where a folder should be
    try {
        sim::check_writable_file(path + "/new.txt");
        ADD_FAILURE() << "accepted";
    } catch (const sim::OutputFileError& error) {
        EXPECT_EQ(std::string(error.what()), std::strerror(ENOTDIR));
    }
    // a write the file refuses
    EXPECT_THROW(sim::append_to_file("/dev/full", "x"), sim::OutputFileError);
    // a file that cannot be opened, named with the reason
    try {
        sim::append_to_file((folder / "missing" / "log.txt").string(), "x");
        ADD_FAILURE() << "accepted";
    } catch (const sim::OutputFileError& error) {
        EXPECT_EQ(std::string(error.what()), std::strerror(ENOENT));
    }
    EXPECT_NO_THROW(sim::check_writable_file((folder / "new.txt").string()));
}

// Appending makes the file if it is missing and writes behind what it holds.
TEST(HostFiles, AppendedBehindWhatTheFileHolds)
{
    const auto path = scratch_directory("host_files_append") / "LOG.TXT";
    sim::append_to_file(path.string(), "first\r\n");
    sim::append_to_file(path.string(), "second\r\n");
    EXPECT_EQ(read_file(path), "first\r\nsecond\r\n");
}

// A file that stat() takes for a file but whose read fails is refused with
// the system's reason: /proc/self/mem, whose offset 0 is no mapped address.
TEST(HostFiles, AReadThatFailsIsRefused)
{
    try {
        sim::read_input_file("/proc/self/mem", 100);
        ADD_FAILURE() << "accepted";
    } catch (const sim::InputFileError& error) {
        EXPECT_EQ(std::string(error.what()), std::strerror(EIO));
    }
}

TEST(HostFiles, ARenameRefusedIsAnErrorAndLeavesNoTemporary)
{
    const auto folder = scratch_directory("host_files_rename");
    // a folder where the file should go: the rename onto it is refused
    const auto taken = folder / "taken";
    std::filesystem::create_directory(taken);
    try {
        sim::write_file_atomically(taken.string(), "hello");
        ADD_FAILURE() << "reported as written";
    } catch (const sim::OutputFileError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("renaming " + (folder / ".taken.").string(), 0), 0u) << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken"});
}

} // namespace
