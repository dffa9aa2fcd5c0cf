// Writes the fuzzer's seed corpus: every row of the case tables, and each
// command on the Japanese and the US PC, as fuzz inputs.
//
//   build/tests/fuzz_seed_corpus tests/fuzz/corpus
#include "tests/fuzz/fuzz_case.h"
#include "tests/support/run_case.h"
#include "tests/support/standard_output.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

int written = 0;
bool failed = false;

void write_seed(const std::filesystem::path& directory, const std::string& name, const fuzz::FuzzCase& fuzz_case)
{
    const auto input = fuzz::encode_case(fuzz_case);
    if (!input) {
        std::fprintf(stderr, "skipped %s: its machine does not fit a fuzz input\n", name.c_str());
        return;
    }
    std::ofstream out(directory / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input->data()), std::streamsize(input->size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz_seed_corpus: %s: %s\n", (directory / name).c_str(), std::strerror(errno));
        failed = true;
        return;
    }
    ++written;
}

// The tail as the case's machine passed it to the program.
std::string pc_tail(const sim::SimulatedPc& pc)
{
    return std::string(pc.command_tail.begin() + 1, pc.command_tail.begin() + 1 + pc.command_tail[0]);
}

} // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage = "Usage: fuzz_seed_corpus DIRECTORY\n"
                                  "Writes every row of the case tables, and each command on the Japanese\n"
                                  "and the US PC, into DIRECTORY as inputs of the engine fuzzer.\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return with_standard_output_written("fuzz_seed_corpus", 0);
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);

    for (const RunCase& run_case : all_cases()) {
        const sim::SimulatedPc pc = start_machine(run_case);
        const fuzz::FuzzCase fuzz_case{run_case.program, pc_tail(pc), pc.machine};
        write_seed(directory, "case-" + case_test_name(run_case), fuzz_case);
    }

    const char* tails[] = {"", " ", " ?", " /h", " M", " C", " L", " JP", " VT", " US", " J", " V", " U",
                           " 3", " 12", " 12 07", " 3 701", " 101", " 101 3", " 1012", " 3 ", " 7X", " 0C"};
    for (const host::Program program : {host::Program::tazu, host::Program::kobu}) {
        for (const bool japanese : {true, false}) {
            for (const char* tail : tails) {
                fuzz::FuzzCase fuzz_case{program, tail, japanese ? sim::default_machine() : sim::us_machine()};
                const std::string name =
                    std::string(host::name_of(program)) + (japanese ? "-japanese-" : "-us-") + test_name(tail);
                write_seed(directory, name, fuzz_case);
            }
        }
    }
    std::printf("%d seeds written to %s\n", written, directory.c_str());
    return with_standard_output_written("fuzz_seed_corpus", failed ? 1 : 0);
}
