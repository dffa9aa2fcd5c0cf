// machine-writer: machine files from what PROBE.COM measured, written by
// the machine-file code pcsim reads them with, so that the machine's
// fields are listed in one place and both DOS suites write them alike.
//
//   machine-writer --dump DUMP --machine FILE --emulator NAME --emulator-version VERSION
//                  --configuration TEXT --probe PROBE.COM [--description TEXT] [--check]
//   machine-writer --format FILE...
#include "simulated_pc/input_file.h"
#include "simulated_pc/machine_file.h"
#include "tools/machine_writer/measured_machine.h"
#include "simulated_pc/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: machine-writer --dump DUMP --machine FILE --emulator NAME\n"
    "                      --emulator-version VERSION --configuration TEXT\n"
    "                      --probe PROBE.COM [--description TEXT] [--check]\n"
    "       machine-writer --format FILE...\n"
    "Writes machine files in the one form pcsim's machine-file code writes them:\n"
    "a field a line, every field of the machine listed, in the order of the\n"
    "machine's schema.\n"
    "\n"
    "  --dump DUMP        the probe's runs on a real DOS; FILE becomes the machine\n"
    "                     they measured, with where it came from: the emulator's\n"
    "                     NAME, VERSION and configuration TEXT, the probe's name,\n"
    "                     size and SHA-256, and the date, which stays the date FILE\n"
    "                     gives when nothing else changed (measuring again gives\n"
    "                     the same bytes); the description stays FILE's unless\n"
    "                     --description gives one\n"
    "  --check            write nothing; exit 1 when FILE is not what the dump\n"
    "                     gives, 0 when it is\n"
    "  --format FILE...   rewrite each FILE in the writer's form, keeping its\n"
    "                     description and where it came from\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 done, 1 FILE differs (--check), 2 a wrong option, a dump\n"
    "that cannot be read or a machine the model cannot hold.\n";

int with_standard_output_written(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "machine-writer: writing standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
        return status != 0 ? status : 1;
    }
    return status;
}

int usage_error(const std::string& problem)
{
    std::fprintf(stderr, "machine-writer: %s\n%s", problem.c_str(), USAGE);
    return 2;
}

std::string read_text(const std::string& path, size_t limit)
{
    return sim::read_input_file(path, limit).bytes;
}

// Rewrites `path` in the writer's form; true when it was already in it.
bool format_file(const std::string& path)
{
    const std::string text = read_text(path, sim::MACHINE_FILE_MAX_BYTES);
    const std::string formatted = sim::format_machine_file(sim::parse_machine_file(text));
    if (formatted == text)
        return true;
    sim::write_file_atomically(path, formatted);
    return false;
}

int format_files(const std::vector<std::string>& paths)
{
    int status = 0;
    for (const std::string& path : paths) {
        try {
            std::printf("%s: %s\n", path.c_str(), format_file(path) ? "unchanged" : "rewritten");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "machine-writer: %s: %s\n", path.c_str(), error.what());
            status = 2;
        }
    }
    return with_standard_output_written(status);
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// A dump is the probe's output in every state: a few megabytes.
constexpr size_t DUMP_MAX_BYTES = 64 << 20;

// An error that names the file it is about, which need not be the machine file.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename Step>
auto about_file(const std::string& path, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const std::exception& error) {
        throw FileError(path + ": " + error.what());
    }
}

int write_measured(const std::map<std::string, std::string>& options, bool check)
{
    const std::string& machine_path = options.at("machine");
    try {
        std::optional<sim::MachineFile> earlier;
        std::string earlier_text;
        if (std::filesystem::exists(machine_path)) {
            earlier_text = read_text(machine_path, sim::MACHINE_FILE_MAX_BYTES);
            earlier = sim::parse_machine_file(earlier_text);
        }
        const sim::MachineSource source{.emulator = options.at("emulator"),
                                        .version = options.at("emulator-version"),
                                        .configuration = options.at("configuration"),
                                        .probe = sim::probe_identity(options.at("probe")),
                                        .date = ""};
        const std::string description = options.count("description") ? options.at("description")
                                        : earlier                     ? earlier->description
                                                                      : "";
        const std::string& dump_path = options.at("dump");
        const sim::Dump dump = about_file(dump_path, [&] { return sim::parse_dump(read_text(dump_path, DUMP_MAX_BYTES)); });
        const std::string text =
            sim::format_machine_file(sim::measured_machine_file(dump, source, description, earlier, today()));
        if (check) {
            const bool same = text == earlier_text;
            std::printf("%s: %s\n", machine_path.c_str(),
                        same ? "is what the dump measured" : "differs from what the dump measured");
            return with_standard_output_written(same ? 0 : 1);
        }
        if (text != earlier_text)
            sim::write_file_atomically(machine_path, text);
        std::printf("%s: %s\n", machine_path.c_str(), text == earlier_text ? "unchanged" : "written");
        return with_standard_output_written(0);
    } catch (const FileError& error) {
        std::fprintf(stderr, "machine-writer: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "machine-writer: %s: %s\n", machine_path.c_str(), error.what());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(USAGE, stdout);
        return with_standard_output_written(0);
    }
    if (!arguments.empty() && arguments[0] == "--format") {
        if (arguments.size() < 2)
            return usage_error("--format needs a FILE");
        return format_files({arguments.begin() + 1, arguments.end()});
    }
    const std::vector<std::string> valued = {"dump",          "machine", "emulator", "emulator-version",
                                             "configuration", "probe",   "description"};
    std::map<std::string, std::string> options;
    bool check = false;
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--check") {
            check = true;
            continue;
        }
        const std::string name = argument.rfind("--", 0) == 0 ? argument.substr(2) : "";
        if (std::find(valued.begin(), valued.end(), name) == valued.end())
            return usage_error("unknown argument " + argument);
        if (at + 1 >= arguments.size())
            return usage_error(argument + " needs a value");
        if (!options.emplace(name, arguments[++at]).second)
            return usage_error(argument + " is given twice");
    }
    for (const std::string& name : valued) {
        if (name != "description" && !options.count(name))
            return usage_error("--" + name + " is missing");
    }
    return write_measured(options, check);
}
