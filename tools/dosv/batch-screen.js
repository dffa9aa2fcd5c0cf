#!/usr/bin/env node
"use strict";
// tests/dos/BATSCRN.BAT on a real DOS (Debian's DOSBox, DOSBox-X in DOS/V
// mode, or MS-DOS 4.00 on QEMU) and on pcsim, compared on what the screen
// shows and on the files it leaves: how each line is echoed under ECHO ON
// (the prompt, the blank lines, an empty line, a line of blanks), ECHO's
// text, PAUSE, a name no program has, SET's listing of the variables the
// shell starts with, and a batch file whose own output is
// redirected (CALL X > F, CALL X >> F, X.BAT > F), which COMMAND.COM
// opens and leaves empty while the batch file's lines show on the screen.
//
//   node batch-screen.js --dos dosbox|dosbox-x|msdos4 --tazu TAZU.EXE --kobu KOBU.COM --probe PROBE.COM
//       --pcsim PCSIM --machine NAME [--runner PATH] [--emulators DIR] [--msdos4-files DIR]
//
// The batch file clears the screen (CLS) before each of its four screens
// and ends each with a line "-- end --"; on the DOS, PROBE.COM S then
// writes the screen's text rows to SCREENn.TXT. pcsim's transcript, from
// each screen's first line to its "-- end --", must be those rows (blanks
// at the ends of the rows left out, as the screen cannot tell them).
const {execFileSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {sideBySide} = require("./lib/console-text");
const {runQemuSession, MissingSystemFiles, MISSING_FILES_STATUS} = require("./lib/qemu-session");
const {checkDosChoice} = require("./lib/dos");

const DOS_FILES = path.join(__dirname, "..", "..", "tests", "dos");
const BATCH_FILES = ["BATSCRN.BAT", "BATSUB.BAT", "BATCHAIN.BAT"];
// What the batch file's redirections leave, compared byte for byte.
const LEFT_FILES = ["PAUSE.TXT", "NOSUCH.TXT", "SET.TXT", "APPEND.TXT", "TRUNC.TXT", "CALLED.TXT", "SUBOUT.TXT"];
const SCREENS = ["SCREEN1.TXT", "SCREEN2.TXT", "SCREEN3.TXT", "SCREEN4.TXT"];
const END = "-- end --";

function parseArguments(argv) {
    const options = {};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(tazu|kobu|probe|pcsim|runner|emulators)$/);
        if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if ((argv[i] === "--dos" || argv[i] === "--machine") && i + 1 < argv.length)
            options[argv[i].slice(2)] = argv[++i];
        else if (argv[i] === "--msdos4-files" && i + 1 < argv.length)
            options.msdos4Files = path.resolve(argv[++i]);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["dos", "tazu", "kobu", "probe", "pcsim", "machine"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    checkDosChoice(options);
    return options;
}

// A drive with the programs and the batch files; PROBE.COM only on the DOS's.
function driveWith(options, probe) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "batch-screen-"));
    fs.copyFileSync(options.tazu, path.join(folder, "TAZU.EXE"));
    fs.copyFileSync(options.kobu, path.join(folder, "KOBU.COM"));
    if (probe)
        fs.copyFileSync(options.probe, path.join(folder, "PROBE.COM"));
    for (const name of BATCH_FILES)
        fs.copyFileSync(path.join(DOS_FILES, name), path.join(folder, name));
    return folder;
}

async function runOnDos(options, folder) {
    const lines = ["@ECHO OFF", "CALL BATSCRN"];
    const collect = [...LEFT_FILES, ...SCREENS];
    if (options.dos === "msdos4") {
        const files = fs.readdirSync(folder).map((name) => ({name, bytes: fs.readFileSync(path.join(folder, name))}));
        const session = await runQemuSession({files, batch: lines, collect, msdos4Files: options.msdos4Files,
                                              timeoutMs: 120000});
        for (const [name, bytes] of Object.entries(session.files)) {
            if (bytes !== null)
                fs.writeFileSync(path.join(folder, name), bytes);
        }
        return;
    }
    const runner = options.dos === "dosbox"
        ? [options.runner, ["--folder", folder, "--collect", collect.join(","), "--", ...lines]]
        : [process.execPath, [options.runner, "--emulators", options.emulators, "--folder", folder,
                              "--collect", collect.join(","), "--", ...lines]];
    execFileSync(runner[0], runner[1], {stdio: ["ignore", "ignore", "inherit"], timeout: 300000});
}

// PROBE.COM S's rows ("row" and the cells' character bytes in hexadecimal)
// as text, each without the blanks at its end.
function screenRows(probeOutput) {
    return probeOutput.toString("latin1").split(/\r?\n/).filter((line) => line.startsWith("row "))
        .map((line) => Buffer.from(line.slice(4).replace(/\s+/g, ""), "hex").toString("latin1").trimEnd());
}

// The rows from the one that starts the screen to its "-- end --".
function screenPart(rows, first) {
    const start = rows.indexOf(first);
    if (start < 0)
        return null;
    const end = rows.indexOf(END, start);
    return end < 0 ? null : rows.slice(start, end + 1);
}

function main() {
    const options = parseArguments(process.argv.slice(2));
    const dosFolder = driveWith(options, true);
    const pcsimFolder = driveWith(options, false);
    return runOnDos(options, dosFolder).then(() => {
        fs.writeFileSync(path.join(pcsimFolder, "session.txt"), "CALL BATSCRN\n");
        let transcript = Buffer.alloc(0);
        let stopped = "";
        try {
            transcript = execFileSync(options.pcsim, ["--raw", "--machine", options.machine, "--drive", pcsimFolder,
                                                      "--session", path.join(pcsimFolder, "session.txt")],
                                      {stdio: ["ignore", "pipe", "pipe"]});
        } catch (failure) {
            transcript = failure.stdout || transcript;
            stopped = ` (pcsim: ${(failure.stderr || failure.message).toString().trim()})`;
        }
        const pcsimRows = transcript.toString("latin1").replace(/\r\n/g, "\n").replace(/\r/g, "").split("\n")
            .map((row) => row.trimEnd());
        let failures = 0;
        const check = (name, ok, detail) => {
            console.log(`${ok ? "ok" : "not ok"} - ${options.dos}: ${name}`);
            if (!ok) {
                ++failures;
                console.log(detail.replace(/^/gm, "    "));
            }
        };
        SCREENS.forEach((screen, index) => {
            const file = path.join(dosFolder, screen);
            const first = `-- screen ${index + 1} --`;
            const rows = fs.existsSync(file) ? screenRows(fs.readFileSync(file)) : [];
            const dos = screenPart(rows, first);
            const pcsim = screenPart(pcsimRows, first);
            const text = (rows) => Buffer.from(rows === null ? "(none)" : rows.join("\r\n"), "latin1");
            check(`screen ${index + 1} as the DOS shows it`,
                  dos !== null && pcsim !== null && dos.join("\n") === pcsim.join("\n"),
                  sideBySide(options.dos, text(dos), "pcsim", text(pcsim)) + stopped);
        });
        for (const name of LEFT_FILES) {
            const read = (folder) => {
                const file = path.join(folder, name);
                return fs.existsSync(file) ? fs.readFileSync(file) : null;
            };
            const dos = read(dosFolder);
            const pcsim = read(pcsimFolder);
            const same = dos === null ? pcsim === null : pcsim !== null && dos.equals(pcsim);
            check(`${name} ${dos === null ? "left by neither" : "as the DOS leaves it"}`, same,
                  dos === null || pcsim === null
                      ? `${name} is left by ${dos === null ? "pcsim" : options.dos} only${stopped}`
                      : sideBySide(options.dos, dos, "pcsim", pcsim) + stopped);
        }
        for (const folder of [dosFolder, pcsimFolder])
            fs.rmSync(folder, {recursive: true, force: true});
        console.log(`${options.dos}: ${failures === 0 ? "BATSCRN.BAT shows and leaves what pcsim predicts"
                                                     : `checks that differ from pcsim: ${failures}`}`);
        process.exitCode = failures === 0 ? 0 : 1;
    });
}

try {
    main().catch((error) => {
        console.log(`not ok - ${error.message}`);
        process.exitCode = 1;
    });
} catch (error) {
    console.log(`${error instanceof MissingSystemFiles ? "skipped" : "not ok"} - ${error.message}`);
    process.exitCode = error instanceof MissingSystemFiles ? MISSING_FILES_STATUS : 1;
}
