// machine-writer: writes machine files as pcsim reads them, so that every
// file under tools/machines comes from the same code.
//
//   machine-writer --format FILE...   rewrites each file in the writer's form
#include "platform/sim/machine_file.h"
#include "platform/sim/input_file.h"
#include "platform/sim/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: machine-writer --format FILE...\n"
    "Writes machine files in the one form pcsim's machine-file code writes them:\n"
    "a field a line, every field of the machine listed, in the order of the\n"
    "machine's schema, the file's description and measured source kept.\n"
    "\n"
    "  --format FILE...  rewrite each FILE in that form (a file already in it\n"
    "                    is left as it is)\n"
    "  --help            show this help\n";

int with_standard_output_written(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "machine-writer: writing standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
        return status != 0 ? status : 1;
    }
    return status;
}

// Rewrites `path` in the writer's form; true when it was already in it.
bool format_file(const std::string& path)
{
    const std::string text = sim::read_input_file(path, sim::MACHINE_FILE_MAX_BYTES).bytes;
    const std::string formatted = sim::format_machine_file(sim::parse_machine_file(text));
    if (formatted == text)
        return true;
    sim::write_file_atomically(path, formatted);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(USAGE, stdout);
        return with_standard_output_written(0);
    }
    if (arguments.size() < 2 || arguments[0] != "--format") {
        std::fputs(USAGE, stderr);
        return 2;
    }
    int status = 0;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& path = arguments[index];
        try {
            std::printf("%s: %s\n", path.c_str(), format_file(path) ? "unchanged" : "rewritten");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "machine-writer: %s: %s\n", path.c_str(), error.what());
            status = 2;
        }
    }
    return with_standard_output_written(status);
}
