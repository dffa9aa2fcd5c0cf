#include "simulated_pc/input_file.h"

#include "simulated_pc/descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

InputFile read_input_file(const std::string& path, size_t limit, bool longer_allowed)
{
    // Looked at before it is opened: opening a device may do something.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw InputFileError(system_error(errno));
    if (const char* kind = refused_kind(status.st_mode))
        throw InputFileError(std::string("is ") + kind + ", not a file");

    // O_NONBLOCK: a pipe no one writes to would keep open() waiting for
    // ever; reads then wait again, as a pipe's reader should.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw InputFileError(system_error(errno));
    if (const int flags = ::fcntl(file.get(), F_GETFL); flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw InputFileError(system_error(errno));
    if (::fstat(file.get(), &status) != 0)
        throw InputFileError(system_error(errno));
    if (const char* kind = refused_kind(status.st_mode))
        throw InputFileError(std::string("is ") + kind + ", not a file");

    // The buffer starts at the size the file gives (and a byte more, to see
    // its end) and grows for a pipe or a growing file: clearing the whole
    // limit up front would cost a short run more than its program does.
    InputFile input;
    const size_t expected = S_ISREG(status.st_mode) ? size_t(status.st_size) + 1 : 0;
    input.bytes.resize(std::min(limit + 1, std::max<size_t>(expected, 4096)));
    size_t done = 0;
    for (;;) {
        if (done == input.bytes.size()) {
            if (done == limit + 1)
                break;
            input.bytes.resize(std::min(limit + 1, done * 2));
        }
        const ssize_t got = ::read(file.get(), input.bytes.data() + done, input.bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw InputFileError(system_error(errno));
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    input.longer = done > limit;
    if (input.longer && !longer_allowed)
        throw InputFileError("larger than " + std::to_string(limit) + " bytes");
    input.bytes.resize(std::min(done, limit));
    return input;
}

} // namespace sim
