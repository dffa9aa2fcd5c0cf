// pcsim: runs one program once on a simulated DOS/V PC.
#include "tools/pcsim/cli.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const int status = pcsim::pcsim_main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                         isatty(STDOUT_FILENO) != 0);
    std::cout.flush();
    return status;
}
