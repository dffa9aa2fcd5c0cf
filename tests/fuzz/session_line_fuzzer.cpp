// libFuzzer target: a line of a session, as pcsim reads it, on a drive
// folder with links in it that lead out (to a file, to a folder, nowhere,
// in a loop). The line must be read or refused with PromptError, and its
// redirection written or refused with DriveFolderError; whatever it says,
// nothing outside the drive folder is opened, and nothing there changes.
//
// Every open() and openat() of the code under test goes through the
// wrappers below (linked with --wrap), which look at the file the kernel
// opened and abort when it lies outside the drive folder.
#include "tools/pcsim/dos_prompt.h"
#include "tools/pcsim/drive_folder.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path root;    // the test's own folder: drive and outside
    fs::path drive;   // drive C:
    std::string drive_real;
    std::map<std::string, std::string> outside; // every file outside the drive, and its bytes
};

std::string read_whole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// What lies in the root folder outside the drive: the paths and the bytes of its files.
std::map<std::string, std::string> outside_of(const Fixture& fixture)
{
    std::map<std::string, std::string> found;
    for (auto entry = fs::recursive_directory_iterator(fixture.root); entry != fs::recursive_directory_iterator();
         ++entry) {
        if (entry->path() == fixture.drive) {
            entry.disable_recursion_pending();
            continue;
        }
        found[entry->path().string()] = entry->is_regular_file() ? read_whole(entry->path()) : "(folder)";
    }
    return found;
}

Fixture& fixture()
{
    static Fixture made = [] {
        Fixture f;
        char pattern[] = "/tmp/session_line_fuzz.XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        f.root = pattern;
        f.drive = f.root / "drive";
        const fs::path outside = f.root / "outside";
        fs::create_directories(f.drive / "SUB");
        fs::create_directories(outside / "SUB");
        std::ofstream(outside / "target.txt") << "outside\n";
        std::ofstream(f.drive / "OUT.TXT") << "inside\n";
        std::ofstream(f.drive / "SUB" / "IN.TXT") << "inside\n";
        fs::create_symlink("../outside/target.txt", f.drive / "LINK.TXT");
        fs::create_symlink("../outside", f.drive / "OUTDIR");
        fs::create_symlink(outside, f.drive / "ABSDIR");
        fs::create_symlink("../outside/new.txt", f.drive / "DANGLING.TXT");
        fs::create_symlink("LOOP", f.drive / "LOOP");
        fs::create_symlink("../../outside/SUB", f.drive / "SUB" / "UP");
        f.drive_real = fs::canonical(f.drive).string();
        f.outside = outside_of(f);
        std::atexit([] { fs::remove_all(fixture().root); });
        return f;
    }();
    return made;
}

bool armed = false; // the wrappers check only while a line is handled

void check_opened(int fd)
{
    if (!armed || fd < 0)
        return;
    char link[64];
    char target[PATH_MAX + 1];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, PATH_MAX);
    if (length < 0)
        std::abort();
    const std::string opened(target, size_t(length));
    const std::string& drive = fixture().drive_real;
    if (opened != drive && opened.compare(0, drive.size() + 1, drive + "/") != 0) {
        std::fprintf(stderr, "opened outside the drive folder: %s\n", opened.c_str());
        std::abort();
    }
}

// Puts the drive back as the fixture made it, and checks that nothing outside changed.
void after_line()
{
    Fixture& f = fixture();
    static const std::set<std::string> kept = {"OUT.TXT", "SUB", "LINK.TXT", "OUTDIR", "ABSDIR", "DANGLING.TXT",
                                               "LOOP", "IN.TXT", "UP"};
    for (const fs::path& folder : {f.drive, f.drive / "SUB"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!kept.count(entry.path().filename().string()))
                fs::remove_all(entry.path());
        }
    }
    std::ofstream(f.drive / "OUT.TXT") << "inside\n";
    if (outside_of(f) != f.outside) {
        std::fprintf(stderr, "a file outside the drive folder changed, or one was made\n");
        std::abort();
    }
    if (!fs::is_symlink(f.drive / "LINK.TXT") || !fs::is_symlink(f.drive / "OUTDIR") ||
        !fs::is_symlink(f.drive / "DANGLING.TXT")) {
        std::fprintf(stderr, "a link of the drive folder was replaced\n");
        std::abort();
    }
}

} // namespace

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_openat(int folder, const char* path, int flags, ...);

extern "C" int __wrap_open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, int) : 0;
    va_end(rest);
    const int fd = __real_open(path, flags, mode);
    check_opened(fd);
    return fd;
}

extern "C" int __wrap_openat(int folder, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, int) : 0;
    va_end(rest);
    const int fd = __real_openat(folder, path, flags, mode);
    check_opened(fd);
    return fd;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos)
        return 0; // a session splits its text into lines before this reader sees one
    Fixture& f = fixture();
    static const sim::Machine machine = sim::default_machine();
    const pcsim::DriveFolder drive(f.drive.string());
    armed = true;
    try {
        const auto command = pcsim::read_command_line(line, machine, drive);
        if (command && command->output && command->output->kind == pcsim::Redirection::Kind::file) {
            try {
                pcsim::check_writable(command->output->file);
                if (command->output->append)
                    pcsim::append_whole(command->output->file, "fuzz\r\n");
                else
                    pcsim::write_whole(command->output->file, "fuzz\r\n");
            } catch (const pcsim::DriveFolderError&) {
            }
        }
        // A program's name with a "/" is a path of this system by design; DOS names stay on the drive.
        if (command && command->program.find('/') == std::string::npos) {
            try {
                pcsim::find_typed_program(command->program, drive);
            } catch (const pcsim::PromptError&) {
            }
        }
    } catch (const pcsim::PromptError&) {
    }
    armed = false;
    after_line();
    return 0;
}
