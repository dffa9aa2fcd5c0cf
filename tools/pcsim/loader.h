// Loading a DOS executable as DOS's EXEC does: a .COM image at PSP:0100h,
// or the load module of an MZ .EXE behind the PSP, relocated.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcsim {

// The file is no program DOS could load; the run does not start.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the simulated DOS loads every program, above its own tables.
inline constexpr uint16_t PSP_SEGMENT = 0x2000;
// The end of conventional memory: the video memory starts here.
inline constexpr uint32_t CONVENTIONAL_MEMORY_END = 0xA0000;

// The most of a file DOS could load: the largest MZ header and all of
// conventional memory. More of an .EXE is never read; a longer .COM is refused.
inline constexpr size_t PROGRAM_FILE_MAX_BYTES = 0xFFFF0 + CONVENTIONAL_MEMORY_END;

struct LoadedProgram {
    bool exe = false;
    uint16_t psp_segment = PSP_SEGMENT;
    // The program's memory block, PSP included, in paragraphs: a .COM gets
    // the 64 KB its segment spans, an .EXE what its header asks as minimum.
    uint32_t block_paragraphs = 0;
    // The code and data as they lie in memory from PSP:0100h on, relocated:
    // an .EXE's load segment is the paragraph behind the PSP.
    std::vector<uint8_t> image;
    uint16_t cs = 0, ip = 0, ss = 0, sp = 0;

    uint32_t psp_linear() const { return uint32_t(psp_segment) * 16; }
    uint32_t image_linear() const { return psp_linear() + 0x100; }
    uint32_t block_end_linear() const { return psp_linear() + block_paragraphs * 16; }
};

// Tells a .COM from an .EXE by the "MZ" signature, as DOS does, not by the
// name. An empty file and a text are refused: DOS would run them as code.
LoadedProgram load_program(const std::vector<uint8_t>& file, uint16_t psp_segment = PSP_SEGMENT);

// Reads at most PROGRAM_FILE_MAX_BYTES; no directory, no device, no batch
// file (by its name, .BAT). Throws LoadError with the reason.
std::vector<uint8_t> read_program_file(const std::string& path);

} // namespace pcsim
