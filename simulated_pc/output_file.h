// Writing a file a user names on the command line: checked before the
// run, so that a refusal means nothing ran, and written whole or not at all.
#pragma once

#include "simulated_pc/host_only.h"

#include <stdexcept>
#include <string>

namespace sim {

// Why the file cannot be written, in a few words ("Permission denied",
// "is a directory, not a file").
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks before a run that `path` can be written later: its folder exists
// and takes new files, and the file itself, if there, is a regular file
// that may be written. Throws OutputFileError with the reason.
void check_writable_file(const std::string& path);

// Writes the file whole or not at all: a temporary file in the same
// folder, synced, then renamed over `path`. Throws OutputFileError.
void write_file_atomically(const std::string& path, const std::string& bytes);

// Writes all of `bytes` to the open file `file`, through short writes and
// signals; false with errno set when the file takes no more.
bool write_all(int file, const std::string& bytes);

// Adds `bytes` at the end of the file, which is made if it is not there.
// Throws OutputFileError.
void append_to_file(const std::string& path, const std::string& bytes);

} // namespace sim
