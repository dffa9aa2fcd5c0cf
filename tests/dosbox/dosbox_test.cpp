// TAZU.EXE and KOBU.COM on DOSBox, a real DOS: each run's console bytes
// and ERRORLEVEL against pcsim's run of the same executable on a machine
// file that describes DOSBox, and against the hand-written expectation
// where the step has one. So one suite checks the executables on real DOS
// and pcsim's model against real DOS.
//
// `dosbox_tests --session` runs DOSBox and pcsim once for all steps (CTest
// does that first, as the fixture of every case); without it, each test
// reads one step's results. tools/dosv/measure.js measures DOSBox for
// dosbox.json with PROBE.COM.
//
// Built as msdos4_steps_tests (TAZU_STEPS_ON_MSDOS4), the same steps run
// on MS-DOS 4.00 on QEMU against pcsim on msdos4-qemu.json, the session
// first and then every case in one run:
//   msdos4_steps_tests --node NODE --runner msdos4-run.js [--msdos4-files DIR] [gtest options]
// Where a hand-written expectation is DOSBox's own, MS-DOS 4.00's
// (msdos4_expectations) takes its place.
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/dosbox_steps.h"
#include "tests/dosbox/side_by_side.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace dosbox_suite {

namespace {

std::string exit_text(const std::optional<int>& code)
{
    return code ? "exit " + std::to_string(*code) : "no exit code";
}

// The two outputs side by side, and a line more when the exit codes differ.
std::string comparison(const std::string& left_name, const std::string& left, const std::optional<int>& left_exit,
                       const std::string& right_name, const std::string& right, const std::optional<int>& right_exit)
{
    std::string text = side_by_side(left_name + ", " + exit_text(left_exit), left,
                                    right_name + ", " + exit_text(right_exit), right);
    if (left_exit != right_exit)
        text += "! the exit codes differ: " + left_name + " " + exit_text(left_exit) + ", " + right_name + " " +
                exit_text(right_exit) + "\n";
    return text;
}

#ifdef TAZU_STEPS_ON_MSDOS4
const std::string DOS = "MS-DOS 4.00";
const std::string MACHINE = "msdos4-qemu.json";
#else
const std::string DOS = "DOSBox";
const std::string MACHINE = "dosbox.json";
#endif

// The step's hand-written expectation on this DOS, if it has one.
std::optional<Expectation> expectation(const Step& step)
{
#ifdef TAZU_STEPS_ON_MSDOS4
    const auto measured = msdos4_expectations().find(step.name);
    if (measured != msdos4_expectations().end())
        return measured->second;
#endif
    if (!step.console)
        return std::nullopt;
    return Expectation{*step.console, step.exit_code};
}

class OnDosbox : public testing::TestWithParam<size_t> {};

TEST_P(OnDosbox, PrintsAndExitsAsExpected)
{
    const size_t index = GetParam();
    const Step& step = session_steps()[index];
    const std::string line = step.runner == Runner::shell ? step.arguments : "arguments \"" + step.arguments + "\"";
    SCOPED_TRACE(dos_name(index) + " in RUN.BAT, " + line);

    const DosboxCapture dosbox = read_dosbox_capture(DOSBOX_RESULTS, index);
    ASSERT_TRUE(dosbox.present) << DOS << " left no capture of this step; see " << DOSBOX_RESULTS << "/dosbox.log";
    if (is_program(step)) {
        ASSERT_TRUE(dosbox.errorlevel.has_value()) << DOS << " left no ERRORLEVEL of this step";
    }

    if (const std::optional<Expectation> expected = expectation(step)) {
        EXPECT_TRUE(dosbox.console == expected->console && dosbox.errorlevel == expected->exit_code)
            << DOS << " differs from the expectation written out in dosbox_steps.cpp:\n"
            << comparison(DOS, dosbox.console, dosbox.errorlevel, "expected", expected->console, expected->exit_code);
    }
    if (!is_program(step))
        return;
    const PcsimOutcome pcsim = read_pcsim_outcome(DOSBOX_RESULTS, index);
    ASSERT_EQ(pcsim.failure, "");
    EXPECT_EQ(pcsim.fault, "") << "pcsim stopped the run with a fault";
    EXPECT_TRUE(dosbox.console == pcsim.console && dosbox.errorlevel == pcsim.exit_code)
        << DOS << " and pcsim (on " << MACHINE << ") differ:\n"
        << comparison(DOS, dosbox.console, dosbox.errorlevel, "pcsim", pcsim.console, pcsim.exit_code);
}

std::vector<size_t> step_indexes()
{
    std::vector<size_t> indexes(session_steps().size());
    for (size_t index = 0; index < indexes.size(); ++index)
        indexes[index] = index;
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Session, OnDosbox, testing::ValuesIn(step_indexes()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return dos_name(info.param) + "_" + session_steps()[info.param].name;
                         });

// Lines of a batch file that DOS reads in its own way: a switch or "="
// behind the name, lines past 127 characters, a NUL, redirections that
// fail or make another name than the line has. pcsim must leave the same
// files with the same bytes.
TEST(BatchLines, LeaveTheFilesDosboxLeaves)
{
    ASSERT_TRUE(read_batch_lines_file(DOSBOX_RESULTS, "dos", "BATLINES.LOG"))
        << DOS << " left no BATLINES.LOG; see " << DOSBOX_RESULTS << "/dosbox.log";
    for (const std::string& name : batch_lines_files()) {
        const std::optional<std::string> dosbox = read_batch_lines_file(DOSBOX_RESULTS, "dos", name);
        const std::optional<std::string> pcsim = read_batch_lines_file(DOSBOX_RESULTS, "pcsim", name);
        if (!dosbox || !pcsim) {
            EXPECT_EQ(dosbox.has_value(), pcsim.has_value())
                << name << " is left by " << (dosbox ? DOS : "pcsim") << " only; pcsim's run: " << DOSBOX_RESULTS
                << "/batch-lines-pcsim.log";
            continue;
        }
        EXPECT_TRUE(*dosbox == *pcsim) << name << " differs:\n" << side_by_side(DOS, *dosbox, "pcsim", *pcsim);
    }
}

} // namespace

} // namespace dosbox_suite

int main(int argc, char** argv)
{
    dosbox_suite::SessionFiles files{TAZU_EXE_PATH, KOBU_COM_PATH,  PROBE_COM_PATH,
                                     PCSIM_PATH,    DOSBOX_MACHINE, DOSBOX_RESULTS, {}};
#ifdef TAZU_STEPS_ON_MSDOS4
    // The runner's options go first; the rest are gtest's.
    std::string node, runner, system_files;
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        if (std::strcmp(argv[first], "--node") == 0)
            node = argv[first + 1];
        else if (std::strcmp(argv[first], "--runner") == 0)
            runner = argv[first + 1];
        else if (std::strcmp(argv[first], "--msdos4-files") == 0)
            system_files = argv[first + 1];
        else
            break;
    }
    if (node.empty() || runner.empty()) {
        std::fprintf(stderr, "usage: msdos4_steps_tests --node NODE --runner msdos4-run.js [--msdos4-files DIR] "
                             "[gtest options]\n");
        return 2;
    }
    files.msdos4_runner = {node, runner, system_files};
    argv[first - 1] = argv[0];
    argc -= first - 1;
    argv += first - 1;
    testing::InitGoogleTest(&argc, argv);
    // --gtest_list_tests and the like need no session
    if (!testing::GTEST_FLAG(list_tests)) {
        const int status = dosbox_suite::run_session(files);
        if (status == dosbox_suite::SESSION_SKIPPED)
            return status;
    }
    return RUN_ALL_TESTS();
#else
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return dosbox_suite::run_session(files);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
#endif
}
