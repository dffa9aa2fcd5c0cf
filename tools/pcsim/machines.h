// Machines by name: the JSON files of pcsim's machine folder, known by
// their names without ".json". A --machine argument with a "/" or a "."
// in it is a path; a bare word such as `us` is a name (a file called
// `us` in the current folder is `./us`).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim {

struct NamedMachine {
    std::string name;
    std::filesystem::path path;
};

bool is_machine_name(std::string_view argument);

// The folder pcsim finds its machines in: the installed one beside the
// program (PREFIX/share/tazu/machines for PREFIX/bin/pcsim), otherwise the
// source tree's tools/machines that the build was made from.
std::optional<std::filesystem::path> machine_folder();

// The machines of the folder, by name.
std::vector<NamedMachine> named_machines();

// The path of the file that `argument` names: itself, or the named machine's file.
// Throws std::invalid_argument for a name the folder does not have.
std::string machine_path(const std::string& argument);

} // namespace pcsim
