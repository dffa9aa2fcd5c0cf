// pcsim: runs one program once on a simulated DOS/V PC.
#include "tools/pcsim/cli.h"
#include "tools/pcsim/dos_executable.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Standard output that keeps the reason of a failed write, which an
// ofstream's failbit forgets, so that pcsim can say why its output is lost.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
    int error() const { return error_; }

protected:
    int overflow(int c) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        const char* next = pbase();
        while (next < pptr()) {
            const ssize_t written = ::write(STDOUT_FILENO, next, size_t(pptr() - next));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                error_ = errno;
                break;
            }
            next += written;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0 ? 0 : -1;
    }

private:
    char buffer_[1 << 16];
    int error_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // The CPU emulator asks for huge pages for its code buffer, and the
    // kernel then zeroes 2 MB at the first touch, where a run translates a
    // few kilobytes of code: small pages make a DOS run a millisecond shorter.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    pcsim::leave_emulators_to_process_end();
    std::ios::sync_with_stdio(false);
    StandardOutput standard_output;
    std::ostream out(&standard_output);
    const int status = pcsim::pcsim_main(std::vector<std::string>(argv + 1, argv + argc), out, std::cerr,
                                         isatty(STDOUT_FILENO) != 0);
    out.flush();
    // What the program printed, or --help, lost on its way out (a full
    // disk, a closed pipe) is not a run that went well.
    if (standard_output.error() != 0) {
        std::cerr << "pcsim: writing standard output: " << std::strerror(standard_output.error()) << "\n";
        return pcsim::EXIT_NOT_SAVED;
    }
    return status;
}
