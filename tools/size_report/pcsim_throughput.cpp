// Host-side speed of pcsim: whole runs per second, in process, of a host
// build of the engine and of a DOS executable under CPU emulation, on a
// fresh emulator each time and on one kept from run to run. Each run
// starts from a fresh default machine with the tail " M" (the video mode
// report), as `pcsim tazu M` and `pcsim TAZU.EXE M` do.
//
// Usage: pcsim_throughput TAZU.EXE [Google Benchmark options]
#include "programs/host/host_runner.h"
#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

std::string tazu_exe;

void host_build_runs(benchmark::State& state)
{
    for (auto _ : state) {
        sim::SimulatedPc pc;
        pc.set_command_tail(" M");
        host::run_host_program(pc, host::Program::tazu);
        benchmark::DoNotOptimize(pc.exit_code);
    }
    state.SetItemsProcessed(state.iterations());
}

void dos_executable_runs(benchmark::State& state)
{
    const pcsim::LoadedProgram program = pcsim::load_program(pcsim::read_program_file(tazu_exe));
    for (auto _ : state) {
        sim::SimulatedPc pc;
        pc.set_command_tail(" M");
        const pcsim::DosRun run = pcsim::run_dos_program(pc, program);
        if (run.fault) {
            state.SkipWithError(run.fault->c_str());
            return;
        }
        benchmark::DoNotOptimize(pc.exit_code);
    }
    state.SetItemsProcessed(state.iterations());
}

// As a session runs it: one emulator for every run, which keeps the code it
// translated.
void dos_executable_runs_on_one_emulator(benchmark::State& state)
{
    pcsim::DosProgramRunner runner(pcsim::load_program(pcsim::read_program_file(tazu_exe)));
    for (auto _ : state) {
        sim::SimulatedPc pc;
        pc.set_command_tail(" M");
        const pcsim::DosRun run = runner.run(pc);
        if (run.fault) {
            state.SkipWithError(run.fault->c_str());
            return;
        }
        benchmark::DoNotOptimize(pc.exit_code);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(host_build_runs);
BENCHMARK(dos_executable_runs);
BENCHMARK(dos_executable_runs_on_one_emulator);

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pcsim_throughput TAZU.EXE [benchmark options]\n");
        return 2;
    }
    tazu_exe = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
