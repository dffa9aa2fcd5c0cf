// Every table of cases, run on the host build of the engine.
#include "tests/support/run_case.h"

#include <gtest/gtest.h>

namespace {

class HostRun : public testing::TestWithParam<RunCase> {};

TEST_P(HostRun, PrintsAndExitsAsExpected)
{
    const RunCase& run_case = GetParam();
    sim::SimulatedPc pc = start_machine(run_case);
    host::run_host_program(pc, run_case.program);

    EXPECT_TRUE(pc.faults.empty()) << pc.faults.front();
    EXPECT_EQ(pc.console, run_case.console);
    ASSERT_TRUE(pc.exit_code.has_value());
    EXPECT_EQ(int(*pc.exit_code), int(run_case.exit_code));
    if (run_case.check)
        run_case.check(pc);
}

auto name = [](const testing::TestParamInfo<RunCase>& info) { return case_test_name(info.param); };

INSTANTIATE_TEST_SUITE_P(Spine, HostRun, testing::ValuesIn(spine_cases()), name);
INSTANTIATE_TEST_SUITE_P(Switch, HostRun, testing::ValuesIn(switch_cases()), name);
INSTANTIATE_TEST_SUITE_P(Reports, HostRun, testing::ValuesIn(report_cases()), name);
INSTANTIATE_TEST_SUITE_P(VideoModes, HostRun, testing::ValuesIn(video_mode_cases()), name);
INSTANTIATE_TEST_SUITE_P(Kobu, HostRun, testing::ValuesIn(kobu_cases()), name);

} // namespace
