#include "tools/pcsim/runner.h"

#include "simulated_pc/machine_file.h"
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/loader.h"

#include <stdexcept>

namespace pcsim {

std::optional<host::Program> host_program_named(std::string_view name)
{
    if (name == HOST_TAZU)
        return host::Program::tazu;
    if (name == HOST_KOBU)
        return host::Program::kobu;
    return std::nullopt;
}

Runnable open_program(const std::string& name, uint64_t instruction_limit)
{
    if (const auto host = host_program_named(name))
        return Runnable{host, std::nullopt};
    return Runnable{std::nullopt, DosProgramRunner(load_program(read_program_file(name)), instruction_limit)};
}

Outcome run_opened(sim::SimulatedPc& pc, Runnable& program)
{
    sim::check_machine(pc.machine);
    if (program.host) {
        host::run_host_program(pc, *program.host);
        Outcome outcome;
        if (!pc.faults.empty())
            outcome.fault = pc.faults.front() + ", in the host build";
        return outcome;
    }
    const DosRun run = program.dos->run(pc);
    return Outcome{run.instructions, run.fault};
}

Outcome open_and_run(sim::SimulatedPc& pc, const std::string& program, uint64_t instruction_limit)
{
    Runnable runnable = open_program(program, instruction_limit);
    return run_opened(pc, runnable);
}

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string decode_tail_escapes(std::string_view typed)
{
    std::string bytes;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] != '\\') {
            bytes += typed[i];
            continue;
        }
        if (++i == typed.size())
            throw std::invalid_argument("a \\ at the end of the tail escapes nothing");
        const char c = typed[i];
        switch (c) {
        case 'a': bytes += '\a'; continue;
        case 'b': bytes += '\b'; continue;
        case 'e': bytes += '\x1B'; continue;
        case 'f': bytes += '\f'; continue;
        case 'n': bytes += '\n'; continue;
        case 'r': bytes += '\r'; continue;
        case 't': bytes += '\t'; continue;
        case 'v': bytes += '\v'; continue;
        case '\\': case '\'': case '"': case '?': bytes += c; continue;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < typed.size() && hex_value(typed[i + 1]) >= 0) {
                value = value * 16 + hex_value(typed[++i]);
                ++digits;
            }
            if (digits == 0)
                throw std::invalid_argument("\\x needs one or two hexadecimal digits");
            bytes += char(value);
            continue;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int digits = 1; digits < 3 && i + 1 < typed.size() && typed[i + 1] >= '0' && typed[i + 1] <= '7'; ++digits)
                    value = value * 8 + (typed[++i] - '0');
                if (value > 0xFF)
                    throw std::invalid_argument("an octal escape above \\377 is no byte");
                bytes += char(value);
                continue;
            }
            throw std::invalid_argument(std::string("unknown escape \\") + c);
        }
    }
    return bytes;
}

} // namespace pcsim
