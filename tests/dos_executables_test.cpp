// Every table of cases, run a second time on the DOS executables under CPU
// emulation: TAZU.EXE for Tazu's cases, KOBU.COM for Kobu's, from both the
// -Oz, the -O2 and the -O0 build. Each run must do what the host build does, call
// for call, and what the case itself expects.
#include "simulated_pc/machine_file.h"
#include "tests/support/run_case.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct DosBuild {
    std::string name;      // as in the test names: Oz, O2, O0
    std::string directory; // where TAZU.EXE and KOBU.COM lie
};

struct DosCase {
    DosBuild build;
    RunCase run_case;
    std::string test_name;
};

std::ostream& operator<<(std::ostream& out, const DosCase& dos_case)
{
    return out << dos_case.test_name;
}

std::vector<DosCase> dos_cases()
{
    std::vector<DosCase> cases;
    for (const DosBuild& build :
         {DosBuild{"Oz", DOS_BUILD_OZ}, DosBuild{"O2", DOS_BUILD_O2}, DosBuild{"O0", DOS_BUILD_O0}}) {
        // Two tables may name a case alike; GoogleTest needs unique names.
        std::map<std::string, int> seen;
        for (const RunCase& run_case : all_cases()) {
            std::string name = build.name + "_" + case_test_name(run_case);
            if (const int earlier = seen[name]++; earlier > 0)
                name += "_" + std::to_string(earlier + 1);
            cases.push_back(DosCase{build, run_case, name});
        }
    }
    return cases;
}

std::string executable_of(const DosCase& dos_case)
{
    const char* file = dos_case.run_case.program == host::Program::tazu ? "TAZU.EXE" : "KOBU.COM";
    return dos_case.build.directory + "/" + file;
}

std::vector<std::string> call_texts(const sim::SimulatedPc& pc)
{
    std::vector<std::string> texts;
    for (const sim::PlatformCall& call : pc.calls)
        texts.push_back(call.text);
    return texts;
}

class DosExecutable : public testing::TestWithParam<DosCase> {};

TEST_P(DosExecutable, RunsAsTheHostBuild)
{
    const RunCase& run_case = GetParam().run_case;

    sim::SimulatedPc host = start_machine(run_case);
    host::run_host_program(host, run_case.program);

    sim::SimulatedPc dos = start_machine(run_case);
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(executable_of(GetParam())));
    const pcsim::DosRun run = pcsim::run_dos_program(dos, program);

    ASSERT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_TRUE(dos.faults.empty());
    ASSERT_TRUE(dos.exit_code.has_value());

    // The same run as the host build's.
    EXPECT_EQ(call_texts(dos), call_texts(host));
    EXPECT_EQ(dos.console, host.console);
    EXPECT_EQ(dos.exit_code, host.exit_code);
    EXPECT_TRUE(dos.machine == host.machine) << "DOS executable:\n"
                                             << sim::format_machine(dos.machine) << "host build:\n"
                                             << sim::format_machine(host.machine);

    // And what the case expects of it.
    EXPECT_EQ(dos.console, run_case.console);
    EXPECT_EQ(int(*dos.exit_code), int(run_case.exit_code));
    if (run_case.check)
        run_case.check(dos);
}

INSTANTIATE_TEST_SUITE_P(AllCases, DosExecutable, testing::ValuesIn(dos_cases()),
                         [](const testing::TestParamInfo<DosCase>& info) { return info.param.test_name; });

} // namespace
