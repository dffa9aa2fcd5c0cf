// Runs batch lines in DOSBox with the files of a folder on drive C, and
// copies the files the batch wrote that are asked for back into the
// folder: DOSBox for a script that judges the files itself
// (tests/release/run-batch-examples; tools/dosv/dosv-run.js is the same
// on DOSBox-X).
//
//   dosbox_run --folder DIR [--collect NAME,NAME...] -- LINE...
//
// The folder must hold TAZU.EXE and KOBU.COM. A file asked for that the
// batch did not write is left out, and one of that name already in the
// folder removed, so that nothing of an earlier run passes for this one's.
// Exit status 0 when DOSBox got to the end of the lines, 1 when not, 2 for
// a wrong command line or a folder whose files cannot be used.
#include "tests/dosbox/dosbox_session.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: dosbox_run --folder DIR [--collect NAME,NAME...] -- LINE...\n");
    return 2;
}

std::vector<std::string> split_names(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

int run(int argc, char** argv)
{
    fs::path folder;
    std::vector<std::string> collect;
    std::vector<std::string> lines;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            lines.assign(argv + i + 1, argv + argc);
            break;
        }
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--collect") == 0 && i + 1 < argc)
            collect = split_names(argv[++i]);
        else
            return usage();
    }
    if (folder.empty() || lines.empty())
        return usage();

    for (const char* name : {"TAZU.EXE", "KOBU.COM"}) {
        std::error_code error;
        if (!fs::is_regular_file(folder / name, error)) {
            std::fprintf(stderr, "dosbox_run: %s: %s\n", (folder / name).c_str(),
                         error ? error.message().c_str() : "missing, or no regular file");
            return 2;
        }
    }
    dosbox_suite::SessionFiles files;
    files.tazu_exe = (folder / "TAZU.EXE").string();
    files.kobu_com = (folder / "KOBU.COM").string();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::path name = entry.path().filename();
        if (entry.is_regular_file() && name != "TAZU.EXE" && name != "KOBU.COM")
            files.more_files.push_back(entry.path());
    }
    for (const std::string& name : collect)
        fs::remove(folder / name);

    const bool completed = dosbox_suite::run_in_dosbox(files, lines, [&](const fs::path& drive) {
        for (const std::string& name : collect) {
            if (fs::exists(drive / name))
                fs::copy_file(drive / name, folder / name, fs::copy_options::overwrite_existing);
        }
    });
    return completed ? 0 : 1;
}

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const fs::filesystem_error& error) {
        // A file the folder gives that cannot be read or copied.
        std::fprintf(stderr, "dosbox_run: %s: %s\n", error.path1().c_str(), error.code().message().c_str());
        return 2;
    }
}
