#!/usr/bin/env node
"use strict";
// Runs batch lines on MS-DOS 4.00 in QEMU (lib/qemu-session.js) with every
// file of a folder on its boot floppy, drive A, and writes the files the
// batch left that are asked for back into the folder: Microsoft's own
// COMMAND.COM and kernel, for a script that judges the files itself, as
// tests/dosbox/dosbox_run and dosv-run.js are DOSBox and DOSBox-X.
const fs = require("fs");
const path = require("path");
const {runQemuSession, systemFilesFolder, MissingSystemFiles, MISSING_FILES_STATUS, ENVIRONMENT} = require("./lib/qemu-session");

const USAGE = "usage: msdos4-run.js [--msdos4-files DIR] --folder DIR [--collect NAME,...] -- LINE...";
const HELP = `${USAGE}

Boots MS-DOS 4.00 in qemu-system-i386 (headless, TCG, SeaBIOS) from a fresh
1.44 MB floppy that holds the system files, every file of the --folder
DIR, and a batch of the LINEs (after "@echo off"), run from AUTOEXEC.BAT on
drive A. When the batch is done, QEMU stops, and each file named by
--collect that the batch wrote is copied into DIR; one it did not write is
removed from DIR, so that nothing of an earlier run passes for this one's.
A name may lie in a folder the batch makes: OUT/S001.OUT is the file the
batch writes as OUT\\S001.OUT, copied to DIR/OUT/S001.OUT.

  --msdos4-files DIR  the folder of IO.SYS, MSDOS.SYS, COMMAND.COM and
                      MSBOOT.BIN (the boot sector, or EXE2BIN's image of
                      it), built from Microsoft's published source
                      (docs/testing.md); default: $${ENVIRONMENT}
  --folder DIR        the files to put on drive A, and where collected
                      files go
  --collect NAMES     the files to copy back, separated by commas
  --help              this text

Exit status: 0 when DOS got to the end of the lines, 1 when not, 2 for a
wrong command line, ${MISSING_FILES_STATUS} when the system files are not given.`;

function parseArguments(argv) {
    const options = {collect: [], batch: null};
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === "--") {
            options.batch = argv.slice(i + 1);
            break;
        }
        if (argv[i] === "--help") {
            options.help = true;
        } else if ((argv[i] === "--folder" || argv[i] === "--msdos4-files") && i + 1 < argv.length) {
            options[argv[i] === "--folder" ? "folder" : "msdos4Files"] = path.resolve(argv[++i]);
        } else if (argv[i] === "--collect" && i + 1 < argv.length) {
            options.collect = argv[++i].split(",").filter((name) => name !== "");
        } else {
            return null;
        }
    }
    if (options.help)
        return options;
    if (!options.folder || !options.batch || options.batch.length === 0)
        return null;
    return options;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    if (options === null) {
        console.error(`msdos4-run: ${USAGE}`);
        return 2;
    }
    if (options.help) {
        console.log(HELP);
        return 0;
    }
    const systemFiles = systemFilesFolder(options.msdos4Files);
    // files to collect go first, so that none of an earlier run goes on the floppy
    for (const name of options.collect)
        fs.rmSync(path.join(options.folder, name), {force: true});
    // the folders of collected files stay off the floppy: the batch makes them
    const files = fs.readdirSync(options.folder)
        .filter((name) => fs.statSync(path.join(options.folder, name)).isFile())
        .map((name) => ({name, bytes: fs.readFileSync(path.join(options.folder, name))}));
    const result = await runQemuSession({
        msdos4Files: systemFiles,
        files,
        batch: ["@echo off", ...options.batch],
        collect: options.collect,
        timeoutMs: 600000,
    });
    for (const [name, bytes] of Object.entries(result.files)) {
        if (bytes === null)
            continue;
        fs.mkdirSync(path.dirname(path.join(options.folder, name)), {recursive: true});
        fs.writeFileSync(path.join(options.folder, name), bytes);
    }
    return 0;
}

main().then((status) => {
    process.exitCode = status;
}, (error) => {
    console.error(`msdos4-run: ${error.message}`);
    process.exitCode = error instanceof MissingSystemFiles ? MISSING_FILES_STATUS : 1;
});
