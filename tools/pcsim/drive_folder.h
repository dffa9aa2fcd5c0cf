// Drive C: of the simulated PC, which a folder of the host stands for.
// Every file a command line names is found here as DOS finds it on C:,
// and reached from the folder's own descriptor one name at a time,
// never through a symbolic link: whatever a session file says, nothing
// outside the folder is read, written or even looked at.
#pragma once

#include "simulated_pc/descriptor.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim {

// Why a name cannot be used on the drive, as one line that names the
// part of the name at fault ("Path not found (no folder BIN in ...)",
// "OUTDIR is a symbolic link, ...").
class DriveFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A DOS path as typed, its drive taken off and `\` and `/` both taken as
// separators: the folders from the drive's root (the prompt C:\> stands
// at the root), then the last name. `.` is dropped, `..` climbs one
// folder, and at the root stays there, as on DOS. Any drive but `drive`
// (the letter of the only one, in capitals) is refused, and so is a last
// name that is a folder (empty, . or ..).
struct DosPath {
    std::vector<std::string> folders;
    std::string name;
};
// `text` with the letters a-z upper-cased, as DOS compares names and
// commands: case-blind for the letters of ASCII only.
std::string upper(std::string_view text);

DosPath split_dos_path(std::string_view typed, char drive);

// The device a name stands for in every folder, with or without a colon
// or an extension (NUL, nul.txt, NUL:, CLOCK$), in capitals.
std::optional<std::string> device_named(std::string_view name);

// The name DOS gives a file or folder when a command names it: in
// capitals, its base cut to 8 characters and its extension to 3
// (LONGFILENAME.TEXT is LONGFILE.TEX). Refuses what DOS cannot create (a
// second dot, a character no DOS name holds, an empty base), saying why.
// pcsim keeps the names it makes on the host to printable ASCII, so
// bytes 80h-FFh are refused too.
std::string dos_name(std::string_view typed);

// A folder of the drive, open for as long as a name in it is used.
using FolderHandle = std::shared_ptr<const sim::Descriptor>;

// A file of the drive, found or to be made: the folder it is in, and its
// name there as the host spells it.
struct DriveEntry {
    FolderHandle folder;
    std::string name;  // in `folder`
    std::string shown; // the host path, for messages
    bool exists = false;
};

class DriveFolder {
public:
    // Opens the host folder `path` that stands for the drive `letter`
    // (C: on most machines). Throws DriveFolderError with the reason (not
    // a folder, Permission denied, File name too long, Too many levels of
    // symbolic links).
    explicit DriveFolder(const std::string& path, char letter = 'C');

    const std::string& path() const { return path_; }
    // The drive's letter, in capitals: the prompt's, and the only one a path may name.
    char letter() const { return letter_; }

    // The file a DOS path names: each folder found in any case and
    // entered without following a link, the last name found in any case
    // or, when absent, the name DOS would create. Throws DriveFolderError.
    DriveEntry find(const DosPath& path) const;

private:
    std::string path_;
    char letter_;
    FolderHandle root_;
};

// Opens `entry` for reading: a regular file, reached without a link.
// Throws DriveFolderError.
sim::Descriptor open_for_reading(const DriveEntry& entry);

// Before a run: the file can be written later (no link, no folder, no
// device in its place; its folder takes new files). Throws DriveFolderError.
void check_writable(const DriveEntry& entry);

// Replaces the file whole: a temporary file beside it, synced, then
// renamed over it. A failure leaves the file as it was. Throws
// DriveFolderError.
void write_whole(const DriveEntry& entry, const std::string& bytes);

// Adds `bytes` at the end of the file (made if absent), all of them or
// none: a write that fails half-way (a full disk) is cut back to the
// file's earlier end. Throws DriveFolderError.
void append_whole(const DriveEntry& entry, const std::string& bytes);

} // namespace pcsim
