#include "tools/pcsim/loader.h"

#include "simulated_pc/host_text.h"
#include "simulated_pc/input_file.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace pcsim {

namespace {

// Offsets of the MZ header's words.
constexpr size_t MZ_LAST_PAGE_BYTES = 0x02; // bytes in the last 512-byte page, 0: all 512
constexpr size_t MZ_PAGES = 0x04;           // 512-byte pages of the file's image
constexpr size_t MZ_RELOCATIONS = 0x06;     // entries in the relocation table
constexpr size_t MZ_HEADER_PARAGRAPHS = 0x08;
constexpr size_t MZ_MIN_PARAGRAPHS = 0x0A;  // memory needed behind the load module
constexpr size_t MZ_SS = 0x0E;              // relative to the load segment
constexpr size_t MZ_SP = 0x10;
constexpr size_t MZ_IP = 0x14;
constexpr size_t MZ_CS = 0x16;              // relative to the load segment
constexpr size_t MZ_RELOCATION_TABLE = 0x18;
constexpr size_t MZ_HEADER_MIN_BYTES = 0x1C;

constexpr uint32_t PSP_PARAGRAPHS = 0x10;
constexpr uint32_t COM_BLOCK_PARAGRAPHS = 0x1000; // the whole segment: the stack lives at its top

uint16_t word_at(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

std::string address(uint16_t segment, uint16_t offset)
{
    return sim::hex(segment, 4) + ":" + sim::hex(offset, 4);
}

// DOS takes either order of the signature.
bool has_mz_signature(const std::vector<uint8_t>& file)
{
    return file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

uint32_t available_paragraphs(uint16_t psp_segment)
{
    return (CONVENTIONAL_MEMORY_END - uint32_t(psp_segment) * 16) / 16;
}

// Printable characters in lines, perhaps ended by DOS's end-of-file mark:
// a text, which no .COM program is (its code has bytes outside these).
bool looks_like_text(const std::vector<uint8_t>& file)
{
    bool line_end = false;
    for (size_t at = 0; at < file.size(); ++at) {
        const uint8_t byte = file[at];
        if (byte == '\r' || byte == '\n')
            line_end = true;
        else if (byte == 0x1A && at + 1 == file.size())
            continue;
        else if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return false;
    }
    return line_end;
}

LoadedProgram load_com(const std::vector<uint8_t>& file, uint16_t psp_segment)
{
    // DOS would jump into whatever memory holds at PSP:0100h.
    if (file.empty())
        throw LoadError("an empty file, not a program");
    if (looks_like_text(file))
        throw LoadError("a text (printable characters in lines), not a program");
    // The image, the PSP and the stack word DOS pushes share one segment.
    if (file.size() > 0x10000 - 0x100 - 2)
        throw LoadError("a .COM program of " + std::to_string(file.size()) +
                        " bytes does not fit in one segment behind the PSP");
    LoadedProgram program;
    program.psp_segment = psp_segment;
    program.block_paragraphs = COM_BLOCK_PARAGRAPHS;
    program.image = file;
    program.cs = program.ss = psp_segment;
    program.ip = 0x0100;
    program.sp = 0xFFFE;
    return program;
}

LoadedProgram load_exe(const std::vector<uint8_t>& file, uint16_t psp_segment)
{
    if (file.size() < MZ_HEADER_MIN_BYTES)
        throw LoadError("the MZ header is cut short");
    const uint32_t pages = word_at(file, MZ_PAGES);
    const uint32_t last_page_bytes = word_at(file, MZ_LAST_PAGE_BYTES);
    if (pages == 0 || last_page_bytes > 511)
        throw LoadError("the MZ header gives an impossible image size");
    const uint32_t image_bytes = last_page_bytes == 0 ? pages * 512 : (pages - 1) * 512 + last_page_bytes;
    const uint32_t header_bytes = uint32_t(word_at(file, MZ_HEADER_PARAGRAPHS)) * 16;
    if (header_bytes < MZ_HEADER_MIN_BYTES || header_bytes > image_bytes)
        throw LoadError("the MZ header's size lies outside the file's image");
    // Memory first: read_program_file keeps only as much of a file as any
    // load module could use, so a promise larger than that is this error.
    const uint32_t needed_paragraphs =
        PSP_PARAGRAPHS + (image_bytes - header_bytes + 15) / 16 + word_at(file, MZ_MIN_PARAGRAPHS);
    if (needed_paragraphs > available_paragraphs(psp_segment))
        throw LoadError("the program needs " + std::to_string(needed_paragraphs * 16) +
                        " bytes of memory; the simulated PC has " +
                        std::to_string(available_paragraphs(psp_segment) * 16) + " free");
    if (image_bytes > file.size())
        throw LoadError("the file holds " + std::to_string(file.size()) + " bytes, the MZ header promises " +
                        std::to_string(image_bytes));

    LoadedProgram program;
    program.exe = true;
    program.psp_segment = psp_segment;
    program.image.assign(file.begin() + header_bytes, file.begin() + image_bytes);
    const uint32_t module_paragraphs = (uint32_t(program.image.size()) + 15) / 16;
    program.block_paragraphs = PSP_PARAGRAPHS + module_paragraphs + word_at(file, MZ_MIN_PARAGRAPHS);

    // Every segment the program names is relative to its load segment.
    const uint16_t load_segment = uint16_t(psp_segment + PSP_PARAGRAPHS);
    const size_t relocations = word_at(file, MZ_RELOCATIONS);
    const size_t table = word_at(file, MZ_RELOCATION_TABLE);
    if (table + relocations * 4 > header_bytes)
        throw LoadError("the relocation table lies outside the MZ header");
    for (size_t entry = 0; entry < relocations; ++entry) {
        const uint32_t target = uint32_t(word_at(file, table + entry * 4 + 2)) * 16 + word_at(file, table + entry * 4);
        if (target + 2 > program.image.size())
            throw LoadError("relocation " + std::to_string(entry) + " points outside the load module");
        const uint16_t fixed = uint16_t(word_at(program.image, target) + load_segment);
        program.image[target] = uint8_t(fixed);
        program.image[target + 1] = uint8_t(fixed >> 8);
    }
    program.cs = uint16_t(word_at(file, MZ_CS) + load_segment);
    program.ip = word_at(file, MZ_IP);
    program.ss = uint16_t(word_at(file, MZ_SS) + load_segment);
    program.sp = word_at(file, MZ_SP);

    // DOS jumps to CS:IP and pushes at SS:SP without a look; a header that
    // points elsewhere would run, or stack, in memory no one gave it.
    const uint32_t entry = uint32_t(program.cs) * 16 + program.ip;
    if (entry < program.image_linear() || entry >= program.image_linear() + program.image.size())
        throw LoadError("the entry point " + address(program.cs, program.ip) + " lies outside the load module (" +
                        std::to_string(program.image.size()) + " bytes from " + address(load_segment, 0) + ")");
    // The first push writes the word below SS:SP; SP 0000h means the top of a 64 KB segment.
    const uint32_t stack_top = uint32_t(program.ss) * 16 + (program.sp == 0 ? 0x10000 : program.sp);
    if (stack_top < program.image_linear() + 2 || stack_top > program.block_end_linear())
        throw LoadError("the stack " + address(program.ss, program.sp) + " lies outside the program's memory (" +
                        address(load_segment, 0) + " up to " +
                        address(uint16_t(psp_segment + program.block_paragraphs), 0) + ")");
    return program;
}

} // namespace

LoadedProgram load_program(const std::vector<uint8_t>& file, uint16_t psp_segment)
{
    return has_mz_signature(file) ? load_exe(file, psp_segment) : load_com(file, psp_segment);
}

std::vector<uint8_t> read_program_file(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // EXEC would load it as a .COM and run its text as code.
    if (extension == ".BAT")
        throw LoadError("a batch file, not a program; pcsim --session " + path + " runs its commands");
    sim::InputFile file;
    try {
        file = sim::read_input_file(path, PROGRAM_FILE_MAX_BYTES, true);
    } catch (const sim::InputFileError& error) {
        throw LoadError(error.what());
    }
    const std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    // An .EXE may carry more than it loads (overlays, a debugger's tables);
    // a .COM is loaded whole.
    if (file.longer && !has_mz_signature(bytes))
        throw LoadError("larger than " + std::to_string(PROGRAM_FILE_MAX_BYTES) +
                        " bytes, and no MZ header: no .COM program is");
    return bytes;
}

} // namespace pcsim
