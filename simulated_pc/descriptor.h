// What the readers and the writers of user-named files share: a
// descriptor closed on every path out, and the kinds of file refused.
#pragma once

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

inline std::string system_error(int error)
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

// What the file is, when it is nothing a program's input or output can be.
inline const char* refused_kind(mode_t mode)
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

} // namespace sim
