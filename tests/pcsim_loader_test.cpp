// The shapes of program DOS loads, at their edges, and the --trace text
// of a few runs, pinned as a user reads them.
#include "tests/support/pcsim_in_process.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The simulated PC's memory behind the PSP at 2000h, in paragraphs.
constexpr uint32_t FREE_PARAGRAPHS = (pcsim::CONVENTIONAL_MEMORY_END - pcsim::PSP_SEGMENT * 16) / 16;
constexpr uint16_t LOAD_SEGMENT = pcsim::PSP_SEGMENT + 0x10;
constexpr uint32_t MZ_HEADER_BYTES = 48;

void put_word(Bytes& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

uint16_t word_at(const Bytes& bytes, size_t offset)
{
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

// An MZ file: a three-paragraph header (relocations at 1Ch, room for five),
// then `module_bytes` of load module, each byte its offset's low byte;
// CS:IP 0000h:0000h, SS:SP 0000h:0100h unless given.
struct Mz {
    uint32_t module_bytes = 16;
    uint16_t min_paragraphs = 0;
    std::vector<std::pair<uint16_t, uint16_t>> relocations; // segment:offset in the module
    std::optional<uint16_t> last_page_field;                // the header's word at 02h, else as the size says
    uint16_t cs = 0, ss = 0, sp = 0x0100;

    Bytes file() const
    {
        constexpr uint32_t header = MZ_HEADER_BYTES;
        Bytes bytes(header + module_bytes);
        for (uint32_t at = 0; at < module_bytes; ++at)
            bytes[header + at] = uint8_t(at);
        bytes[0] = 'M';
        bytes[1] = 'Z';
        const uint32_t size = header + module_bytes;
        put_word(bytes, 0x02, last_page_field ? *last_page_field : uint16_t(size % 512));
        put_word(bytes, 0x04, uint16_t((size + 511) / 512));
        put_word(bytes, 0x06, uint16_t(relocations.size()));
        put_word(bytes, 0x08, header / 16);
        put_word(bytes, 0x0A, min_paragraphs);
        put_word(bytes, 0x0E, ss);
        put_word(bytes, 0x10, sp);
        put_word(bytes, 0x16, cs);
        put_word(bytes, 0x18, 0x1C);
        for (size_t entry = 0; entry < relocations.size(); ++entry) {
            put_word(bytes, 0x1C + entry * 4, relocations[entry].second);
            put_word(bytes, 0x1E + entry * 4, relocations[entry].first);
        }
        return bytes;
    }
};

struct Shape {
    std::string name;
    Bytes file;
    std::string refusal; // the whole message, or "" when DOS loads it
    uint32_t image_bytes = 0;
    uint32_t block_paragraphs = 0;
    uint16_t cs = 0, ss = 0, sp = 0;
    std::vector<std::pair<size_t, uint16_t>> words; // image offset, the word there after loading
};

// A file DOS refuses to load, with the whole message.
Shape refused(std::string name, Bytes file, std::string refusal)
{
    Shape shape;
    shape.name = std::move(name);
    shape.file = std::move(file);
    shape.refusal = std::move(refusal);
    return shape;
}

std::ostream& operator<<(std::ostream& out, const Shape& shape)
{
    return out << shape.name;
}

class Loads : public testing::TestWithParam<Shape> {};

TEST_P(Loads, AsDosLoadsIt)
{
    const Shape& shape = GetParam();
    if (!shape.refusal.empty()) {
        try {
            pcsim::load_program(shape.file);
            ADD_FAILURE() << "loaded, but DOS refuses it: " << shape.refusal;
        } catch (const pcsim::LoadError& error) {
            EXPECT_EQ(std::string(error.what()), shape.refusal);
        }
        return;
    }
    const pcsim::LoadedProgram program = pcsim::load_program(shape.file);
    EXPECT_EQ(program.image.size(), shape.image_bytes);
    EXPECT_EQ(program.block_paragraphs, shape.block_paragraphs);
    EXPECT_EQ(program.cs, shape.cs);
    EXPECT_EQ(program.ss, shape.ss);
    EXPECT_EQ(program.sp, shape.sp);
    for (const auto& [offset, word] : shape.words)
        EXPECT_EQ(word_at(program.image, offset), word) << "at " << offset;
}

std::vector<Shape> shapes()
{
    constexpr uint32_t COM_MAX = 0x10000 - 0x100 - 2; // the PSP in front, DOS's zero word on top
    const Bytes largest_com(COM_MAX, 0x90);

    Mz relocated;
    relocated.module_bytes = 0x40;
    relocated.relocations = {{0x0000, 0x0004}, {0x0002, 0x0006}}; // the second at offset 26h
    relocated.cs = 0x0001;
    relocated.ss = 0x0001;
    relocated.sp = 0x0030;

    Mz full_last_page; // 1024 bytes: two pages, the last one full
    constexpr uint32_t FULL_MODULE = 1024 - MZ_HEADER_BYTES;
    full_last_page.module_bytes = FULL_MODULE;
    full_last_page.last_page_field = 0;
    Mz last_page_512 = full_last_page;
    last_page_512.last_page_field = 512;

    // 17 bytes of module take 2 paragraphs; the PSP takes 10h.
    Mz exactly_free;
    exactly_free.module_bytes = 17;
    exactly_free.min_paragraphs = uint16_t(FREE_PARAGRAPHS - 0x10 - 2);
    Mz paragraph_more = exactly_free;
    ++paragraph_more.min_paragraphs;
    // The table starts at 1Ch of the 48-byte header: 5 entries of 4 bytes fill it, a 6th runs past it.
    Mz relocations_past_header;
    relocations_past_header.relocations.assign(6, {0, 0});
    // A file of 511 bytes: its last page holds 511 of them.
    Mz last_page_511;
    last_page_511.module_bytes = 511 - MZ_HEADER_BYTES;
    // A header and no module: loaded, there is nowhere to start it.
    Mz no_module;
    no_module.module_bytes = 0;
    // 32 bytes take 2 paragraphs, not 3.
    Mz whole_paragraphs_free = exactly_free;
    whole_paragraphs_free.module_bytes = 32;

    Bytes relocated_words = relocated.file();
    // A header of one paragraph, too short for the header's own fields.
    Bytes short_header = Mz().file();
    put_word(short_header, 0x08, 1);
    return {
        Shape{"com_of_the_largest_size", largest_com, "", COM_MAX, 0x1000, pcsim::PSP_SEGMENT, pcsim::PSP_SEGMENT,
              0xFFFE, {}},
        refused("com_a_byte_larger", Bytes(COM_MAX + 1, 0x90),
                "a .COM program of 65279 bytes does not fit in one segment behind the PSP"),
        Shape{"exe_with_relocations", relocated_words, "", 0x40, 0x10 + 4, LOAD_SEGMENT + 1, LOAD_SEGMENT + 1, 0x0030,
              // each patched word: what the file held, plus the load segment
              {{0x04, uint16_t(0x0504 + LOAD_SEGMENT)}, {0x26, uint16_t(0x2726 + LOAD_SEGMENT)}, {0x08, 0x0908}}},
        // the module's last word, the file's last two bytes, is loaded too
        Shape{"exe_whose_last_page_is_full", full_last_page.file(), "", FULL_MODULE, 0x10 + FULL_MODULE / 16,
              LOAD_SEGMENT, LOAD_SEGMENT, 0x0100,
              {{FULL_MODULE - 2, uint16_t((FULL_MODULE - 1) % 256 * 256 + (FULL_MODULE - 2) % 256)}}},
        refused("exe_with_a_last_page_of_512", last_page_512.file(), "the MZ header gives an impossible image size"),
        Shape{"exe_whose_last_page_holds_511_bytes", last_page_511.file(), "", 511 - MZ_HEADER_BYTES,
              0x10 + (511 - MZ_HEADER_BYTES + 15) / 16, LOAD_SEGMENT, LOAD_SEGMENT, 0x0100, {}},
        refused("exe_whose_header_is_one_paragraph", short_header, "the MZ header's size lies outside the file's image"),
        refused("exe_of_its_signature_alone", Bytes{'M', 'Z'}, "the MZ header is cut short"),
        refused("exe_of_a_header_alone", no_module.file(),
                "the entry point 2010:0000 lies outside the load module (0 bytes from 2010:0000)"),
        Shape{"exe_needing_exactly_the_free_memory", exactly_free.file(), "", 17, FREE_PARAGRAPHS, LOAD_SEGMENT,
              LOAD_SEGMENT, 0x0100, {}},
        Shape{"exe_of_whole_paragraphs_needing_exactly_the_free_memory", whole_paragraphs_free.file(), "", 32,
              FREE_PARAGRAPHS, LOAD_SEGMENT, LOAD_SEGMENT, 0x0100, {}},
        refused("exe_whose_relocations_run_past_its_header", relocations_past_header.file(),
                "the relocation table lies outside the MZ header"),
        refused("exe_needing_a_paragraph_more", paragraph_more.file(),
                "the program needs " + std::to_string((FREE_PARAGRAPHS + 1) * 16) +
                    " bytes of memory; the simulated PC has " + std::to_string(FREE_PARAGRAPHS * 16) + " free"),
    };
}

INSTANTIATE_TEST_SUITE_P(Shapes, Loads, testing::ValuesIn(shapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

// INT 20h ends a program with ERRORLEVEL 0, and DOS takes the program to
// end from CS, which must hold its PSP. A .COM's RET pops the zero word
// DOS pushed and so lands on the INT 20h at PSP:0000h.
struct IntTwenty {
    std::string name;
    std::string image;
    int status;
    std::string err_part; // in standard error; "" for a clean end
};

std::ostream& operator<<(std::ostream& out, const IntTwenty& run)
{
    return out << run.name;
}

class IntTwentyRuns : public testing::TestWithParam<IntTwenty> {};

TEST_P(IntTwentyRuns, EndsAsDosEndsIt)
{
    const IntTwenty& run = GetParam();
    const std::filesystem::path program = scratch_directory("pcsim_loader") / (run.name + ".COM");
    write_file(program, run.image);
    const PcsimResult result = run_pcsim({"--json", program.string()});
    EXPECT_EQ(result.status, run.status) << result.err;
    if (run.err_part.empty())
        EXPECT_EQ(result.err, "");
    else
        EXPECT_NE(result.err.find(run.err_part), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, IntTwentyRuns,
    testing::Values(
        // RET
        IntTwenty{"RetThroughTheZeroWord", "\xC3", 0, ""},
        // MOV AX,CS; INC AX; PUSH AX; PUSH 00F8h; RETF; then INT 20h at
        // (PSP+1):00F8h, the same byte as PSP:0108h
        IntTwenty{"CsNotThePsp", std::string("\x8C\xC8\x40\x50\x68\xF8\x00\xCB\xCD\x20", 10), 125,
                  "fault: INT 20h with CS 2001h, not the PSP's segment 2000h"}),
    [](const testing::TestParamInfo<IntTwenty>& info) { return info.param.name; });

struct TracedRun {
    std::string name;
    std::vector<std::string> arguments;
    std::string trace;
};

std::ostream& operator<<(std::ostream& out, const TracedRun& run)
{
    return out << run.name;
}

class Traces : public testing::TestWithParam<TracedRun> {};

TEST_P(Traces, ReadAsWrittenHere)
{
    const TracedRun& run = GetParam();
    std::vector<std::string> arguments = {"--raw", "--trace"};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    const PcsimResult result = run_pcsim(arguments);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.err, run.trace);
}

const std::string fixture = std::string(FIXTURE_DIR) + "/trace_services.com";
const std::string kobu_refusing_x = "get_lead_byte_table() -> 0C00h:0100h\n"
                                    "probe_dos_type() -> carry set\n"
                                    "get_version() -> 05h 00h\n"
                                    "nlsfunc_query() -> FFh\n"
                                    "print_string(\"Kobu\\x0D\\x0A\")\n"
                                    "print_string(\"Error.\\x0D\\x0A\")\n"
                                    "terminate(04h)\n";

INSTANTIATE_TEST_SUITE_P(
    Golden, Traces,
    testing::Values(TracedRun{"default", {fixture},
                              "get_version() -> 05h 00h\n"
                              "get_lead_byte_table() -> 0C00h:0100h\n"
                              "get_global_code_page() -> 932\n"
                              "get_mode() -> 03h\n"
                              "print_string(\"Hi\\x09there\\x0D\\x0A\")\n"
                              "terminate(04h)\n"},
                    TracedRun{"dosbox", {"--machine", "dosbox", fixture},
                              "get_version() -> 05h 00h\n"
                              "get_lead_byte_table() -> C80Dh:0000h\n"
                              "get_global_code_page() -> 437\n"
                              "get_mode() -> 03h\n"
                              "print_string(\"Hi\\x09there\\x0D\\x0A\")\n"
                              "terminate(04h)\n"},
                    TracedRun{"host_build", {"--tail", " X", "host:kobu"}, kobu_refusing_x},
                    TracedRun{"dos_executable", {"--tail", " X", KOBU_COM}, kobu_refusing_x}),
    [](const testing::TestParamInfo<TracedRun>& info) { return info.param.name; });

// The video BIOS's answers a report reads are traced too: KOBU L's status
// lines and rows, on a machine with the status-line service (one line and
// 24 rows) and on one without it (none and 25 rows), 25 lines on both.
TEST(Traces, ALineCountReadsStatusLinesAndRows)
{
    const struct {
        const char* machine;
        std::string probes; // up to the banner
        std::string video;  // what the count is made of
    } cases[] = {
        {"default",
         "get_lead_byte_table() -> 0C00h:0100h\nprobe_dos_type() -> carry set\nget_version() -> 05h 00h\n"
         "nlsfunc_query() -> FFh\n",
         "status_line_count() -> 01h\nread_rows_minus_one() -> 17h\n"},
        {"dosbox",
         "get_lead_byte_table() -> C80Dh:0000h\nprobe_dos_type() -> carry set\nget_version() -> 05h 00h\n"
         "nlsfunc_query() -> 00h\n",
         "status_line_count() -> 00h\nread_rows_minus_one() -> 18h\n"},
    };
    for (const auto& [machine, probes, video] : cases) {
        const PcsimResult result = run_pcsim({"--raw", "--trace", "--machine", machine, "--tail", " L", KOBU_COM});
        EXPECT_EQ(result.status, 25) << machine << "\n" << result.err;
        EXPECT_EQ(result.err, probes + "print_string(\"Kobu\\x0D\\x0A\")\n" + video +
                                  "print_char(32h)\nprint_char(35h)\nprint_string(\"\\x0D\\x0A\")\nterminate(19h)\n")
            << machine;
    }
}

} // namespace
