// The fuzzer's checked-in inputs, seeds and kept findings alike, run in
// the ordinary test suites too: every one must keep the rules of every run.
#include "tests/fuzz/fuzz_case.h"
#include "tests/fuzz/run_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(FuzzCorpus, EveryInputKeepsTheRules)
{
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAZU_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const fuzz::FuzzCase fuzz_case = fuzz::decode_case(input.data(), input.size());
        sim::SimulatedPc pc(fuzz_case.machine);
        pc.set_command_tail(fuzz_case.tail);
        host::run_host_program(pc, fuzz_case.program);
        for (const std::string& rule : fuzz::broken_rules(fuzz_case, pc))
            ADD_FAILURE() << entry.path().filename() << ": " << rule << "\n" << fuzz::describe_case(fuzz_case);
        ++inputs;
    }
    EXPECT_GT(inputs, 0u) << "no inputs in " << TAZU_FUZZ_CORPUS;
}

} // namespace
