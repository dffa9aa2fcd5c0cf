#include "tools/pcsim/drive_folder.h"

#include "simulated_pc/output_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcsim {

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return result;
}

namespace {

using sim::Descriptor;
using sim::system_error;


bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A byte as a message shows it when it is no printable ASCII.
std::string shown_byte(unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

// Flags every open of the drive's files shares: no link followed, no
// terminal taken over, nothing left to a program pcsim runs.
constexpr int NO_LINK = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// The entry of `folder` called `name` in any case: the spelling as given
// first, else the first of the others in sorted order. Not found: nullopt.
std::optional<std::string> entry_named(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    // The listing reads a descriptor of its own, so the folder's stays where it is.
    const int listing_fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return std::nullopt;
    }
    std::optional<std::string> first;
    const std::string wanted = upper(name);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string found = entry->d_name;
        if (found != "." && found != ".." && upper(found) == wanted && (!first || found < *first))
            first = found;
    }
    ::closedir(listing);
    return first;
}

bool is_link(int folder, const std::string& name)
{
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// `folder`: the folders of the typed name up to the link; none when the
// link is the file itself, which the message's start names already.
std::string link_refused(const std::string& folder = "")
{
    return (folder.empty() ? "" : folder + " ") + "is a symbolic link; pcsim follows no link in the drive's folder";
}

// What a file in place of a program's input or output must not be, besides
// the link check_kind refuses first.
const char* unusable_kind(mode_t mode)
{
    if (const char* kind = sim::refused_kind(mode))
        return kind;
    if (S_ISFIFO(mode))
        return "a named pipe";
    return nullptr; // a regular file: the kinds above are all the others
}

void check_kind(mode_t mode)
{
    if (S_ISLNK(mode))
        throw DriveFolderError(link_refused());
    if (const char* kind = unusable_kind(mode))
        throw DriveFolderError(std::string("is ") + kind + ", not a file");
}


// A name no file beside `name` has yet, as mkstemp makes them: .NAME.XXXXXX.
std::string temporary_name(const std::string& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random {};
    if (::getrandom(random.data(), random.size(), 0) != ssize_t(random.size())) {
        const unsigned value = unsigned(::getpid()) * 2654435761U ^ unsigned(reinterpret_cast<uintptr_t>(&random));
        for (size_t i = 0; i < random.size(); ++i)
            random[i] = static_cast<unsigned char>(value >> (i * 5));
    }
    std::string result = "." + name + ".";
    for (const unsigned char byte : random)
        result += letters[byte % (sizeof letters - 1)];
    return result;
}

} // namespace

DosPath split_dos_path(std::string_view typed, char drive)
{
    std::string_view rest = typed;
    if (rest.size() >= 2 && rest[1] == ':' && is_alpha(rest[0])) {
        if (upper(rest.substr(0, 1)) != std::string(1, drive))
            throw DriveFolderError("there is no drive " + upper(rest.substr(0, 2)) + "; the simulated PC has drive " +
                                   drive + ": only");
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
        parts.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    DosPath path;
    path.name = parts.back();
    parts.pop_back();
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!path.folders.empty()) // the root's parent is the root, as in DOS
                path.folders.pop_back();
            continue;
        }
        path.folders.push_back(part);
    }
    if (path.name.empty() || path.name == "." || path.name == "..")
        throw DriveFolderError("names a folder, not a file");
    return path;
}

std::optional<std::string> device_named(std::string_view name)
{
    std::string base = upper(name.substr(0, name.find('.')));
    if (!base.empty() && base.back() == ':')
        base.pop_back();
    static constexpr std::array<std::string_view, 12> devices = {
        "NUL", "CON", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
    if (std::find(devices.begin(), devices.end(), base) != devices.end())
        return base;
    return std::nullopt;
}

std::string dos_name(std::string_view typed)
{
    // The characters that no DOS file name holds, besides the control characters.
    static constexpr std::string_view refused = "\"*+,/:;<=>?[\\]| ";
    std::string base;
    std::string extension;
    bool dotted = false;
    for (const char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || refused.find(c) != std::string_view::npos)
            throw DriveFolderError("the character " +
                                   (byte < 0x21 || byte == 0x7F ? shown_byte(byte) : std::string(1, c)) +
                                   " is in no DOS file name");
        if (byte >= 0x80)
            throw DriveFolderError("the byte " + shown_byte(byte) +
                                   " is refused; pcsim names the files it makes in ASCII only");
        if (c == '.') {
            if (dotted)
                throw DriveFolderError("a second dot; a DOS name has one extension");
            dotted = true;
            continue;
        }
        std::string& part = dotted ? extension : base;
        if (part.size() < (dotted ? 3U : 8U)) // DOS cuts a longer name to 8.3
            part += c;
    }
    if (base.empty())
        throw DriveFolderError("no name in front of the dot");
    return upper(extension.empty() ? base : base + "." + extension);
}

DriveFolder::DriveFolder(const std::string& path, char letter) : path_(path), letter_(letter)
{
    // The folder itself may be a link (a user's choice on the command
    // line); nothing below it is followed. O_PATH: a folder the user may
    // enter but not list still serves a run that names no file in it.
    auto folder = std::make_shared<Descriptor>(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder->get() < 0) {
        const int error = errno;
        throw DriveFolderError(error == ENOTDIR ? std::string("not a folder") : system_error(error));
    }
    root_ = std::move(folder);
}

DriveEntry DriveFolder::find(const DosPath& path) const
{
    FolderHandle folder = root_;
    std::string shown = path_;
    std::string typed; // the folders as typed so far, for messages
    for (const std::string& part : path.folders) {
        typed += (typed.empty() ? "" : "\\") + part;
        std::string name;
        try {
            name = dos_name(part);
        } catch (const DriveFolderError& error) {
            throw DriveFolderError("Path not found (" + typed + ": " + error.what() + ")");
        }
        const auto found = entry_named(folder->get(), name);
        if (!found)
            throw DriveFolderError("Path not found (no folder " + name + " in " + shown + ")");
        auto next = std::make_shared<Descriptor>(
            ::openat(folder->get(), found->c_str(), O_PATH | O_DIRECTORY | NO_LINK));
        if (next->get() < 0) {
            const int error = errno;
            if (error == ELOOP || is_link(folder->get(), *found))
                throw DriveFolderError(link_refused(typed));
            if (error == ENOTDIR)
                throw DriveFolderError("Path not found (" + typed + " is a file, not a folder)");
            throw DriveFolderError("folder " + typed + ": " + system_error(error));
        }
        folder = std::move(next);
        shown += "/" + *found;
    }
    DriveEntry entry;
    entry.folder = folder;
    const std::string name = dos_name(path.name);
    const auto found = entry_named(folder->get(), name);
    entry.exists = found.has_value();
    // DOS keeps the names it creates in capitals.
    entry.name = found ? *found : name;
    entry.shown = shown + "/" + entry.name;
    return entry;
}

namespace {

// Opens the entry itself, never through a link, and refuses what DOS
// would not take for a file; status is what the open file is.
Descriptor open_entry(const DriveEntry& entry, int flags, struct stat& status)
{
    // O_NONBLOCK: a pipe no one writes to (or reads from) would keep open() waiting for ever.
    Descriptor file(::openat(entry.folder->get(), entry.name.c_str(), flags | O_NONBLOCK | NO_LINK, 0666));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ELOOP)
            throw DriveFolderError(link_refused());
        throw DriveFolderError(system_error(error));
    }
    if (::fstat(file.get(), &status) != 0)
        throw DriveFolderError(system_error(errno));
    check_kind(status.st_mode);
    return file;
}

} // namespace

Descriptor open_for_reading(const DriveEntry& entry)
{
    if (!entry.exists)
        throw DriveFolderError("File not found (in " + entry.shown.substr(0, entry.shown.size() - entry.name.size() - 1) + ")");
    struct stat status {};
    return open_entry(entry, O_RDONLY, status);
}

void check_writable(const DriveEntry& entry)
{
    const int folder = entry.folder->get();
    struct stat status {};
    if (::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        check_kind(status.st_mode);
        if (::faccessat(folder, entry.name.c_str(), W_OK, AT_EACCESS) != 0)
            throw DriveFolderError(system_error(errno));
    } else if (errno != ENOENT) {
        throw DriveFolderError(system_error(errno));
    }
    // The temporary file and the rename both need the folder.
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        throw DriveFolderError("its folder: " + system_error(errno));
}

void write_whole(const DriveEntry& entry, const std::string& bytes)
{
    // check_writable has seen the entry's kind; a folder put in its place since fails the rename.
    const int folder = entry.folder->get();
    std::string temporary;
    Descriptor file(-1);
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        temporary = temporary_name(entry.name);
        file = Descriptor(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | NO_LINK, 0666));
        if (file.get() < 0 && errno != EEXIST)
            break;
    }
    if (file.get() < 0)
        throw DriveFolderError("a temporary file beside it: " + system_error(errno));
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        throw DriveFolderError(what + ": " + system_error(error) + "; the file is left as it was");
    };
    if (!sim::write_all(file.get(), bytes) || ::fsync(file.get()) != 0)
        fail("writing");
    if (::close(file.release()) != 0)
        fail("writing");
    // renameat replaces a link put in its place meanwhile, and never writes through one.
    if (::renameat(folder, temporary.c_str(), folder, entry.name.c_str()) != 0)
        fail("renaming the temporary file");
}

void append_whole(const DriveEntry& entry, const std::string& bytes)
{
    struct stat status {};
    const Descriptor file = open_entry(entry, O_WRONLY | O_APPEND | O_CREAT, status);
    if (!sim::write_all(file.get(), bytes)) {
        const int error = errno;
        // Half an output is worse than none: the file goes back to its end before.
        const bool restored = ::ftruncate(file.get(), status.st_size) == 0;
        throw DriveFolderError("writing: " + system_error(error) +
                               (restored ? "; nothing was added" : "; part of the output was added"));
    }
}

} // namespace pcsim
