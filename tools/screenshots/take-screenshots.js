#!/usr/bin/env node
"use strict";
// Pictures of TAZU.EXE and KOBU.COM on a DOS/V screen: DOSBox-X in DOS/V
// mode (the wasm build of the npm package `emulators`) runs a short
// sequence in which each program reports the environment, switches to
// V-Text and back to Normal and reports again, and the screen is taken
// after every step, each step on a cleared screen. A picture is written only when it passed its checks:
// the screen is not blank, and the text the emulator holds for it (read
// back with PROBE.COM S) shows the step's command and exactly what
// pcsim says the program prints there. A session in which DOSBox-X still
// crashes runs once more, and the retries are counted at the end; a
// picture that fails a check fails the whole run and nothing is written.
//
//   node take-screenshots.js [--out DIR] [--check] [--tazu F] [--kobu F]
//       [--probe F] [--pcsim F] [--machine F]
// The defaults are those of a build in build/, and docs/screenshots/.
// With --check the pictures go into a temporary folder instead and are
// compared with those in DIR: any that differs fails the run, by name.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {PNG} = require("pngjs");
const {runIsolatedSession, retriesSoFar} = require("../dosv/lib/isolated-session");
const {shotLines} = require("../dosv/lib/dosbox-x-session");
const {runPcsimSession} = require("../dosv/lib/pcsim");
const {DOSES} = require("../dosv/lib/dos");
const DOSBOX_X = DOSES["dosbox-x"];
const {decode} = require("../dosv/lib/console-text");

const root = path.resolve(__dirname, "..", "..");

// name: the PNG's name; command: what is typed at the DOS prompt. Each
// picture is taken in a DOSBox-X session of its own, after the steps before
// it in its sequence have run with their output sent to NUL: DOSBox-X
// crashes the more often the longer a session lasts, and a session waiting
// for the key that ends a pause crashes most of all.
const SEQUENCES = [
    [
        {name: "tazu-report-normal", command: "TAZU.EXE"},
        {name: "tazu-vt", command: "TAZU.EXE VT"},
        {name: "tazu-report-vtext", command: "TAZU.EXE"},
        {name: "tazu-jp", command: "TAZU.EXE JP"},
        {name: "tazu-report-normal-again", command: "TAZU.EXE"},
    ],
    [
        {name: "kobu-report-normal", command: "KOBU.COM"},
        {name: "kobu-v", command: "KOBU.COM V"},
        {name: "kobu-report-vtext", command: "KOBU.COM"},
        {name: "kobu-j", command: "KOBU.COM J"},
        {name: "kobu-report-normal-again", command: "KOBU.COM"},
    ],
];

function parseArguments(argv) {
    const options = {
        out: path.join(root, "docs", "screenshots"),
        tazu: path.join(root, "build", "dos-Oz", "TAZU.EXE"),
        kobu: path.join(root, "build", "dos-Oz", "KOBU.COM"),
        probe: path.join(root, "build", "tests", "probe", "PROBE.COM"),
        pcsim: path.join(root, "build", "pcsim"),
        machine: path.join(root, "tools", "machines", "dosbox-x-dosv.json"),
    };
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === "--check") {
            options.check = true;
            continue;
        }
        const match = argv[i].match(/^--(out|tazu|kobu|probe|pcsim|machine)$/);
        if (!match || i + 1 >= argv.length)
            throw new Error(`unknown argument ${argv[i]}`);
        options[match[1]] = path.resolve(argv[++i]);
    }
    return options;
}

// The screen's text rows from PROBE.COM S: "row" and the hexadecimal
// character bytes of each row's cells.
function screenRows(listing) {
    return listing.split("\r\n").filter((line) => line.startsWith("row ")).map((line) =>
        decode(Buffer.from(line.slice(4), "hex")).trimEnd());
}

// What is wrong with a picture and its text, or null.
function problemsOf(shot, listing, step, expectedLines) {
    // not blank: enough pixels that differ from the background's colour
    const pixels = shot.width * shot.height;
    const background = shot.rgb.subarray(0, 3);
    let drawn = 0;
    for (let i = 0; i < pixels; ++i) {
        const p = i * 3;
        if (shot.rgb[p] !== background[0] || shot.rgb[p + 1] !== background[1] || shot.rgb[p + 2] !== background[2])
            ++drawn;
    }
    if (drawn < 100)
        return `the screen is blank (${drawn} pixels drawn)`;

    // DOS/V draws each text cell 8 pixels wide
    const rows = screenRows(listing);
    const columns = (listing.split("\r\n")[0].length - "row ".length) / 2;
    if (columns !== shot.width / 8)
        return `the text screen is ${columns} columns wide, the picture ${shot.width} pixels`;
    let last = rows.length;
    while (last > 0 && rows[last - 1] === "")
        --last;
    const shown = rows.slice(0, last);
    // the screen was cleared before the command; a mode change clears it
    // again before the program prints, and then the command line is gone
    const output = shown[0] === `C:\\>${step.command}` ? shown.slice(1) : shown;
    if (JSON.stringify(output) !== JSON.stringify(expectedLines))
        return "the screen does not show the command and the program's output:\n" +
               `  screen:   ${JSON.stringify(shown)}\n  expected: ${JSON.stringify(expectedLines)}`;
    return null;
}

function writePng(file, shot) {
    const png = new PNG({width: shot.width, height: shot.height, colorType: 2, inputColorType: 2, inputHasAlpha: false});
    png.data = shot.rgb;
    fs.writeFileSync(file, PNG.sync.write(png, {colorType: 2, inputColorType: 2, inputHasAlpha: false}));
}

// What each step prints, from pcsim on the machine that describes DOSBox-X,
// its lines as the screen shows them.
function expectedOutputs(options, steps) {
    const state = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "screenshots-")), "pc.json");
    fs.copyFileSync(options.machine, state);
    const pcsim = runPcsimSession(options.pcsim, state, steps.map((step) => {
        const [program, ...args] = step.command.split(" ");
        return {executable: program === "TAZU.EXE" ? options.tazu : options.kobu, args: args.join(" ")};
    }));
    if (pcsim.error)
        throw new Error(`pcsim: ${pcsim.error}`);
    return pcsim.answers.map((simulated) => {
        const lines = decode(simulated.bytes).split("\r\n");
        while (lines.length > 0 && lines[lines.length - 1] === "")
            lines.pop();
        return lines.map((line) => line.trimEnd());
    });
}

// The pictures of one sequence, each with what is wrong with it or null.
async function takeSequence(options, steps) {
    const expected = expectedOutputs(options, steps);
    const pictures = [];
    for (const [index, step] of steps.entries()) {
        const batch = ["@echo off", ...steps.slice(0, index).map((before) => `${before.command} > NUL`),
                       "@cls", "@echo on", step.command,
                       ...DOSBOX_X.probeLines("SCREEN", "S").map((line) => "@" + line), ...shotLines(1)];
        const session = await runIsolatedSession({
            emulatorsDir: path.dirname(require.resolve("emulators/package.json")),
            files: [
                {name: "TAZU.EXE", bytes: fs.readFileSync(options.tazu)},
                {name: "KOBU.COM", bytes: fs.readFileSync(options.kobu)},
                {name: "PROBE.COM", bytes: fs.readFileSync(options.probe)},
            ],
            batch,
            collect: [],
            shots: 1,
            timeoutMs: 120000,
        }, (message) => console.log(`${step.name}: ${message}`));
        console.log(`${step.name}: DOSBox-X session done in ${session.attempts} attempt(s)`);
        const listing = DOSBOX_X.probeOutput(session, "SCREEN");
        const shot = session.shots[0];
        pictures.push({step, shot, problem: listing ? problemsOf(shot, listing, step, expected[index]) : "no text was read back"});
    }
    return pictures;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const pictures = [];
    for (const steps of SEQUENCES)
        pictures.push(...await takeSequence(options, steps));
    console.log(`${retriesSoFar()} DOSBox-X retries`);
    const failed = pictures.filter((picture) => picture.problem);
    if (failed.length > 0) {
        for (const {step, problem} of failed)
            console.log(`not saved: ${step.name} (${step.command}): ${problem}`);
        process.exitCode = 1;
        return;
    }
    const out = options.check ? fs.mkdtempSync(path.join(os.tmpdir(), "screenshots-")) : options.out;
    fs.mkdirSync(out, {recursive: true});
    const names = pictures.map(({step}, index) => `${String(index + 1).padStart(2, "0")}-${step.name}.png`);
    pictures.forEach(({step, shot}, index) => {
        const file = path.join(out, names[index]);
        writePng(file, shot);
        console.log(`${path.relative(process.cwd(), file)}: ${shot.width}x${shot.height}, C:\\>${step.command}`);
    });
    if (options.check)
        process.exitCode = compareWith(options.out, out, names) ? 0 : 1;
}

// The pictures just taken into `taken` against those kept in `kept`, file
// by file: the kept ones must be exactly these, byte for byte.
function compareWith(kept, taken, names) {
    const keptNames = fs.existsSync(kept) ? fs.readdirSync(kept).filter((name) => name.endsWith(".png")) : [];
    const problems = [];
    for (const name of names) {
        const keptFile = path.join(kept, name);
        if (!fs.existsSync(keptFile))
            problems.push(`${name}: not in ${kept}`);
        else if (!fs.readFileSync(keptFile).equals(fs.readFileSync(path.join(taken, name))))
            problems.push(`${name}: differs from the one taken now, ${path.join(taken, name)}`);
    }
    for (const name of keptNames.filter((name) => !names.includes(name)))
        problems.push(`${name}: no step takes it any more`);
    if (problems.length === 0) {
        console.log(`${names.length} pictures as kept in ${kept}`);
        return true;
    }
    for (const problem of problems)
        console.log(`not ok - ${problem}`);
    console.log("The screenshots no longer show what the programs do. Once the change is meant, take them again:\n" +
                "  cmake --build build && (cd tools/screenshots && npm ci && node take-screenshots.js)");
    return false;
}

main().catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
});
