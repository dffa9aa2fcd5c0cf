// A --state file shared by runs that may overlap (a long session and a
// short run, two terminals, a parallel test suite): each run holds it from
// the load to the save, so the runs take turns and none loses a change.
#pragma once

#include "simulated_pc/descriptor.h"

#include <stdexcept>
#include <string>

namespace pcsim {

// Why the state cannot be held, in a few words.
class StateLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file a path names once its symbolic links are followed (a link to
// a missing file names the file it would be); the path itself when it
// is no link. Throws StateLockError (a loop, a name too long).
std::string followed_links(const std::string& path);

// Holds `path` (already followed) until destroyed: an exclusive flock on
// the lock file .NAME.lock beside it, waited for when another run holds
// it, and removed when the run lets go. Once held, the temporary files a killed run left beside it
// (.NAME.XXXXXX, as saving makes them) are removed: while the lock is
// held no other save can be under way. Throws StateLockError.
class StateLock {
public:
    explicit StateLock(const std::string& path);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    sim::Descriptor folder_;
    sim::Descriptor lock_;
    std::string lock_name_;
};

} // namespace pcsim
