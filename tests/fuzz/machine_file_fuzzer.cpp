// libFuzzer target: the machine file reader on any text. It must either
// give a machine or refuse with MachineFileError (anything else escapes
// and aborts); and a machine it gives must be one the simulated PC can
// hold and that saves and loads back unchanged.
#include "simulated_pc/machine_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::Machine machine;
    try {
        machine = sim::parse_machine(text);
    } catch (const sim::MachineFileError&) {
        return 0;
    }
    sim::check_machine(machine);
    const std::string saved = sim::format_machine(machine);
    if (!(sim::parse_machine(saved) == machine)) {
        std::fprintf(stderr, "a machine read from the input does not load back as it was saved:\n%s", saved.c_str());
        std::abort();
    }
    return 0;
}
