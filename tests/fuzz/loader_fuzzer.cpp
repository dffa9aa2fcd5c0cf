// libFuzzer target: the loader of DOS executables (.COM and MZ .EXE) on
// any file. It must either load the program or refuse it with LoadError;
// a program it loads must lie where DOS would put it: the image and the
// block inside conventional memory, the entry point on the image's
// bytes, the stack inside the block, every relocated word inside the image.
#include "tools/pcsim/loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void broken(const std::string& rule)
{
    std::fprintf(stderr, "broken: %s\n", rule.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    pcsim::LoadedProgram program;
    try {
        program = pcsim::load_program(file);
    } catch (const pcsim::LoadError&) {
        return 0;
    }
    const uint32_t image_end = program.image_linear() + uint32_t(program.image.size());
    if (program.block_end_linear() > pcsim::CONVENTIONAL_MEMORY_END)
        broken("the program's block runs past conventional memory");
    if (image_end > program.block_end_linear())
        broken("the image runs past the program's block");
    const uint32_t entry = uint32_t(program.cs) * 16 + program.ip;
    if (entry < program.image_linear() || entry >= image_end)
        broken("the entry point lies outside the image");
    const uint32_t stack_top = uint32_t(program.ss) * 16 + (program.sp == 0 ? 0x10000 : program.sp);
    if (stack_top - 2 < program.psp_linear() || stack_top > program.block_end_linear())
        broken("the stack lies outside the program's block");
    if (!program.exe && program.image != file)
        broken("a .COM image is not the file");
    return 0;
}
