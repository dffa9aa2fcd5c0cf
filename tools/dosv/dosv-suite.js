#!/usr/bin/env node
"use strict";
// TAZU.EXE and KOBU.COM on a DOS/V machine: DOSBox-X in DOS/V mode, the
// wasm build of the npm package `emulators`. Each session boots DOSBox-X,
// runs its steps from one batch file and is checked step by step, console
// bytes and ERRORLEVEL, against pcsim running the same executable on
// dosbox-x-dosv.json, the machine file that describes this emulator, and
// against a few expectations written out by hand. At its end the session
// reads the emulator's own state (lead-byte table, mode, code page) with
// PROBE.COM and checks it against pcsim's machine. The session `facts`
// checks the machine file itself against PROBE.COM's measurements.
//
//   node dosv-suite.js --emulators DIR --tazu TAZU.EXE --kobu KOBU.COM
//       --probe PROBE.COM --pcsim PCSIM --machine dosbox-x-dosv.json SESSION...
//   node dosv-suite.js --list
//
// --list prints the sessions' names, one a line: the test list is made from it.
//
// With --dos msdos4 [--msdos4-files DIR] (and no --emulators) the same
// sessions run on MS-DOS 4.00 on QEMU (lib/qemu-session.js), against pcsim
// on msdos4-qemu.json; the system files not given, it says how to give
// them and exits with 77. That DOS starts in the US environment, so each
// step session first switches to the Japanese one with TAZU JP, on both
// sides, as a DOS/V PC starts in it. Where a step's expectation is
// DOS/V's own (code page 932, mode 70h), its `msdos4` says what MS-DOS
// 4.00 gives, measured. QEMU has no 8086 or 286 to emulate, so the
// sessions of those processors are left out there.
//
// A session in which DOSBox-X still crashes is printed with the crash and
// runs once more (lib/isolated-session.js); the summary counts the retries.
// A wrong answer fails at once.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFileSync} = require("child_process");
const {retriesSoFar} = require("./lib/isolated-session");
const {DOSES, runSteps, ERRLVL} = require("./lib/dos");
const {systemFilesFolder, MissingSystemFiles, MISSING_FILES_STATUS} = require("./lib/qemu-session");
const {runPcsimSession} = require("./lib/pcsim");
const {decode, sideBySide} = require("./lib/console-text");
const {parseFacts, parseModeSets, parseCodePageSets} = require("./lib/probe-output");

const DOSBOX_X = DOSES["dosbox-x"];
const MSDOS4 = DOSES.msdos4;

const TAZU = "TAZU.EXE";
const KOBU = "KOBU.COM";

// Each step: the arguments, the ERRORLEVEL, and a line the console must
// hold (Tazu) or the whole console (Kobu), as a user reads them.
const NORMAL = "現在 DOS/V(Normal)、日本語環境です。";
const VTEXT = "現在 DOS/V(V-Text)、日本語環境です。";
const modeJa = (hex) => `現在のビデオモードは ${hex}h です。`;
const MODE_03_JA = modeJa("03");
const MODE_70_JA = modeJa("70");
const TO_VTEXT = "DOS/V(V-Text)、日本語環境に切り替えました。";
const TO_NORMAL = "DOS-V(Normal)、日本語環境に切り替えました。";
const TO_US = "Changed to the US environment.";
const US_ENV = "This is the US environment.";

const SESSIONS = {
    tazu_normal: [
        {program: TAZU, args: "", exit: 1, shows: [NORMAL, MODE_03_JA]},
        {program: TAZU, args: "M", exit: 3, shows: [MODE_03_JA]},
        {program: TAZU, args: "C", exit: 1, shows: ["codepage is 932."], msdos4: {exit: 0, shows: ["codepage is 437."]}},
        {program: TAZU, args: "L", exit: 25, shows: ["Line count is 25"]},
        // DOSBox-X's shell drops the blanks behind the last word: TAZU gets
        // " 99" and refuses the mode (" 99 ", blanks alone behind it, ends alike)
        {program: TAZU, args: "99  ", exit: 3, shows: ["Cannot set video mode.", MODE_03_JA]},
        // names as DOS takes them (typed), which pcsim finds in its drive's folder too
        {program: TAZU, typed: "tazu", args: "M", exit: 3, shows: [MODE_03_JA]},
        {program: TAZU, typed: "C:\\TAZU.EXE", args: "L", exit: 25, shows: ["Line count is 25"]},
        // the BIOS writes the rows of each mode: 30 in mode 12h, 25 again in 03h
        {program: TAZU, args: "12", exit: 0, shows: [modeJa("12")]},
        {program: TAZU, args: "L", exit: 30, shows: ["Line count is 30"]},
        // bit 7 of the mode keeps the screen, and AH=0Fh reports it over the virtual mode
        {program: TAZU, args: "93 07", exit: 0, shows: [modeJa("93"), modeJa("87")]},
        {program: TAZU, args: "M", exit: 0x87, shows: [modeJa("87")]},
        {program: TAZU, args: "3", exit: 0, shows: [MODE_03_JA]},
        {program: TAZU, args: "L", exit: 25, shows: ["Line count is 25"]},
    ],
    // MS-DOS 4.00's VGA BIOS has no mode 70h: VT leaves mode 03h, Normal
    tazu_vtext: [
        {program: TAZU, args: "VT", exit: 0, shows: [TO_VTEXT]},
        {program: TAZU, args: "", exit: 8, shows: [VTEXT, MODE_70_JA], msdos4: {exit: 1, shows: [NORMAL, MODE_03_JA]}},
        {program: TAZU, args: "M", exit: 112, shows: [MODE_70_JA], msdos4: {exit: 3, shows: [MODE_03_JA]}},
        {program: KOBU, args: "", exit: 8, console: "Kobu\r\nV-Text.\r\n70h. \r\n",
         msdos4: {exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"}},
        // V-Text here is 100 columns by 37 rows
        {program: TAZU, args: "L", exit: 37, shows: ["Line count is 37"], msdos4: {exit: 25, shows: ["Line count is 25"]}},
        {program: TAZU, args: "JP", exit: 0, shows: [TO_NORMAL]},
        {program: TAZU, args: "", exit: 1, shows: [NORMAL, MODE_03_JA]},
    ],
    tazu_us: [
        {program: TAZU, args: "US", exit: 0, shows: [TO_US]},
        {program: TAZU, args: "", exit: 0, shows: [US_ENV, "Current video mode is 03h. "]},
        // with the lead-byte table emptied, DOSBox-X's BIOS refuses the DOS/V
        // modes 70h-73h (lead_table_modes), found by PROBE.COM B after US
        {program: TAZU, args: "70", exit: 3, shows: ["Cannot set video mode.", "Current video mode is 03h. "]},
        // NLSFUNC is not installed, so no switch asks for another code page
        {program: TAZU, args: "C", exit: 1, shows: ["codepage is 932."], msdos4: {exit: 0, shows: ["codepage is 437."]}},
        {program: TAZU, args: "VT", exit: 0, shows: [TO_VTEXT]},
        {program: TAZU, args: "", exit: 8, shows: [VTEXT, MODE_70_JA], msdos4: {exit: 1, shows: [NORMAL, MODE_03_JA]}},
        {program: TAZU, args: "JP", exit: 0, shows: [TO_NORMAL]},
        {program: TAZU, args: "", exit: 1, shows: [NORMAL, MODE_03_JA]},
    ],
    // what the random command lines found: a VESA mode of the full
    // measurement, and the refusal that first switches mode 07h to 03h,
    // even when 07h is only a virtual mode written into the mode byte
    // (MS-DOS 4.00's VGA BIOS sets 104h and 118h too, and AH=0Fh then reports FFh)
    vesa_found: [
        {program: TAZU, args: "114", exit: 0, shows: [modeJa("7C")], msdos4: {shows: [modeJa("FF")]}},
        {program: TAZU, args: "L", exit: 37, shows: ["Line count is 37"]},
        {program: TAZU, args: "7", exit: 0, shows: [modeJa("07")]},
        {program: TAZU, args: "104", exit: 3, shows: ["Cannot set video mode.", MODE_03_JA], msdos4: {exit: 0, shows: [modeJa("FF")]}},
        {program: KOBU, args: "3 07", exit: 0, console: "Kobu\r\n03h. \r\n07h. \r\n"},
        {program: KOBU, args: "118", exit: 3, console: "Error.\r\n03h. \r\n", msdos4: {exit: 0, console: "Kobu\r\nFFh. \r\n"}},
        {program: TAZU, args: "7", exit: 0, shows: [modeJa("07")]},
        {program: TAZU, args: "FFF", exit: 3, shows: ["Cannot set video mode.", modeJa("07")]},
        // the BIOS mode 78h is refused, but from mode 07h only after mode 03h
        // is set (bios_mono_resets), found by PROBE.COM B in mode 07h
        {program: TAZU, args: "7", exit: 0, shows: [modeJa("07")]},
        // (on MS-DOS 4.00 it stays in mode 07h)
        {program: TAZU, args: "78", exit: 3, shows: ["Cannot set video mode.", MODE_03_JA],
         msdos4: {shows: ["Cannot set video mode.", modeJa("07")]}},
        // a VESA mode whose mode byte has bit 7 keeps it in the byte, so
        // a virtual mode behind it replaces all of it
        {program: TAZU, args: "11F 0D", exit: 0, shows: [modeJa("87"), modeJa("0D")], msdos4: {shows: [modeJa("FF"), modeJa("0D")]}},
        {program: KOBU, args: "M", exit: 0x0D, console: "Kobu\r\n0Dh. \r\n"},
        {program: TAZU, args: "3", exit: 0, shows: [MODE_03_JA]},
    ],
    // (MS-DOS 4.00's VGA BIOS has no mode 43h)
    kobu_normal: [
        {program: KOBU, args: "", exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"},
        {program: KOBU, args: "M", exit: 3, console: "Kobu\r\n03h. \r\n"},
        {program: KOBU, args: "C", exit: 1, console: "Kobu\r\n932.\r\n", msdos4: {exit: 0, console: "Kobu\r\n437.\r\n"}},
        {program: KOBU, args: "L", exit: 25, console: "Kobu\r\n25\r\n"},
        {program: KOBU, args: "43", exit: 0, console: "Kobu\r\n43h. \r\n", msdos4: {exit: 3, console: "Kobu\r\nError.\r\n03h. \r\n"}},
        {program: KOBU, args: "L", exit: 60, console: "Kobu\r\n60\r\n", msdos4: {exit: 25, console: "Kobu\r\n25\r\n"}},
        {program: KOBU, args: "3", exit: 0, console: "Kobu\r\n03h. \r\n"},
    ],
    kobu_vtext: [
        {program: KOBU, args: "V", exit: 0, console: "Kobu\r\nV-Text.\r\n"},
        {program: KOBU, args: "", exit: 8, console: "Kobu\r\nV-Text.\r\n70h. \r\n",
         msdos4: {exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"}},
        {program: KOBU, args: "M", exit: 112, console: "Kobu\r\n70h. \r\n", msdos4: {exit: 3, console: "Kobu\r\n03h. \r\n"}},
        {program: TAZU, args: "", exit: 8, shows: [VTEXT, MODE_70_JA], msdos4: {exit: 1, shows: [NORMAL, MODE_03_JA]}},
        {program: KOBU, args: "J", exit: 0, console: "Kobu\r\nDOS-V.\r\n"},
        {program: KOBU, args: "", exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"},
    ],
    kobu_us: [
        {program: KOBU, args: "U", exit: 0, console: "Kobu\r\nUS.\r\n"},
        {program: KOBU, args: "", exit: 0, console: "Kobu\r\nUS.\r\n03h. \r\n"},
        {program: KOBU, args: "C", exit: 1, console: "Kobu\r\n932.\r\n", msdos4: {exit: 0, console: "Kobu\r\n437.\r\n"}},
        {program: KOBU, args: "V", exit: 0, console: "Kobu\r\nV-Text.\r\n"},
        {program: KOBU, args: "", exit: 8, console: "Kobu\r\nV-Text.\r\n70h. \r\n",
         msdos4: {exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"}},
        {program: KOBU, args: "J", exit: 0, console: "Kobu\r\nDOS-V.\r\n"},
        {program: KOBU, args: "", exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"},
    ],
};

// The same programs on other processors ([cpu] cputype). A 386 gives the
// usual report; an 8086 or a 286 gets the refusal, exactly these bytes and
// ERRORLEVEL 3, and the batch goes on with its next command (a hang would
// leave the session to its time-out, which fails it and is not retried).
const TAZU_BANNER = "Tazu.exe <multimode Mivo (VORNa Zelvana)>\r\n US and Japanese console, video modes.\r\n\r\n";
const REFUSALS = [
    {program: TAZU, console: TAZU_BANNER + "Needs a 386 or later CPU.\r\n"},
    {program: KOBU, console: "Kobu\r\nNeeds a 386.\r\n"},
];
const CPU_SESSIONS = {
    cpu_8086: {cputype: "8086", refuses: true},
    cpu_286: {cputype: "286", refuses: true},
    cpu_386: {cputype: "386", steps: [
        {program: TAZU, args: "", exit: 1, shows: [NORMAL, MODE_03_JA]},
        {program: KOBU, args: "", exit: 1, console: "Kobu\r\nDOS-V.\r\n03h. \r\n"},
    ]},
};

// Every session, in the order the tests run them: the test list is made from this.
const SESSION_NAMES = ["facts", ...Object.keys(SESSIONS), ...Object.keys(CPU_SESSIONS), "batch_lines"];
const MSDOS4_SESSION_NAMES = SESSION_NAMES.filter((name) => !(CPU_SESSIONS[name] && CPU_SESSIONS[name].refuses));

// MS-DOS 4.00's first step of every step session: the Japanese environment.
const MSDOS4_START = {program: TAZU, args: "JP", exit: 0, shows: [TO_NORMAL]};

// tests/dos/BATLINES.BAT, the batch lines DOS reads in its own way (a
// switch or "=" behind the name, lines past 127 characters, a NUL,
// redirections that fail or make another name than the line has, SET
// with "=" in its value and SETs that fill the environment), and
// the files it may leave: its log of what the programs printed, each
// line's ERRORLEVEL, the files its redirections make. The DOSBox suite
// runs the same file (tests/dosbox/dosbox_session.cpp).
const DOS_FILES = path.join(__dirname, "..", "..", "tests", "dos");
const BATCH_LINES_FILES = ["BATLINES.LOG",
    ...[...Array(14).keys()].map((index) => `B${String(index + 1).padStart(2, "0")}.EL`),
    "OUT.TXT", "LONGFILE.TEX", "LONGFILENAME.TEXT", "X11.TXT", "X11.TXT.", "X11", "X.TXT", "A", "\"A", "NOFILE"];

function parseArguments(argv) {
    const options = {sessions: [], dos: "dosbox-x"};
    for (let i = 0; i < argv.length; ++i) {
        const match = argv[i].match(/^--(emulators|tazu|kobu|probe|pcsim|machine|msdos4-files)$/);
        if (argv[i] === "--list")
            options.list = true;
        else if (argv[i] === "--dos" && ["dosbox-x", "msdos4"].includes(argv[i + 1]))
            options.dos = argv[++i];
        else if (match)
            options[match[1] === "msdos4-files" ? "msdos4Files" : match[1]] = path.resolve(argv[++i]);
        else
            options.sessions.push(argv[i]);
    }
    const needed = ["tazu", "kobu", "probe", "pcsim", "machine", ...(options.dos === "msdos4" ? [] : ["emulators"])];
    for (const name of needed) {
        if (!options[name] && !options.list)
            throw new Error(`--${name} is missing`);
    }
    const names = options.dos === "msdos4" ? MSDOS4_SESSION_NAMES : SESSION_NAMES;
    if (options.sessions.length === 0)
        options.sessions = names;
    for (const name of options.sessions) {
        if (!names.includes(name))
            throw new Error(`no session ${name}; there are: ${names.join(" ")}`);
    }
    return options;
}

class Results {
    constructor(title) { this.title = title; this.passed = 0; this.failed = 0; }
    check(name, ok, detail) {
        if (ok) {
            ++this.passed;
            console.log(`ok - ${name}`);
        } else {
            ++this.failed;
            console.log(`not ok - ${name}`);
            if (detail)
                console.log(detail.replace(/^/gm, "    "));
        }
    }
    equal(name, actual, expected) {
        const a = JSON.stringify(actual);
        const e = JSON.stringify(expected);
        this.check(name, a === e, `${this.title}: ${a}\nexpected: ${e}`);
    }
}

function hexByte(value) {
    return value.toString(16).toUpperCase().padStart(2, "0") + "h";
}

function sessionFiles(options) {
    return [
        {name: TAZU, bytes: fs.readFileSync(options.tazu)},
        {name: KOBU, bytes: fs.readFileSync(options.kobu)},
        {name: "PROBE.COM", bytes: fs.readFileSync(options.probe)},
    ];
}

// The DOS the sessions run on.
function dosOf(options) {
    return options.dos === "msdos4" ? MSDOS4 : DOSBOX_X;
}

// A program's name as a line of the DOS types it: MS-DOS 4.00 runs from
// its floppy, drive A, where the other DOSes' drive is C.
function typedOn(options, name) {
    return options.dos === "msdos4" ? name.replace(/^([Cc]):/, (letter, c) => (c === "C" ? "A" : "a") + ":") : name;
}

// steps: as lib/dos.js's runSteps takes them.
async function runEmulator(options, steps, cputype) {
    const dos = dosOf(options);
    const session = await runSteps(dos, options, sessionFiles(options), steps,
                                   (message) => console.log(message.replace(/^/gm, "# ")), {timeoutMs: 120000, cputype});
    console.log(`# ${dos.title} session done in ${session.attempts} attempt(s)`);
    return session;
}

async function runStepSession(options, name, results, sessionSteps = SESSIONS[name], cputype = undefined) {
    const dos = dosOf(options);
    // MS-DOS 4.00's expectations where they are its own, and its start
    const onMsdos4 = options.dos === "msdos4";
    const steps = onMsdos4 ? [MSDOS4_START, ...sessionSteps.map((step) => ({...step, ...step.msdos4}))] : sessionSteps;
    // Each line as a user types it: the name as typed, the blanks behind
    // the arguments kept, for the DOS's shell to drop or keep as it does.
    const session = await runEmulator(options, [
        ...steps.map((step, index) => ({
            name: `S${index}`,
            command: typedOn(options, step.typed || step.program) + (step.args === "" ? "" : ` ${step.args}`),
        })),
        {name: "FINAL", probe: "F"},
    ], cputype);

    const state = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "dosv-")), "pc.json");
    fs.copyFileSync(options.machine, state);
    // The batch file's lines as they are: pcsim finds the program by its DOS
    // name on the DOS's drive (A: on MS-DOS 4.00) that holds both, takes the redirection out and
    // drops trailing blanks as the DOS/V machine's shell does.
    const drive = path.dirname(state);
    fs.copyFileSync(options.tazu, path.join(drive, TAZU));
    fs.copyFileSync(options.kobu, path.join(drive, KOBU));
    const pcsim = runPcsimSession(options.pcsim, state, steps.map((step, index) => ({
        executable: typedOn(options, step.typed || step.program),
        args: step.args,
        output: `S${index}.OUT`,
    })), drive);
    let machine = null;
    steps.forEach((step, index) => {
        const title = `${name} ${onMsdos4 ? index : index + 1}: ${step.typed || step.program} ${step.args}`.trimEnd();
        const bytes = session.files[`S${index}.OUT`];
        const exit = dos.errorlevel(session, `S${index}`);
        if (!bytes || exit === null) {
            results.check(title, false, "the step left no output in the emulator");
            return;
        }
        const simulated = pcsim.answers[index];
        if (!simulated) {
            results.check(title, false, `pcsim did not get to this step: ${pcsim.error}`);
            return;
        }
        machine = simulated.machine;

        const problems = [];
        if (exit !== step.exit)
            problems.push(`ERRORLEVEL ${exit}, expected ${step.exit}`);
        const text = decode(bytes);
        if (step.console !== undefined && text !== step.console)
            problems.push(`console ${JSON.stringify(text)}, expected ${JSON.stringify(step.console)}`);
        for (const line of step.shows || []) {
            if (!text.split("\r\n").includes(line))
                problems.push(`no line ${JSON.stringify(line)} on the console`);
        }
        if (simulated.fault)
            problems.push(`pcsim: ${simulated.fault}`);
        if (simulated.exit !== exit)
            problems.push(`ERRORLEVEL ${exit}, pcsim ${simulated.exit}`);
        if (!simulated.bytes.equals(bytes))
            problems.push("console differs from pcsim's:\n" + sideBySide(dos.title, bytes, "pcsim", simulated.bytes));
        results.check(title, problems.length === 0, problems.join("\n"));
    });

    // The emulator's state after the session, read by PROBE.COM, against pcsim's machine.
    const final = dos.probeOutput(session, "FINAL");
    if (final === null || machine === null) {
        results.check(`${name}: final state`, false, "PROBE.COM left no output");
        return;
    }
    const facts = parseFacts(final);
    results.equal(`${name}: final lead-byte table as pcsim has it`,
                  facts.leadTable.bytes.slice(0, 8), machine.lead_table.slice(0, 8));
    results.equal(`${name}: final video mode ${hexByte(facts.video.mode)}, its no-clear bit and rows as pcsim has them`,
                  [facts.video.modeByte, (facts.video.videoControl & 0x80) !== 0, facts.video.rowsMinusOne],
                  [machine.mode, machine.no_clear, machine.rows_minus_one]);
    results.equal(`${name}: final code page ${facts.codePage.active} as pcsim has it`, facts.codePage.active, machine.code_page);
}

// Both programs on an 8086 or a 286, one after the other in one batch.
// PROBE.COM needs a 386 itself, so the machine's state is not read.
async function runRefusalSession(options, name, cputype, results) {
    const session = await runEmulator(options, REFUSALS.map((step, index) => ({name: `S${index}`, command: step.program})), cputype);
    REFUSALS.forEach((step, index) => {
        const bytes = session.files[`S${index}.OUT`];
        const exit = DOSBOX_X.errorlevel(session, `S${index}`);
        const problems = [];
        if (!bytes || exit === null) {
            problems.push("the step left no output in the emulator");
        } else {
            if (exit !== 3)
                problems.push(`ERRORLEVEL ${exit}, expected 3`);
            if (decode(bytes) !== step.console)
                problems.push("console differs:\n" + sideBySide("DOSBox-X", bytes, "expected", Buffer.from(step.console, "latin1")));
        }
        results.check(`${name} ${index + 1}: ${step.program} refuses on a ${cputype}`, problems.length === 0, problems.join("\n"));
    });
}

// The machine file against what DOSBox-X answers: PROBE.COM F, P, the
// BIOS sweep and the VBE numbers 100h-1FFh, as started and from mode 07h.
async function runFactsSession(options, results) {
    const probes = [
        {name: "FACTS", probe: "F"}, {name: "PAGES", probe: "P"}, {name: "MODES", probe: "B"}, {name: "VESA", probe: "V1"},
        {command: `${TAZU} 07`, quiet: true}, {name: "MONO", probe: "V1"}, {command: `${TAZU} 03`, quiet: true},
    ];
    const session = await runEmulator(options, probes);
    const output = {};
    for (const step of probes.filter((step) => step.probe)) {
        output[step.name] = dosOf(options).probeOutput(session, step.name);
        if (output[step.name] === null) {
            results.check(`facts: PROBE.COM ${step.probe}`, false, "PROBE.COM left no output");
            return;
        }
    }
    const machine = JSON.parse(fs.readFileSync(options.machine, "utf8"));
    const facts = parseFacts(output.FACTS);
    results.equal("facts: DOS version", [facts.dos.major, facts.dos.minor], [machine.dos.major, machine.dos.minor]);
    results.equal("facts: type probe (INT 21h AX=4412h)", facts.typeProbeAnswered, machine.dos.type_probe_answered);
    results.equal("facts: NLSFUNC answer (INT 2Fh AX=1400h)", facts.nlsfunc, machine.nlsfunc);
    results.equal("facts: lead-byte table address",
                  [facts.leadTable.carry, facts.leadTable.segment, facts.leadTable.offset],
                  [false, machine.lead_table_segment, machine.lead_table_offset]);
    results.equal("facts: lead-byte table bytes from position -2",
                  facts.leadTable.bytes.slice(0, machine.lead_table.length), machine.lead_table);
    results.equal("facts: code page (INT 21h AX=6601h)", facts.codePage.active, machine.code_page);
    const pageSets = parseCodePageSets(output.PAGES);
    results.equal("facts: AX=6602h takes effect",
                  pageSets.some((set) => set.page !== machine.code_page && set.after === set.page),
                  machine.code_page_settable);
    results.equal("facts: video mode", facts.video.mode, machine.mode | (machine.no_clear ? 0x80 : 0));
    results.equal("facts: rows minus one (0040h:0084h)", facts.video.rowsMinusOne, machine.rows_minus_one);
    results.equal("facts: no-clear bit (bit 7 of 0040h:0087h)", (facts.video.videoControl & 0x80) !== 0, machine.no_clear);

    const modeSets = parseModeSets(output.MODES);
    // the engine presets BX to 0; the sweep presets ABCDh, which a BIOS without the service leaves
    const inMode03 = modeSets.find((set) => set.mode === 0x03);
    const statusLines = inMode03.after.statusLineBx === 0xABCD ? null : inMode03.after.statusLineBx & 0xFF;
    results.equal("facts: shift status lines in mode 03h (INT 10h AX=1D02h)", statusLines, machine.status_lines);
    const acceptedSets = modeSets.filter((set) => set.after.mode === set.mode);
    results.equal(`facts: BIOS modes accepted (${modeSets.length} tried)`, acceptedSets.map((set) => set.mode), machine.bios_modes);
    // AL bit 7 keeps the screen: the mode byte gets AL AND 7Fh, 0040h:0087h the bit
    results.equal("facts: mode byte and no-clear bit after each accepted BIOS mode",
                  acceptedSets.map((set) => [set.mode, set.after.modeByte, (set.after.videoControl & 0x80) !== 0]),
                  acceptedSets.map((set) => [set.mode, set.mode & 0x7F, (set.mode & 0x80) !== 0]));
    const rowsOf = (pairs, mode) => {
        const pair = pairs.find(([listed]) => listed === mode);
        return pair ? pair[1] : "not listed";
    };
    results.equal("facts: rows minus one after each accepted BIOS mode",
                  acceptedSets.map((set) => [set.mode, set.after.rowsMinusOne]),
                  acceptedSets.map((set) => [set.mode, rowsOf(machine.bios_mode_rows, set.mode & 0x7F)]));

    const vesaSets = parseModeSets(output.VESA);
    const vesaAccepted = vesaSets.filter((set) => set.result === 0x004F).sort((a, b) => a.mode - b.mode);
    results.equal(`facts: VESA modes accepted (${vesaSets.length} tried)`,
                  vesaAccepted.map((set) => set.mode), machine.vesa_modes.filter((mode) => vesaSets.some((set) => set.mode === mode)));
    results.equal("facts: AH=0Fh after each accepted VESA mode",
                  vesaAccepted.map((set) => [set.mode, set.after.mode]),
                  machine.vesa_mode_bytes.filter(([mode]) => vesaSets.some((set) => set.mode === mode)));
    results.equal("facts: rows minus one after each accepted VESA mode",
                  vesaAccepted.map((set) => [set.mode, set.after.rowsMinusOne]),
                  vesaAccepted.map((set) => [set.mode, rowsOf(machine.vesa_mode_rows, set.mode)]));
    results.equal("facts: VESA refusal status", vesaSets.filter((set) => set.result !== 0x004F).map((set) => set.result),
                  vesaSets.filter((set) => set.result !== 0x004F).map(() => 0x014F));
    // from mode 07h some refusals switch to mode 03h first
    const monoSets = parseModeSets(output.MONO);
    results.equal("facts: VESA modes refused that set mode 03h from mode 07h",
                  monoSets.filter((set) => set.result !== 0x004F && set.after.mode === 3).map((set) => set.mode),
                  machine.vesa_mono_resets.filter((mode) => monoSets.some((set) => set.mode === mode)));
}

// BATLINES.BAT on DOSBox-X and on pcsim from the machine file, each on a
// drive of its own: every file either leaves must be the other's.
async function runBatchLinesSession(options, results) {
    const files = [...sessionFiles(options), {name: "ERRLVL.BAT", bytes: fs.readFileSync(ERRLVL)},
                   {name: "BATLINES.BAT", bytes: fs.readFileSync(path.join(DOS_FILES, "BATLINES.BAT"))}];
    const title = dosOf(options).title;
    const session = await dosOf(options).run(options, {
        files, batch: ["@echo off", "call BATLINES.BAT"], collect: BATCH_LINES_FILES, timeoutMs: 120000,
    }, (message) => console.log(message.replace(/^/gm, "# ")));
    const drive = fs.mkdtempSync(path.join(os.tmpdir(), "dosv-batch-lines-"));
    for (const file of files)
        fs.writeFileSync(path.join(drive, file.name), file.bytes);
    fs.writeFileSync(path.join(drive, "session.txt"), "CALL BATLINES\n");
    let stopped = "";
    try {
        execFileSync(options.pcsim, ["--raw", "--machine", options.machine, "--drive", drive, "--session",
                                     path.join(drive, "session.txt")], {stdio: ["ignore", "ignore", "pipe"]});
    } catch (failure) {
        stopped = `; pcsim: ${(failure.stderr || failure.message).toString().trim()}`;
    }
    results.check(`batch_lines: ${title} ran BATLINES.BAT`, session.files["BATLINES.LOG"] != null,
                  `${title} left no BATLINES.LOG`);
    for (const name of BATCH_LINES_FILES) {
        const dos = session.files[name] || null;
        const pcsimFile = path.join(drive, name);
        const pcsim = fs.existsSync(pcsimFile) ? fs.readFileSync(pcsimFile) : null;
        const same = dos === null ? pcsim === null : pcsim !== null && Buffer.from(dos).equals(pcsim);
        const detail = dos === null || pcsim === null
            ? `${name} is left by ${dos === null ? "pcsim" : title} only${stopped}`
            : sideBySide(title, Buffer.from(dos), "pcsim", pcsim) + stopped;
        results.check(`batch_lines: ${name} ${dos === null ? "left by neither" : `as ${title} leaves it`}`, same, detail);
    }
    fs.rmSync(drive, {recursive: true, force: true});
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    if (options.list) {
        console.log((options.dos === "msdos4" ? MSDOS4_SESSION_NAMES : SESSION_NAMES).join("\n"));
        return;
    }
    if (options.dos === "msdos4") {
        try {
            options.msdos4Files = systemFilesFolder(options.msdos4Files);
        } catch (error) {
            if (!(error instanceof MissingSystemFiles))
                throw error;
            console.log(`# skipped: ${error.message.replace(/\n/g, "\n# ")}`);
            process.exitCode = MISSING_FILES_STATUS;
            return;
        }
    }
    const results = new Results(dosOf(options).title);
    for (const name of options.sessions) {
        console.log(`# session ${name}`);
        const cpu = CPU_SESSIONS[name];
        if (name === "facts")
            await runFactsSession(options, results);
        else if (name === "batch_lines")
            await runBatchLinesSession(options, results);
        else if (cpu && cpu.refuses)
            await runRefusalSession(options, name, cpu.cputype, results);
        else if (cpu)
            await runStepSession(options, name, results, cpu.steps, cpu.cputype);
        else
            await runStepSession(options, name, results);
    }
    console.log(`${results.passed} passed, ${results.failed} failed` +
                (options.dos === "msdos4" ? "" : `, ${retriesSoFar()} DOSBox-X retries`));
    process.exitCode = results.failed === 0 ? 0 : 1;
}

main().catch((error) => {
    console.log(`not ok - ${error.message}`);
    console.log("0 passed, 1 failed");
    process.exitCode = 1;
});
