#include "platform/sim/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

std::string system_error(int error)
{
    return std::strerror(error);
}

// A file descriptor closed on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// What the file is, when it is nothing a program's input can be.
const char* refused_kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return nullptr;
}

std::filesystem::path folder_of(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace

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

void check_writable_file(const std::string& path)
{
    const std::filesystem::path folder = folder_of(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            const char* kind = refused_kind(status.st_mode);
            throw InputFileError(std::string("is ") + (kind ? kind : "no regular file") + ", not a file");
        }
        if (::access(path.c_str(), W_OK) != 0)
            throw InputFileError(system_error(errno));
    } else if (errno != ENOENT) {
        throw InputFileError(system_error(errno));
    }
    // The temporary file and the rename both need the folder.
    if (::stat(folder.c_str(), &status) != 0)
        throw InputFileError("folder " + folder.string() + ": " + system_error(errno));
    if (!S_ISDIR(status.st_mode))
        throw InputFileError("folder " + folder.string() + ": " + system_error(ENOTDIR));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw InputFileError("folder " + folder.string() + ": " + system_error(errno));
}

void write_file_atomically(const std::string& path, const std::string& bytes)
{
    std::string temporary = (folder_of(path) / ("." + std::filesystem::path(path).filename().string() + ".XXXXXX")).string();
    Descriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0)
        throw InputFileError("a temporary file beside it: " + system_error(errno));
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw InputFileError(what + ": " + system_error(error));
    };
    // A file the user may read as one written by hand would be (mkstemp makes it 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.get(), 0666 & ~mask) != 0)
        fail("a temporary file beside it");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("writing " + temporary);
        }
        done += size_t(written);
    }
    if (::fsync(file.get()) != 0)
        fail("writing " + temporary);
    if (::close(file.release()) != 0)
        fail("writing " + temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("renaming " + temporary);
}

} // namespace sim
