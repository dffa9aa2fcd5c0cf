/*
 * Finds the file behind a path's links and gives one run at a time exclusive use of it, through a
 * lock file in the same folder. The constructor opens the folder, then creates and locks the file
 * until the lock it holds is on the file the name still leads to, and last clears old temporaries.
 * Lock, cleanup and removal go through the one folder descriptor, so they stay in the same folder
 * even if its path is renamed meanwhile.
 */
#include "tools/pcsim/state_lock.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pcsim {

namespace {

using sim::system_error;

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at the start is itself the folder: /state gives "/", where the plain substr would
    // give an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As mkstemp makes them beside NAME: .NAME. and six letters or digits.
bool is_temporary_of(const std::string& entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void remove_stale_temporaries(int folder, const std::string& name)
{
    // The listing gets a descriptor of its own, since closedir closes it and the caller still
    // needs folder. Failing to list is no error: the temporaries just stay.
    const int listing_fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return;
    }
    // Names are gathered first and removed after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status {};
        if (is_temporary_of(entry->d_name, name) &&
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            stale.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& entry : stale)
        ::unlinkat(folder, entry.c_str(), 0);
}

} // namespace

std::string followed_links(const std::string& path)
{
    std::string current = path;
    // As the kernel does (MAXSYMLINKS): 40 links are followed, a 41st is a loop.
    for (int links = 0; links <= 40; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return current;
            throw StateLockError(system_error(errno));
        }
        if (!S_ISLNK(status.st_mode))
            return current;
        // A link whose size is reported as zero gets room for 4096 bytes. readlink writes no
        // terminator, so the string is cut to the length it returns.
        std::string target(size_t(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            throw StateLockError(system_error(errno));
        target.resize(size_t(length));
        // A relative target counts from the link's own folder: /a/link to b/s gives /a/b/s.
        current = !target.empty() && target[0] == '/' ? target : folder_of(current) + "/" + target;
    }
    throw StateLockError(system_error(ELOOP));
}

StateLock::StateLock(const std::string& path) : folder_(-1), lock_(-1), lock_name_("." + name_of(path) + ".lock")
{
    const std::string folder = folder_of(path);
    folder_ = sim::Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0)
        throw StateLockError("cannot be written: folder " + folder + ": " + system_error(errno));
    const std::string about_lock = "the lock file " + lock_name_ + " beside it: ";
    // The holder removes the lock file before it lets go, so a run that
    // waited on a removed one takes the lock again on the file now there.
    for (;;) {
        lock_ = sim::Descriptor(::openat(folder_.get(), lock_name_.c_str(),
                                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (lock_.get() < 0)
            throw StateLockError(about_lock + system_error(errno));
        if (::flock(lock_.get(), LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            throw StateLockError(about_lock + system_error(errno));
        }
        struct stat held {};
        struct stat there {};
        if (::fstat(lock_.get(), &held) != 0)
            throw StateLockError(about_lock + system_error(errno));
        // The name must still lead to the locked inode. A lock on a file already unlinked would
        // not keep out a run that creates the name anew.
        if (::fstatat(folder_.get(), lock_name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino)
            break;
    }
    remove_stale_temporaries(folder_.get(), name_of(path));
}

StateLock::~StateLock()
{
    // The body runs before the members are destroyed, so the name goes while the lock is still
    // held. Removed after release, it could be a file another run has just locked.
    if (lock_.get() >= 0)
        ::unlinkat(folder_.get(), lock_name_.c_str(), 0);
}

} // namespace pcsim
