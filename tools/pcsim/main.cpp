// pcsim: runs one program once on a simulated DOS/V PC.
#include "tools/pcsim/cli.h"

#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The CPU emulator asks for huge pages for its code buffer, and the
    // kernel then zeroes 2 MB at the first touch, where a run translates a
    // few kilobytes of code: small pages make a DOS run a millisecond shorter.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    std::ios::sync_with_stdio(false);
    const int status = pcsim::pcsim_main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                         isatty(STDOUT_FILENO) != 0);
    std::cout.flush();
    return status;
}
