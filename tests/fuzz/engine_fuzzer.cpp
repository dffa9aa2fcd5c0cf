// libFuzzer target: one run of Tazu or Kobu, built for the host, on a
// simulated PC, for any tail and machine the input decodes to. Besides
// what AddressSanitizer and UndefinedBehaviorSanitizer catch, a run must
// keep the rules of run_rules.h and must not read the command buffer past
// the two CR that end the captured tail, nor the PSP's tail past its CR.
#include "engine/run_state.h"
#include "programs/host/host_runner.h"
#include "tests/fuzz/fuzz_case.h"
#include "tests/fuzz/load_observer.h"
#include "tests/fuzz/run_rules.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// The engine may read the captured tail and its two CR, nothing behind
// them; and of the simulated PC only the PSP's tail area up to the CR
// (the count, the characters, the CR), which is all a real program can
// see of it there.
void forbid_reads_behind_the_tail(const sim::SimulatedPc& pc, size_t count)
{
    const uint8_t* buffer = run_state.command_buffer;
    fuzz::forbid_reads("command_buffer", buffer, buffer + count + 2, std::end(run_state.command_buffer));

    const auto* pc_begin = reinterpret_cast<const uint8_t*>(&pc);
    const auto* pc_end = reinterpret_cast<const uint8_t*>(&pc + 1);
    const uint8_t* tail = pc.command_tail.data();
    const uint8_t* tail_end = tail + std::min(count + 2, pc.command_tail.size());
    fuzz::forbid_reads("the simulated PC in front of the PSP tail", tail, pc_begin, tail);
    fuzz::forbid_reads("the PSP tail and what follows it", tail, tail_end, pc_end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzCase fuzz_case = fuzz::decode_case(data, size);
    sim::SimulatedPc pc(fuzz_case.machine);
    pc.set_command_tail(fuzz_case.tail);

    forbid_reads_behind_the_tail(pc, fuzz_case.tail.size());
    host::run_host_program(pc, fuzz_case.program);
    fuzz::allow_all_reads();

    std::vector<std::string> broken = fuzz::broken_rules(fuzz_case, pc);
    if (const auto read = fuzz::first_forbidden_read()) {
        broken.push_back("the engine read " + std::to_string(read->width) + " byte(s) of " + read->region +
                         " at position " + std::to_string(read->at));
    }
    if (broken.empty())
        return 0;

    std::fprintf(stderr, "\n%s", fuzz::describe_case(fuzz_case).c_str());
    for (const std::string& rule : broken)
        std::fprintf(stderr, "broken: %s\n", rule.c_str());
    std::fprintf(stderr, "console: \"%s\"\n", fuzz::c_escaped(pc.console).c_str());
    for (const sim::PlatformCall& call : pc.calls)
        std::fprintf(stderr, "  %s\n", call.text.c_str());
    // libFuzzer keeps the input that got here as a crash artefact.
    std::abort();
}
