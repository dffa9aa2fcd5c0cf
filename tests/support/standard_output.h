// The end of a command-line tool's run: its standard output written out.
// A report that did not reach its reader (a full disk, a closed pipe) is
// a failure, whatever the run found.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

inline int with_standard_output_written(const char* program, int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: writing standard output: %s\n", program,
                     std::strerror(errno != 0 ? errno : EIO));
        return status != 0 ? status : 1;
    }
    return status;
}
