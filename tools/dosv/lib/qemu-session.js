"use strict";
// One session of MS-DOS 4.00 on QEMU's PC (Debian's qemu-system-i386: TCG,
// SeaBIOS and its VGA BIOS), headless, in a child process. The system
// files are not ours: the user builds IO.SYS, MSDOS.SYS, COMMAND.COM and
// the boot sector from Microsoft's published source and names the folder
// that holds them (--msdos4-files, or the environment variable
// TAZU_MSDOS4_FILES); docs/testing.md tells how. Each session gets a fresh
// 1.44 MB floppy made with mtools: that boot sector with mformat's BPB, the
// system files as the first two directory entries (the boot sector loads
// them from there), COMMAND.COM, the session's files, and an AUTOEXEC.BAT
// that runs RUN.BAT. RUN.BAT ends by running QEXIT.COM, which stops QEMU
// through its isa-debug-exit device; the files the batch wrote are then
// read back from the floppy with mtools. Everything comes back as files,
// as with Debian's DOSBox (lib/dosbox-session.js).
const fs = require("fs");
const os = require("os");
const path = require("path");
const crypto = require("crypto");
const {execFile, execFileSync} = require("child_process");

const ENVIRONMENT = "TAZU_MSDOS4_FILES";
const SYSTEM_FILES = ["IO.SYS", "MSDOS.SYS", "COMMAND.COM", "MSBOOT.BIN"];
const DONE = "DONE.TXT";
const EXIT_PORT = 0xf4;
const ROOT_ENTRIES = 224; // of a 1.44 MB floppy's root folder, where every file goes

// QEXIT.COM: writes 0 to the isa-debug-exit port, and QEMU ends with exit
// status (0 << 1) | 1 = 1. Should the device be missing, the program ends
// as a program does and the session runs into its time-out.
//   B0 00     mov al, 0
//   E6 F4     out 0F4h, al
//   CD 20     int 20h
const QEXIT = Buffer.from([0xb0, 0x00, 0xe6, EXIT_PORT, 0xcd, 0x20]);
const QEXIT_STATUS = 1;

// The machine: an i386 PC of QEMU's default kind with 16 MB, its standard
// VGA (SeaBIOS's VGA BIOS with VBE), the floppy as drive A, nothing else
// (no network, no sound, no display window), emulated by TCG rather than
// run under KVM, so that every host runs the same PC.
function qemuArguments(image) {
    return ["-machine", "pc", "-accel", "tcg", "-cpu", "qemu32", "-m", "16", "-vga", "std", "-display", "none",
            "-nic", "none", "-no-reboot", "-boot", "a",
            "-drive", `file=${image},if=floppy,index=0,format=raw`,
            "-device", `isa-debug-exit,iobase=0x${EXIT_PORT.toString(16)},iosize=0x04`];
}

function crlf(lines) {
    return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

// The exit status of a tool that was not given the system files, which
// ctest takes for a skipped test (SKIP_RETURN_CODE).
const MISSING_FILES_STATUS = 77;

class MissingSystemFiles extends Error {}

const HELP_FOLDER = `MS-DOS 4.00's system files are not part of this project. Build them from
Microsoft's published source (git clone https://github.com/microsoft/MS-DOS,
its v4.0/src, with CR LF line ends, or the fork tgies/MS-DOS that has them)
as docs/testing.md tells, put IO.SYS, MSDOS.SYS, COMMAND.COM and MSBOOT.BIN
into one folder and name it with --msdos4-files DIR or ${ENVIRONMENT}=DIR.`;

// The folder of the system files: `given`, else the environment's; an
// Error that says how to provide them when neither names a folder that
// holds them all.
function systemFilesFolder(given) {
    const folder = given || process.env[ENVIRONMENT];
    if (!folder)
        throw new MissingSystemFiles(`no folder of MS-DOS 4.00 system files is named.\n${HELP_FOLDER}`);
    const missing = SYSTEM_FILES.filter((name) => !fs.existsSync(path.join(folder, name)));
    if (missing.length > 0)
        throw new MissingSystemFiles(`${folder} lacks ${missing.join(", ")}.\n${HELP_FOLDER}`);
    return path.resolve(folder);
}

// The boot sector out of MSBOOT.BIN: the sector itself (512 bytes), or
// EXE2BIN's image of the boot program, which starts at offset 0 and so
// holds the sector at 7C00h.
function bootSector(folder) {
    const bytes = fs.readFileSync(path.join(folder, "MSBOOT.BIN"));
    const sector = bytes.length === 512 ? bytes : bytes.length === 0x7e00 ? bytes.subarray(0x7c00) : null;
    if (sector === null || sector[510] !== 0x55 || sector[511] !== 0xaa)
        throw new Error(`${path.join(folder, "MSBOOT.BIN")} is neither a boot sector nor EXE2BIN's image of one`);
    return Buffer.from(sector);
}

function mtools(program, args) {
    try {
        return execFileSync(program, args, {env: {...process.env, MTOOLS_NO_VFAT: "1", MTOOLSRC: "/dev/null"}});
    } catch (error) {
        const why = error.code === "ENOENT" ? `${program} is not installed (tools/install-dependencies installs mtools)`
            : `${program} ${args.join(" ")} failed: ${error.stderr ? error.stderr.toString() : error.message}`;
        throw new Error(why);
    }
}

// The floppy: mformat's FAT12 file system (a fixed serial number, no
// volume label) under the build's boot sector, whose BPB (bytes 0Bh-3Dh:
// the BPB, the drive number and the extended boot record) is mformat's.
function makeFloppy(image, folder, files, batch) {
    const own = ["IO.SYS", "MSDOS.SYS", "COMMAND.COM", "AUTOEXEC.BAT", "RUN.BAT", "QEXIT.COM", DONE];
    for (const file of files) {
        if (!/^[A-Z0-9_$~!#%&-]{1,8}(\.[A-Z0-9_$~!#%&-]{1,3})?$/i.test(file.name))
            throw new Error(`${file.name} is no DOS file name (8.3), and cannot go on the floppy`);
        if (own.includes(file.name.toUpperCase()))
            throw new Error(`${file.name} is a file of the session's own, and cannot be given`);
    }
    mtools("mformat", ["-i", image, "-f", "1440", "-N", "19880615", "-C", "::"]);
    const formatted = fs.readFileSync(image);
    const sector = bootSector(folder);
    formatted.copy(sector, 0x0b, 0x0b, 0x3e);
    sector.copy(formatted, 0);
    fs.writeFileSync(image, formatted);
    const staging = fs.mkdtempSync(path.join(os.tmpdir(), "tazu-msdos4-files-"));
    const put = (name, bytes) => {
        fs.writeFileSync(path.join(staging, name), bytes);
        mtools("mcopy", ["-i", image, "-o", path.join(staging, name), `::${name}`]);
    };
    // IO.SYS and MSDOS.SYS first, in that order: the boot sector reads the
    // first two directory entries
    for (const name of ["IO.SYS", "MSDOS.SYS"]) {
        put(name, fs.readFileSync(path.join(folder, name)));
        mtools("mattrib", ["-i", image, "+r", "+h", "+s", `::${name}`]);
    }
    put("COMMAND.COM", fs.readFileSync(path.join(folder, "COMMAND.COM")));
    put("AUTOEXEC.BAT", crlf(["@echo off", "RUN.BAT"]));
    for (const file of files)
        put(file.name, file.bytes);
    put("QEXIT.COM", QEXIT);
    put("RUN.BAT", crlf([...batch, `echo done > ${DONE}`, "QEXIT.COM"]));
    fs.rmSync(staging, {recursive: true, force: true});
}

// The files the batch wrote, read back from the floppy: each name a file
// of the root folder or of a folder in it ("OUT/S001.OUT"), null for one
// the batch did not write. Each folder is listed once.
function readBack(image, names) {
    const listings = new Map();
    const listed = (folder) => {
        if (!listings.has(folder)) {
            let lines = [];
            try {
                lines = mtools("mdir", ["-i", image, "-b", `::${folder}`]).toString("latin1").split("\n");
            } catch (error) {
                // a folder the batch did not make holds nothing; the root is always there
                if (folder === "")
                    throw error;
            }
            listings.set(folder, new Set(lines.map((line) => line.trim().toUpperCase())));
        }
        return listings.get(folder);
    };
    const files = {};
    for (const name of names) {
        const slash = name.lastIndexOf("/");
        const folder = slash < 0 ? "" : name.slice(0, slash);
        files[name] = listed(folder).has(`::/${name.toUpperCase()}`) ? mtools("mtype", ["-i", image, `::${name}`]) : null;
    }
    return files;
}

// plan: {files: [{name, bytes}], batch: [line], collect: [name], timeoutMs,
// msdos4Files}; a name to collect may lie in a folder the batch makes
// ("OUT/S001.OUT", where the batch writes OUT\S001.OUT), which takes one
// entry of the root for all the files in it. Returns {files: {name: Buffer|null}}; throws when QEMU,
// mtools or the system files are missing, or when DOS did not get to the
// end of the batch.
function runQemuSession(plan) {
    const folder = systemFilesFolder(plan.msdos4Files);
    // the session's own 8 files, the given ones, and every one collected
    // into the root or a folder of it
    const collected = new Set((plan.collect || []).map((name) => name.split("/")[0].toUpperCase()));
    const entries = 8 + plan.files.length + collected.size;
    if (entries > ROOT_ENTRIES)
        return Promise.reject(new Error(`a session of ${entries} files does not fit the floppy's root folder (${ROOT_ENTRIES})`));
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "tazu-msdos4-"));
    const image = path.join(work, "A.IMG");
    try {
        makeFloppy(image, folder, plan.files, plan.batch);
    } catch (error) {
        fs.rmSync(work, {recursive: true, force: true});
        return Promise.reject(error);
    }
    return new Promise((resolve, reject) => {
        execFile("qemu-system-i386", qemuArguments(image), {timeout: plan.timeoutMs || 240000, maxBuffer: 64 << 20},
                 (error, stdout, stderr) => {
            const finish = () => {
                const done = readBack(image, [DONE])[DONE] !== null;
                const files = readBack(image, plan.collect || []);
                if (!done)
                    throw new Error(`MS-DOS 4.00 did not get to the end of RUN.BAT${error ? ": " + error.message : ""}\n${stderr.slice(-2000)}`);
                if (!error || error.code !== QEXIT_STATUS)
                    throw new Error(`QEMU did not stop through isa-debug-exit (${error ? error.message : "exit status 0"})`);
                return {files};
            };
            try {
                if (error && error.code === "ENOENT")
                    throw new Error("qemu-system-i386 is not installed (tools/install-dependencies installs qemu-system-x86)");
                resolve(finish());
            } catch (failure) {
                reject(failure);
            } finally {
                fs.rmSync(work, {recursive: true, force: true});
            }
        });
    });
}

// Where a measurement came from: QEMU's and SeaBIOS's Debian versions, the
// machine, and the system files by their SHA-256, since they are built by
// the user and the same source builds the same bytes.
function qemuSource(given, debianVersion) {
    const folder = systemFilesFolder(given);
    const sums = SYSTEM_FILES.filter((name) => name !== "MSBOOT.BIN").map((name) => {
        const hash = crypto.createHash("sha256").update(fs.readFileSync(path.join(folder, name))).digest("hex");
        return `${name} ${hash}`;
    });
    sums.push(`boot sector ${crypto.createHash("sha256").update(bootSector(folder)).digest("hex")}`);
    return {
        emulator: "MS-DOS 4.00 (built from Microsoft's published source) on QEMU (Debian's qemu-system-x86 package, SeaBIOS)",
        version: `qemu-system-x86 ${debianVersion("qemu-system-x86")}, seabios ${debianVersion("seabios")}`,
        configuration: `tools/dosv/lib/qemu-session.js: qemu-system-i386 ${qemuArguments("A.IMG").join(" ")}; ${sums.join(", ")}`,
    };
}

module.exports = {runQemuSession, qemuSource, systemFilesFolder, MissingSystemFiles, MISSING_FILES_STATUS,
                  ENVIRONMENT, HELP_FOLDER};
