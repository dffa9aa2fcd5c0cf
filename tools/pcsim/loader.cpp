#include "tools/pcsim/loader.h"

#include <fstream>
#include <iterator>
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

uint32_t available_paragraphs(uint16_t psp_segment)
{
    return (CONVENTIONAL_MEMORY_END - uint32_t(psp_segment) * 16) / 16;
}

LoadedProgram load_com(const std::vector<uint8_t>& file, uint16_t psp_segment)
{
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
    if (image_bytes > file.size())
        throw LoadError("the file holds " + std::to_string(file.size()) + " bytes, the MZ header promises " +
                        std::to_string(image_bytes));
    if (header_bytes < MZ_HEADER_MIN_BYTES || header_bytes > image_bytes)
        throw LoadError("the MZ header's size lies outside the file's image");

    LoadedProgram program;
    program.exe = true;
    program.psp_segment = psp_segment;
    program.image.assign(file.begin() + header_bytes, file.begin() + image_bytes);
    const uint32_t module_paragraphs = (uint32_t(program.image.size()) + 15) / 16;
    program.block_paragraphs = PSP_PARAGRAPHS + module_paragraphs + word_at(file, MZ_MIN_PARAGRAPHS);
    if (program.block_paragraphs > available_paragraphs(psp_segment))
        throw LoadError("the program needs " + std::to_string(program.block_paragraphs * 16) +
                        " bytes of memory; the simulated PC has " +
                        std::to_string(available_paragraphs(psp_segment) * 16) + " free");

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
    return program;
}

} // namespace

LoadedProgram load_program(const std::vector<uint8_t>& file, uint16_t psp_segment)
{
    const bool mz = file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
    return mz ? load_exe(file, psp_segment) : load_com(file, psp_segment);
}

std::vector<uint8_t> read_program_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw LoadError("cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace pcsim
