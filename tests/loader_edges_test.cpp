// The loader at the edges no other fixture reaches: each file here is
// built by a function, so that a shape is one line of the table and its
// bytes are plain to read.
#include "tests/support/test_files.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t LOAD_SEGMENT = pcsim::PSP_SEGMENT + 0x10;

void put_word(Bytes& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

uint16_t word_at(const Bytes& bytes, size_t offset)
{
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

// An .EXE of a two-paragraph header (the relocation table at 1Ch, room for
// one entry) and `module` bytes of load module, each byte its offset's low
// byte; the header's fields as given.
struct Exe {
    uint32_t module = 32;
    const char* signature = "MZ";
    int pages = -1;          // the header's page count; -1: as the size says
    uint16_t min_paragraphs = 0;
    uint16_t ss = 0, sp = 0x0020, cs = 0, ip = 0;
    int relocation = -1;     // the module offset of the one relocation, or none
    uint32_t trailing = 0;   // bytes behind the image (an overlay)

    Bytes file() const
    {
        const uint32_t size = 32 + module;
        Bytes bytes(size + trailing, 0xCC);
        for (uint32_t at = 0; at < module; ++at)
            bytes[32 + at] = uint8_t(at);
        for (uint32_t at = 2; at < 32; ++at)
            bytes[at] = 0;
        bytes[0] = uint8_t(signature[0]);
        bytes[1] = uint8_t(signature[1]);
        put_word(bytes, 0x02, uint16_t(size % 512));
        put_word(bytes, 0x04, uint16_t(pages >= 0 ? pages : (size + 511) / 512));
        put_word(bytes, 0x06, relocation >= 0 ? 1 : 0);
        put_word(bytes, 0x08, 2);
        put_word(bytes, 0x0A, min_paragraphs);
        put_word(bytes, 0x0E, ss);
        put_word(bytes, 0x10, sp);
        put_word(bytes, 0x14, ip);
        put_word(bytes, 0x16, cs);
        put_word(bytes, 0x18, 0x1C);
        if (relocation >= 0)
            put_word(bytes, 0x1C, uint16_t(relocation));
        return bytes;
    }
};

std::string refusal(const Bytes& file)
{
    try {
        pcsim::load_program(file);
    } catch (const pcsim::LoadError& error) {
        return error.what();
    }
    return "";
}

TEST(LoaderEdges, SignedZmLoadsAsAnExe)
{
    Exe exe;
    exe.signature = "ZM";
    const pcsim::LoadedProgram program = pcsim::load_program(exe.file());
    EXPECT_TRUE(program.exe);
    EXPECT_EQ(program.image.size(), 32u);
    EXPECT_EQ(program.cs, LOAD_SEGMENT);
    // "MM" and "ZZ" are no signature: a .COM, whose image is the file
    Exe mm = exe;
    mm.signature = "MM";
    EXPECT_FALSE(pcsim::load_program(mm.file()).exe);
    Exe zz = exe;
    zz.signature = "ZZ";
    EXPECT_EQ(pcsim::load_program(zz.file()).image, zz.file());
    // one byte "M" alone is a .COM too
    EXPECT_FALSE(pcsim::load_program(Bytes{'M'}).exe);
}

TEST(LoaderEdges, HeaderFieldsAtTheirBounds)
{
    Exe zero_pages;
    zero_pages.pages = 0;
    EXPECT_EQ(refusal(zero_pages.file()), "the MZ header gives an impossible image size");

    Exe one_page; // 64 bytes in one page: the smallest count that holds it
    one_page.pages = 1;
    EXPECT_EQ(refusal(one_page.file()), "");
    Exe two_pages = one_page; // a page more than the file holds
    two_pages.pages = 2;
    EXPECT_NE(refusal(two_pages.file()).find("bytes, the MZ header promises"), std::string::npos);

    const Bytes whole = one_page.file();
    EXPECT_EQ(refusal(Bytes(whole.begin(), whole.begin() + 0x1B)), "the MZ header is cut short");
    EXPECT_EQ(refusal(Bytes(whole.begin(), whole.begin() + 0x1C)),
              "the file holds 28 bytes, the MZ header promises 64");
}

TEST(LoaderEdges, StackOfAWholeSegment)
{
    // SP 0000h: the first push goes to the top of a 64 KB segment, which
    // must lie inside the program's memory.
    Exe exe;
    exe.sp = 0x0000;
    exe.min_paragraphs = 0x1000 - 2; // the module's 2 paragraphs and this: 64 KB from the load segment
    const pcsim::LoadedProgram program = pcsim::load_program(exe.file());
    EXPECT_EQ(program.sp, 0x0000);
    EXPECT_EQ(program.block_end_linear(), uint32_t(LOAD_SEGMENT) * 16 + 0x10000);
    Exe short_of_it = exe;
    --short_of_it.min_paragraphs;
    EXPECT_NE(refusal(short_of_it.file()).find("the stack " + std::string("2010:0000") + " lies outside"),
              std::string::npos)
        << refusal(short_of_it.file());

    // the stack's top on the block's last byte, and one past it
    Exe top;
    top.sp = 0x0020 + 0x10 * 3; // module 2 paragraphs + 3 more
    top.min_paragraphs = 3;
    EXPECT_EQ(refusal(top.file()), "");
    ++top.sp;
    EXPECT_NE(refusal(top.file()).find("lies outside the program's memory"), std::string::npos);
    // a stack of one word at the image's start is the least there is
    Exe low;
    low.sp = 2;
    EXPECT_EQ(refusal(low.file()), "");
    low.sp = 1;
    EXPECT_NE(refusal(low.file()).find("lies outside the program's memory"), std::string::npos);
}

TEST(LoaderEdges, EntryPointOnTheModulesBytes)
{
    Exe last;
    last.ip = 31;
    EXPECT_EQ(refusal(last.file()), "");
    Exe past = last;
    past.ip = 32;
    EXPECT_NE(refusal(past.file()).find("the entry point 2010:0020 lies outside the load module (32 bytes from 2010:0000)"),
              std::string::npos)
        << refusal(past.file());
    Exe below;
    below.cs = 0xFFFF; // the paragraph in front of the load segment
    below.ip = 15;
    EXPECT_NE(refusal(below.file()).find("the entry point 200F:000F lies outside"), std::string::npos)
        << refusal(below.file());
}

TEST(LoaderEdges, RelocationOnTheModulesLastWord)
{
    Exe exe;
    exe.relocation = 30; // the word at 30-31, the module's last
    const pcsim::LoadedProgram program = pcsim::load_program(exe.file());
    EXPECT_EQ(word_at(program.image, 30), uint16_t(0x1F1E + LOAD_SEGMENT));
    EXPECT_EQ(word_at(program.image, 28), 0x1D1C); // its neighbour as it was
    exe.relocation = 31; // half of it behind the module
    EXPECT_EQ(refusal(exe.file()), "relocation 0 points outside the load module");
}

// The program's memory is filled up to its end and not past it: the
// paragraph behind the block (PSP:0002h names it) keeps what was there,
// the zeros of a fresh machine, as DOS leaves memory it did not give.
TEST(LoaderEdges, MemoryFilledToTheBlocksEndAlone)
{
    for (const uint16_t min_paragraphs : {uint16_t(0x0002), uint16_t(0x0100)}) {
        Exe exe;
        exe.min_paragraphs = min_paragraphs;
        exe.sp = 0x0040;
        Bytes file = exe.file();
        // MOV AX,[0002h]; MOV ES,AX; MOV AL,ES:[0000h]; OR AL,ES:[000Fh];
        // MOV AH,4Ch; INT 21h: the exit code is the first and the last byte of
        // the paragraph behind the block, OR-ed
        const Bytes code = {0xA1, 0x02, 0x00, 0x8E, 0xC0, 0x26, 0xA0, 0x00, 0x00,
                            0x26, 0x0A, 0x06, 0x0F, 0x00, 0xB4, 0x4C, 0xCD, 0x21};
        std::copy(code.begin(), code.end(), file.begin() + 32);
        const pcsim::LoadedProgram program = pcsim::load_program(file);
        sim::SimulatedPc pc;
        const pcsim::DosRun run = pcsim::run_dos_program(pc, program);
        EXPECT_FALSE(run.fault) << *run.fault;
        EXPECT_EQ(pc.exit_code, std::optional<uint8_t>(0x00)) << min_paragraphs;
    }
}

TEST(LoaderEdges, TextIsNoProgram)
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string refused = "a text (printable characters in lines), not a program";
    EXPECT_EQ(refusal(text("ECHO HELLO\r\n")), refused);
    EXPECT_EQ(refusal(text("ECHO HELLO\r\n\x1A")), refused); // DOS's end-of-file mark at the end
    EXPECT_EQ(refusal(text("ECHO\tHELLO\n")), refused);
    // 1Ah anywhere else, a control character, DEL, or no line end: a program
    EXPECT_EQ(refusal(text("ECHO \x1A HELLO\r\n")), "");
    EXPECT_EQ(refusal(text("ECHO\x01HELLO\r\n")), "");
    EXPECT_EQ(refusal(text("ECHO\x7FHELLO\r\n")), "");
    EXPECT_EQ(refusal(text("ECHO HELLO")), "");
    EXPECT_EQ(refusal(text("\x01" "ECHO HELLO\r\n")), ""); // the first byte counts too
    EXPECT_EQ(refusal(text("ECHO HELLO\r\n\x01")), ""); // and the last
    EXPECT_EQ(refusal(text("~}|{ \x82\xA0\r\n")), refused); // bytes from 80h up: a Japanese text is one too
    EXPECT_EQ(refusal(Bytes{}), "an empty file, not a program");
}

TEST(LoaderEdges, OverlayPastTheSizeLimit)
{
    const auto folder = scratch_directory("loader_edges");
    // An .EXE may carry more than DOS ever reads: kept to the limit.
    Exe exe;
    exe.trailing = uint32_t(pcsim::PROGRAM_FILE_MAX_BYTES);
    const Bytes file = exe.file();
    write_file(folder / "BIG.EXE", std::string(file.begin(), file.end()));
    const Bytes read = pcsim::read_program_file((folder / "BIG.EXE").string());
    EXPECT_EQ(read.size(), pcsim::PROGRAM_FILE_MAX_BYTES);
    EXPECT_TRUE(pcsim::load_program(read).exe);
    // The same bytes with no MZ header: no .COM is that large.
    std::string com(file.begin(), file.end());
    com[0] = 0x90;
    write_file(folder / "BIG.COM", com);
    try {
        pcsim::read_program_file((folder / "BIG.COM").string());
        ADD_FAILURE() << "read";
    } catch (const pcsim::LoadError& error) {
        EXPECT_NE(std::string(error.what()).find("no MZ header: no .COM program is"), std::string::npos);
    }
    // a file of exactly the limit is read whole either way
    com.resize(pcsim::PROGRAM_FILE_MAX_BYTES);
    write_file(folder / "LIMIT.COM", com);
    EXPECT_EQ(pcsim::read_program_file((folder / "LIMIT.COM").string()).size(), pcsim::PROGRAM_FILE_MAX_BYTES);
    // a batch file is refused by its name, in any case
    write_file(folder / "RUN.bat", "@ECHO OFF\r\n");
    EXPECT_THROW(pcsim::read_program_file((folder / "RUN.bat").string()), pcsim::LoadError);
}

} // namespace
