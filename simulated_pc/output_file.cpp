/*
 * Writes output files in two ways: whole, by way of a temporary file that is renamed over the
 * target, or by adding bytes at the end. The check is meant to run ahead of a write, so that a bad
 * path shows up before the work is done, and it creates and changes nothing. The writers do not
 * call it, and they report their own failures, since the file system may change in between.
 * Failures leave as OutputFileError with the system's reason; write_all() alone returns false
 * instead and leaves the reason in errno for its caller.
 */
#include "simulated_pc/output_file.h"

#include "simulated_pc/descriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

// The temporary file and the folder check both go through here, so they agree on the folder.
std::filesystem::path folder_of(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "m.json" has an empty parent path, which access() would refuse with
    // ENOENT; "." stands for the current folder instead. "out/m.json" gives "out".
    return folder.empty() ? std::filesystem::path(".") : folder;
}


} // namespace

// Passes in two cases: the target is a regular file that may be written, or it does not exist yet;
// in both, its folder must allow new entries. The messages leave out the target's path.
void check_writable_file(const std::string& path)
{
    const std::filesystem::path folder = folder_of(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        // A rename would put a regular file in the place of a device or pipe, so anything but a
        // regular file is refused here. refused_kind() may have no word for the kind, which is why
        // there is a general wording beside it.
        if (!S_ISREG(status.st_mode)) {
            const char* kind = refused_kind(status.st_mode);
            throw OutputFileError(std::string("is ") + (kind ? kind : "no regular file") + ", not a file");
        }
        // The rename asks for rights on the folder, not on the file it replaces, so without this
        // test a write-protected file would pass.
        if (::access(path.c_str(), W_OK) != 0)
            throw OutputFileError(system_error(errno));
    } else if (errno != ENOENT) {
        // ENOENT is let through because a new file is allowed, but it also comes up when the
        // folder is missing; the folder test below catches that case. Other errors, such as
        // ENOTDIR or EACCES, end the check here.
        throw OutputFileError(system_error(errno));
    }
    // The temporary file and the rename both need the folder. It is one:
    // had a name on the way been no folder, stat() above would have said
    // ENOTDIR; access() says why it is missing or closed.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw OutputFileError("folder " + folder.string() + ": " + system_error(errno));
}

// Until the rename, `path` is untouched, so a failure at any earlier step leaves the old content
// in place. The order matters: create, set the mode, write, sync, close, rename.
void write_file_atomically(const std::string& path, const std::string& bytes)
{
    // The temporary file sits in the target's own folder because rename() cannot move a file from
    // one file system to another. For "out/m.json" the template is "out/.m.json.XXXXXX"; mkstemp()
    // needs the six X at the end and writes the name it chose over them, so from then on
    // `temporary` holds the real name.
    std::string temporary = (folder_of(path) / ("." + std::filesystem::path(path).filename().string() + ".XXXXXX")).string();
    Descriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0)
        throw OutputFileError("a temporary file beside it: " + system_error(errno));
    // Shared ending for each step once the temporary file exists: it removes that file and throws.
    // errno is saved first because unlink() may overwrite it, and the message should give the
    // reason of the step that failed.
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw OutputFileError(what + ": " + system_error(error));
    };
    // A file the user may read as one written by hand would be (mkstemp makes it 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask() can be read only by setting it, hence the two calls above, the second of which puts
    // the old mask back. With a mask of 022 the file gets 0666 & ~022 = 0644. fchmod() does not
    // apply the mask itself, so it is taken out here.
    if (::fchmod(file.get(), 0666 & ~mask) != 0)
        fail("a temporary file beside it");
    // The sync comes before the rename so that the content has reached the disk before the name
    // points to it; otherwise a crash could leave `path` naming an empty or partial file. `||`
    // stops at the first failure, so errno belongs to the call that failed.
    if (!write_all(file.get(), bytes) || ::fsync(file.get()) != 0)
        fail("writing " + temporary);
    // Closed by hand, and not left to the Descriptor, because some file systems report a failed
    // write only at close(), and that has to be known before the old file is replaced. release()
    // gives up the number so that it is not closed a second time.
    if (::close(file.release()) != 0)
        fail("writing " + temporary);
    // The replacement is one step: whoever opens `path` gets either the old file or the new one,
    // whole.
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("renaming " + temporary);
}

// Works on the file itself, with no temporary copy, so a failure partway leaves the bytes written
// up to then at its end. A missing file is created, a missing folder is not.
void append_to_file(const std::string& path, const std::string& bytes)
{
    // O_APPEND makes each write() go to the current end, even if another process has added to the
    // file since it was opened. The 0666 applies only to a file created here, and the system takes
    // the umask out of it. O_NOCTTY keeps a terminal given as `path` from becoming the controlling
    // one, and O_CLOEXEC keeps the descriptor out of programs started later.
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0)
        throw OutputFileError(system_error(errno));
    if (!write_all(file.get(), bytes))
        throw OutputFileError("writing: " + system_error(errno));
}

// Returns true once every byte has been handed to the system, and at once, without a call to
// write(), for empty `bytes`. On false, part of the bytes may already be written, and errno holds
// the reason, so the caller must read it before making another call. The descriptor stays open and
// remains the caller's.
bool write_all(int file, const std::string& bytes)
{
    size_t done = 0;
    // write() may take fewer bytes than asked. If it takes 4 of 10, `done` becomes 4 and the next
    // round offers the 6 bytes from position 4 on.
    while (done < bytes.size()) {
        const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            // A signal that arrives before anything was written gives EINTR; no byte was taken, so
            // the same piece is simply offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // The cast cannot turn a negative number into a huge one, since negative results have left
        // the loop body above.
        done += size_t(written);
    }
    return true;
}

} // namespace sim
