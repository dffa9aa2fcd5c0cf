#include "tests/support/run_case.h"

#include <cctype>

sim::SimulatedPc start_machine(const RunCase& run_case)
{
    sim::Machine machine = sim::default_machine();
    if (run_case.machine)
        run_case.machine(machine);
    sim::SimulatedPc pc(machine);
    pc.set_command_tail(run_case.tail);
    return pc;
}

std::string case_test_name(const RunCase& run_case)
{
    std::string name;
    for (const char c : run_case.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::vector<std::string> calls_named(const sim::SimulatedPc& pc, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const sim::PlatformCall& call : pc.calls) {
        if (call.text.rfind(prefix, 0) == 0)
            found.push_back(call.text);
    }
    return found;
}

std::vector<RunCase> all_cases()
{
    std::vector<RunCase> cases;
    for (const auto* table : {&spine_cases(), &switch_cases(), &report_cases(), &video_mode_cases(), &kobu_cases()})
        cases.insert(cases.end(), table->begin(), table->end());
    return cases;
}
