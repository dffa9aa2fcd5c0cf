// Reading a file a user names on the command line, so that no input can
// exhaust memory or hang the reader: a directory or a device is refused
// for what it is, and no more than a limit is read.
#pragma once

#include "simulated_pc/host_only.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace sim {

// Why the file cannot be read, in a few words ("No such file or
// directory", "a directory", "larger than 1048576 bytes").
class InputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InputFile {
    std::string bytes;
    bool longer = false; // the file goes on behind the `limit` bytes read
};

// A regular file, or a pipe, read up to `limit` bytes. With `longer_allowed`
// the first `limit` bytes of a longer file are returned and marked so;
// otherwise a longer file is an error.
InputFile read_input_file(const std::string& path, size_t limit, bool longer_allowed = false);

} // namespace sim
