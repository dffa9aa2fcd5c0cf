// The differential batch: seeded random tails and machines, each run once
// through the host build of the engine and once through TAZU.EXE or
// KOBU.COM under pcsim's CPU emulation. Both runs must print the same
// bytes, exit with the same code, leave the same machine and make the
// same platform calls in the same order; and neither may fault, which for
// the DOS program includes every store pcsim's write guard refuses.
//
//   differential_batch --cases N --seed S --tazu TAZU.EXE --kobu KOBU.COM
//                      --pcsim PCSIM --failures DIRECTORY
//
// A failing case is written as a machine file into DIRECTORY and printed
// as two pcsim command lines, the host build's and the DOS program's.
#include "simulated_pc/machine_file.h"
#include "tests/differential/random_case.h"
#include "tests/support/standard_output.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct Options {
    uint64_t cases = 0;
    uint64_t seed = 0;
    std::string tazu;
    std::string kobu;
    std::string pcsim;
    std::filesystem::path failures;
};

bool parse_options(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--cases")
            options.cases = std::stoull(value);
        else if (option == "--seed")
            options.seed = std::stoull(value);
        else if (option == "--tazu")
            options.tazu = value;
        else if (option == "--kobu")
            options.kobu = value;
        else if (option == "--pcsim")
            options.pcsim = value;
        else if (option == "--failures")
            options.failures = value;
        else
            return false;
    }
    return argc % 2 == 1 && options.cases > 0 && !options.tazu.empty() && !options.kobu.empty() &&
           !options.pcsim.empty() && !options.failures.empty();
}

// How the two runs differ, one line each; empty when they do not.
std::vector<std::string> differences(const sim::SimulatedPc& host, const sim::SimulatedPc& dos,
                                     const pcsim::DosRun& dos_run)
{
    std::vector<std::string> found;
    for (const std::string& fault : host.faults)
        found.push_back("host build fault: " + fault);
    if (dos_run.fault)
        found.push_back("DOS program fault: " + *dos_run.fault);
    if (host.console != dos.console) {
        found.push_back("console: host \"" + fuzz::c_escaped(host.console) + "\"\n" +
                        "     DOS program \"" + fuzz::c_escaped(dos.console) + "\"");
    }
    if (host.exit_code != dos.exit_code) {
        auto code = [](const std::optional<uint8_t>& exit_code) {
            return exit_code ? std::to_string(*exit_code) : std::string("none");
        };
        found.push_back("exit code: host " + code(host.exit_code) + ", DOS program " + code(dos.exit_code));
    }
    const size_t shared = std::min(host.calls.size(), dos.calls.size());
    for (size_t i = 0; i <= shared; ++i) {
        const std::string host_call = i < host.calls.size() ? host.calls[i].text : "(no more calls)";
        const std::string dos_call = i < dos.calls.size() ? dos.calls[i].text : "(no more calls)";
        if (host_call != dos_call) {
            found.push_back("call " + std::to_string(i + 1) + ": host " + host_call + ", DOS program " + dos_call);
            break;
        }
    }
    if (host.machine != dos.machine) {
        found.push_back("final machine: host " + sim::format_machine(host.machine) + "     DOS program " +
                        sim::format_machine(dos.machine));
    }
    return found;
}

void report_failure(const Options& options, uint64_t index, const fuzz::FuzzCase& fuzz_case,
                    const std::string& executable, const std::vector<std::string>& found)
{
    std::filesystem::create_directories(options.failures);
    const std::filesystem::path machine_file = std::filesystem::absolute(
        options.failures / ("case-" + std::to_string(options.seed) + "-" + std::to_string(index) + ".json"));
    sim::save_machine_file(machine_file.string(), fuzz_case.machine);
    const std::string tail = "'" + fuzz::c_escaped(fuzz_case.tail) + "'";
    std::printf("\ndifferential case %llu of seed %llu: %s and the host build differ\n",
                static_cast<unsigned long long>(index), static_cast<unsigned long long>(options.seed),
                executable.c_str());
    for (const std::string& line : found)
        std::printf("  %s\n", line.c_str());
    std::printf("  host build:  %s --trace --machine %s --tail %s %s\n", options.pcsim.c_str(),
                machine_file.c_str(), tail.c_str(), std::string(host::name_of(fuzz_case.program)).c_str());
    std::printf("  DOS program: %s --trace --machine %s --tail %s %s\n", options.pcsim.c_str(),
                machine_file.c_str(), tail.c_str(), executable.c_str());
}

} // namespace

constexpr const char* USAGE =
    "Usage: differential_batch --cases N --seed S --tazu TAZU.EXE --kobu KOBU.COM --pcsim PCSIM --failures DIRECTORY\n"
    "Runs N random tails and machines of seed S through the host build and through TAZU.EXE and KOBU.COM\n"
    "under pcsim, and compares console, exit code, machine and calls. A failing case is printed as two\n"
    "pcsim command lines, its machine file written into DIRECTORY. Exits 0 when no case differs.\n";

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(USAGE, stdout);
        return with_standard_output_written("differential_batch", 0);
    }
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Each DOS program keeps one emulator from case to case, as a pcsim
    // session does: so the batch also shows that no run leaves anything
    // behind that the next one, on another machine, would see.
    pcsim::DosProgramRunner tazu(pcsim::load_program(pcsim::read_program_file(options.tazu)));
    pcsim::DosProgramRunner kobu(pcsim::load_program(pcsim::read_program_file(options.kobu)));

    const auto start = std::chrono::steady_clock::now();
    std::map<host::Program, uint64_t> runs;
    std::map<unsigned, uint64_t> exit_codes;
    uint64_t instructions = 0;
    uint64_t failed = 0;
    for (uint64_t index = 0; index < options.cases; ++index) {
        const fuzz::FuzzCase fuzz_case = differential::random_case(options.seed, index);
        const bool is_tazu = fuzz_case.program == host::Program::tazu;

        sim::SimulatedPc host(fuzz_case.machine);
        host.set_command_tail(fuzz_case.tail);
        host::run_host_program(host, fuzz_case.program);

        sim::SimulatedPc dos(fuzz_case.machine);
        dos.set_command_tail(fuzz_case.tail);
        const pcsim::DosRun dos_run = (is_tazu ? tazu : kobu).run(dos);

        ++runs[fuzz_case.program];
        ++exit_codes[host.exit_code.value_or(256)];
        instructions += dos_run.instructions;
        const std::vector<std::string> found = differences(host, dos, dos_run);
        if (!found.empty() && ++failed <= 10)
            report_failure(options, index, fuzz_case, is_tazu ? options.tazu : options.kobu, found);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The codes of the exit-code table one by one; the mode and line
    // count reports' answers together.
    std::string codes;
    uint64_t others = 0;
    for (const auto& [code, count] : exit_codes) {
        if (code == 0 || code == 1 || code == 3 || code == 4 || code == 8 || code == 36)
            codes += " " + std::to_string(code) + ":" + std::to_string(count);
        else
            others += count;
    }
    codes += " other:" + std::to_string(others);
    std::printf("differential: %llu cases of seed %llu (%llu Tazu, %llu Kobu) in %.1f s, %llu DOS instructions; "
                "%llu differ\n  host exit codes (code:cases):%s\n",
                static_cast<unsigned long long>(options.cases), static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(runs[host::Program::tazu]),
                static_cast<unsigned long long>(runs[host::Program::kobu]), seconds,
                static_cast<unsigned long long>(instructions), static_cast<unsigned long long>(failed),
                codes.c_str());
    return with_standard_output_written("differential_batch", failed == 0 ? 0 : 1);
}
