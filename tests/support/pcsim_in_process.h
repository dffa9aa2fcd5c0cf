// pcsim's command line run in the test's own process.
#pragma once

#include "tools/pcsim/cli.h"

#include <sstream>
#include <string>
#include <vector>

struct PcsimResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline PcsimResult run_pcsim(const std::vector<std::string>& arguments, bool stdout_is_terminal = false)
{
    std::ostringstream out;
    std::ostringstream err;
    PcsimResult result;
    result.status = pcsim::pcsim_main(arguments, out, err, stdout_is_terminal);
    result.out = out.str();
    result.err = err.str();
    return result;
}
