// Starting a program and collecting what it wrote, with a time limit:
// DOSBox and pcsim are separate programs, and a DOSBox that hangs must
// end the suite with a message, not stall it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace dosbox_suite {

struct ProcessResult {
    bool started = false;   // false: the program could not be executed at all
    bool timed_out = false; // killed at the time limit
    int exit_status = -1;   // the exit status, or -1 when killed by a signal
    std::string output;     // standard output
    std::string errors;     // standard error
};

// Runs `arguments` (the program is looked up on PATH) with `environment`
// added to this process's environment, and kills it when `limit` runs out.
ProcessResult run_process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                          std::chrono::seconds limit);

// The first directory on PATH that holds an executable `name`, or "".
std::string find_on_path(const std::string& name);

} // namespace dosbox_suite
