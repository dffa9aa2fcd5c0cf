#include "tools/pcsim/machines.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace pcsim {

namespace fs = std::filesystem;

bool is_machine_name(std::string_view argument)
{
    return !argument.empty() && argument.find_first_of("/.") == std::string_view::npos;
}

std::optional<fs::path> machine_folder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = program.parent_path() / PCSIM_MACHINES_FROM_BINDIR;
        if (fs::is_directory(installed, error))
            return installed.lexically_normal();
    }
    if (fs::is_directory(PCSIM_SOURCE_MACHINES, error))
        return fs::path(PCSIM_SOURCE_MACHINES);
    return std::nullopt;
}

std::vector<NamedMachine> named_machines()
{
    std::vector<NamedMachine> machines;
    const auto folder = machine_folder();
    if (!folder)
        return machines;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".json" && is_machine_name(path.stem().string()) && entry.is_regular_file(error))
            machines.push_back({path.stem().string(), path});
    }
    std::sort(machines.begin(), machines.end(),
              [](const NamedMachine& a, const NamedMachine& b) { return a.name < b.name; });
    return machines;
}

std::string machine_path(const std::string& argument)
{
    if (!is_machine_name(argument))
        return argument;
    const std::vector<NamedMachine> machines = named_machines();
    for (const NamedMachine& machine : machines) {
        if (machine.name == argument)
            return machine.path.string();
    }
    std::string known;
    for (const NamedMachine& machine : machines)
        known += (known.empty() ? "" : ", ") + machine.name;
    const auto folder = machine_folder();
    throw std::invalid_argument("no machine named " + argument + " in " +
                                (folder ? folder->string() : std::string("pcsim's machine folder (not found)")) +
                                (known.empty() ? std::string() : " (known: " + known + ")") +
                                "; a file in the current folder is ./" + argument);
}

} // namespace pcsim
