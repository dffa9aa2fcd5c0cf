#include "programs/host/host_main.h"

#include "simulated_pc/console_text.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int host_main(host::Program program, int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("%s %s (host build, on a simulated DOS/V PC)\n", std::string(host::name_of(program)).c_str(),
                    TAZU_VERSION);
        return 0;
    }

    sim::SimulatedPc pc;
    pc.set_command_tail(host::command_tail_from_arguments(arguments));
    host::run_host_program(pc, program);

    // A terminal of today shows UTF-8; a pipe or a file gets DOS's own bytes.
    const std::string output = isatty(STDOUT_FILENO) ? sim::cp932_to_utf8(pc.console) : pc.console;
    std::fwrite(output.data(), 1, output.size(), stdout);
    for (const std::string& fault : pc.faults)
        std::fprintf(stderr, "%s: fault: %s\n", std::string(host::name_of(program)).c_str(), fault.c_str());
    if (!pc.faults.empty())
        return 125;
    return *pc.exit_code;
}
