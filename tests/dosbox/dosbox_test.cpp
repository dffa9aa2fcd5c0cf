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
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/dosbox_steps.h"
#include "tests/dosbox/side_by_side.h"

#include <gtest/gtest.h>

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

class OnDosbox : public testing::TestWithParam<size_t> {};

TEST_P(OnDosbox, PrintsAndExitsAsExpected)
{
    const size_t index = GetParam();
    const Step& step = session_steps()[index];
    const std::string line = step.runner == Runner::shell ? step.arguments : "arguments \"" + step.arguments + "\"";
    SCOPED_TRACE(dos_name(index) + " in RUN.BAT, " + line);

    const DosboxCapture dosbox = read_dosbox_capture(DOSBOX_RESULTS, index);
    ASSERT_TRUE(dosbox.present) << "DOSBox left no capture of this step; see " << DOSBOX_RESULTS << "/dosbox.log";
    if (is_program(step)) {
        ASSERT_TRUE(dosbox.errorlevel.has_value()) << "DOSBox left no ERRORLEVEL of this step";
    }

    if (step.console) {
        EXPECT_TRUE(dosbox.console == *step.console && dosbox.errorlevel == step.exit_code)
            << "DOSBox differs from the expectation written out in dosbox_steps.cpp:\n"
            << comparison("DOSBox", dosbox.console, dosbox.errorlevel, "expected", *step.console, step.exit_code);
    }
    if (!is_program(step))
        return;
    const PcsimOutcome pcsim = read_pcsim_outcome(DOSBOX_RESULTS, index);
    ASSERT_EQ(pcsim.failure, "");
    EXPECT_EQ(pcsim.fault, "") << "pcsim stopped the run with a fault";
    EXPECT_TRUE(dosbox.console == pcsim.console && dosbox.errorlevel == pcsim.exit_code)
        << "DOSBox and pcsim (on dosbox.json) differ:\n"
        << comparison("DOSBox", dosbox.console, dosbox.errorlevel, "pcsim", pcsim.console, pcsim.exit_code);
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
    ASSERT_TRUE(read_batch_lines_file(DOSBOX_RESULTS, "dosbox", "BATLINES.LOG"))
        << "DOSBox left no BATLINES.LOG; see " << DOSBOX_RESULTS << "/dosbox.log";
    for (const std::string& name : batch_lines_files()) {
        const std::optional<std::string> dosbox = read_batch_lines_file(DOSBOX_RESULTS, "dosbox", name);
        const std::optional<std::string> pcsim = read_batch_lines_file(DOSBOX_RESULTS, "pcsim", name);
        if (!dosbox || !pcsim) {
            EXPECT_EQ(dosbox.has_value(), pcsim.has_value())
                << name << " is left by " << (dosbox ? "DOSBox" : "pcsim") << " only; pcsim's run: " << DOSBOX_RESULTS
                << "/batch-lines-pcsim.log";
            continue;
        }
        EXPECT_TRUE(*dosbox == *pcsim) << name << " differs:\n" << side_by_side("DOSBox", *dosbox, "pcsim", *pcsim);
    }
}

} // namespace

} // namespace dosbox_suite

int main(int argc, char** argv)
{
    const dosbox_suite::SessionFiles files{TAZU_EXE_PATH, KOBU_COM_PATH,  PROBE_COM_PATH,
                                           PCSIM_PATH,    DOSBOX_MACHINE, DOSBOX_RESULTS, {}};
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return dosbox_suite::run_session(files) ? 0 : 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
