#!/usr/bin/env node
"use strict";
// Seeded random batch files (lib/random-batches.js) on a real DOS,
// Debian's DOSBox, DOSBox-X in DOS/V mode or MS-DOS 4.00 on QEMU (the
// user's own build of its system files, lib/qemu-session.js; without them
// the script says how to provide them and exits with 77), and on pcsim: each batch
// file appends what it shows and every program's ERRORLEVEL to its log,
// and the logs the DOS left must be pcsim's byte for byte. A session runs
// its batch files one after the other on one machine (CALL MAINn ...),
// on the DOS through its runner (tests/dosbox/dosbox_run,
// tools/dosv/dosv-run.js, or a QEMU session) and on pcsim as one
// `pcsim --session` from the named machine of that DOS.
//
//   node batch-random.js --dos dosbox|dosbox-x|msdos4 --tazu TAZU.EXE --kobu KOBU.COM
//       --pcsim PCSIM --machine NAME --words WORDS [--runner PATH] [--emulators DIR]
//       [--msdos4-files DIR] [--seed N] [--sessions N] [--batches N] [--only SESSION]
//
// A QEMU session's files all go into the floppy's root folder, of 224
// entries: each batch file takes three (MAINn.BAT, SUBn.BAT, its log), so
// a session holds at most 71.
const {execFileSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {RandomBatches, errorlevelBatch} = require("./lib/random-batches");
const {sideBySide} = require("./lib/console-text");
const {runQemuSession, MissingSystemFiles, MISSING_FILES_STATUS} = require("./lib/qemu-session");
const {checkDosChoice} = require("./lib/dos");

const MISMATCHES_SHOWN = 3; // per session

function parseArguments(argv) {
    const options = {seed: 1, sessions: 2, batches: 10, only: null};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(tazu|kobu|pcsim|runner|words|emulators)$/);
        const count = argv[i].match(/^--(seed|sessions|batches|only)$/);
        if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if (count && i + 1 < argv.length && /^\d+$/.test(argv[i + 1]))
            options[count[1]] = parseInt(argv[++i], 10);
        else if ((argv[i] === "--dos" || argv[i] === "--machine") && i + 1 < argv.length)
            options[argv[i].slice(2)] = argv[++i];
        else if (argv[i] === "--msdos4-files" && i + 1 < argv.length)
            options.msdos4Files = path.resolve(argv[++i]);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["dos", "tazu", "kobu", "pcsim", "machine", "words"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    checkDosChoice(options);
    return options;
}

// A folder holding the programs, EL.BAT and the session's batch files.
function driveWith(batches, options) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "batch-random-"));
    fs.copyFileSync(options.tazu, path.join(folder, "TAZU.EXE"));
    fs.copyFileSync(options.kobu, path.join(folder, "KOBU.COM"));
    fs.writeFileSync(path.join(folder, "EL.BAT"), errorlevelBatch(), "latin1");
    for (const batch of batches) {
        for (const [name, text] of Object.entries(batch.files))
            fs.writeFileSync(path.join(folder, name), text, "latin1");
    }
    return folder;
}

// MS-DOS 4.00: the folder's files on a fresh floppy, the logs read back into the folder.
async function runOnMsdos4(options, folder, lines, logs) {
    const files = fs.readdirSync(folder).map((name) => ({name, bytes: fs.readFileSync(path.join(folder, name))}));
    const session = await runQemuSession({files, batch: ["@ECHO OFF", ...lines], collect: logs, msdos4Files: options.msdos4Files,
                                          timeoutMs: 600000});
    for (const [name, bytes] of Object.entries(session.files)) {
        if (bytes !== null)
            fs.writeFileSync(path.join(folder, name), bytes);
    }
}

async function runOnDos(options, folder, lines, logs) {
    if (options.dos === "msdos4")
        return runOnMsdos4(options, folder, lines, logs);
    const runner = options.dos === "dosbox"
        ? [options.runner, ["--folder", folder, "--collect", logs.join(","), "--", "@ECHO OFF", ...lines]]
        : [process.execPath, [options.runner, "--emulators", options.emulators, "--folder", folder,
                              "--collect", logs.join(","), "--", "@ECHO OFF", ...lines]];
    execFileSync(runner[0], runner[1], {stdio: ["ignore", "ignore", "inherit"], timeout: 600000});
}

function runOnPcsim(options, folder, lines) {
    const session = path.join(folder, "session.txt");
    fs.writeFileSync(session, lines.join("\n") + "\n", "latin1");
    try {
        execFileSync(options.pcsim, ["--raw", "--machine", options.machine, "--drive", folder, "--session", session],
                     {stdio: ["ignore", "ignore", "pipe"]});
        return null;
    } catch (failure) {
        return (failure.stderr || failure.message).toString().trim();
    }
}

async function runSession(options, session) {
    const random = new RandomBatches(options.seed, session, JSON.parse(fs.readFileSync(options.words, "utf8")));
    const batches = [...Array(options.batches).keys()].map((index) => random.batch(index));
    const lines = batches.map((batch) => batch.line);
    const logs = batches.map((batch) => batch.log);
    const dosFolder = driveWith(batches, options);
    const pcsimFolder = driveWith(batches, options);
    await runOnDos(options, dosFolder, lines, logs);
    const stopped = runOnPcsim(options, pcsimFolder, lines);
    let differing = 0;
    batches.forEach((batch, index) => {
        const read = (folder) => {
            const file = path.join(folder, batch.log);
            return fs.existsSync(file) ? fs.readFileSync(file) : null;
        };
        const dos = read(dosFolder);
        const pcsim = read(pcsimFolder);
        if (dos !== null && pcsim !== null && dos.equals(pcsim))
            return;
        if (differing++ >= MISMATCHES_SHOWN)
            return;
        console.log(`not ok - seed ${options.seed}, session ${session}, ${batch.line}`);
        console.log(batch.files[`MAIN${index}.BAT`].replace(/\r/g, "").replace(/^/gm, "    | "));
        console.log(sideBySide(`${options.dos}, ${batch.log}`, dos || Buffer.from("(none)"), `pcsim`,
                               pcsim || Buffer.from(`(none) ${stopped || ""}`)).replace(/^/gm, "    "));
    });
    console.log(`${differing === 0 ? "ok" : "not ok"} - seed ${options.seed}, session ${session}: ` +
                `${batches.length} batch files, ${differing} differ from pcsim${stopped ? `; pcsim: ${stopped}` : ""}`);
    for (const folder of [dosFolder, pcsimFolder])
        fs.rmSync(folder, {recursive: true, force: true});
    return {batches: batches.length, differing};
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const sessions = options.only !== null ? [options.only] : [...Array(options.sessions).keys()];
    let total = 0;
    let differing = 0;
    for (const session of sessions) {
        const result = await runSession(options, session);
        total += result.batches;
        differing += result.differing;
    }
    console.log(`seed ${options.seed}: ${total} random batch files on ${options.dos}, ${total - differing} agree ` +
                `with pcsim on the machine ${options.machine}, ${differing} differ`);
    process.exitCode = differing === 0 ? 0 : 1;
}

main().catch((error) => {
    console.log(`${error instanceof MissingSystemFiles ? "skipped" : "not ok"} - ${error.message}`);
    process.exitCode = error instanceof MissingSystemFiles ? MISSING_FILES_STATUS : 1;
});
