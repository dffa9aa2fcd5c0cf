#!/usr/bin/env node
"use strict";
// Seeded random command lines for TAZU.EXE and KOBU.COM on a real DOS,
// Debian's DOSBox, DOSBox-X in DOS/V mode or MS-DOS 4.00 on QEMU (its
// system files the user's own build, lib/qemu-session.js; without them
// the exit status is 77): in a few sessions, each
// carrying the machine from run to run, every run's console bytes and
// ERRORLEVEL are compared with pcsim's run of the same executable. pcsim
// runs each session's lines as one `pcsim --session` on the machine file
// that describes the DOS, as the DOS runs them from one batch file. The
// lines favour the transitions where state matters (lib/random-tails.js).
//
//   node dos-random.js --dos dosbox|dosbox-x|msdos4 --tazu TAZU.EXE --kobu KOBU.COM
//       --pcsim PCSIM --machine MACHINE --words WORDS [--emulators DIR] [--msdos4-files DIR]
//       [--seed N] [--sessions N] [--commands N] [--only SESSION]
//
// A session is drawn from the seed and its number alone, so `--only`
// runs one session again, exactly as it ran. DOSBox-X's sessions are best
// kept short: a crash costs the whole session, which runs again from its start.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {dosNamed, runSteps} = require("./lib/dos");
const {runPcsimSession} = require("./lib/pcsim");
const {sideBySide} = require("./lib/console-text");
const {RandomTails} = require("./lib/random-tails");
const {MISSING_FILES_STATUS, MissingSystemFiles, systemFilesFolder} = require("./lib/qemu-session");

const MISMATCHES_SHOWN = 5; // per session; a wrong state makes the later runs differ too
// The options that name files, by the key they are kept under.
const FILES = {tazu: "--tazu", kobu: "--kobu", pcsim: "--pcsim", machine: "--machine", words: "--words",
               emulators: "--emulators", msdos4Files: "--msdos4-files"};

function parseArguments(argv) {
    const options = {dos: null, seed: 1, sessions: 4, commands: 20, only: null};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(tazu|kobu|pcsim|machine|words|emulators)$/);
        const count = argv[i].match(/^--(seed|sessions|commands|only)$/);
        if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if (count && i + 1 < argv.length && /^\d+$/.test(argv[i + 1]))
            options[count[1]] = parseInt(argv[++i], 10);
        else if (argv[i] === "--msdos4-files" && i + 1 < argv.length)
            options.msdos4Files = path.resolve(argv[++i]);
        else if (argv[i] === "--dos" && i + 1 < argv.length)
            options.dos = argv[++i];
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["dos", "tazu", "kobu", "pcsim", "machine", "words"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    if (options.dos === "dosbox-x" && !options.emulators)
        throw new Error("--emulators is missing");
    if (options.dos === "msdos4")
        options.msdos4Files = systemFilesFolder(options.msdos4Files);
    if (options.commands < 1 || options.commands > 999)
        throw new Error("--commands takes 1 to 999");
    return options;
}

// The command line that runs `session` again, as this one ran.
function rerunLine(options, session) {
    const script = path.relative(process.cwd(), __filename);
    const files = Object.keys(FILES).filter((name) => options[name]).map((name) => `${FILES[name]} ${options[name]}`);
    return `node ${script} --dos ${options.dos} ${files.join(" ")} --seed ${options.seed} ` +
           `--commands ${options.commands} --only ${session}`;
}

async function runRandomSession(options, dos, session, runs) {
    const tails = new RandomTails(options.seed, session, JSON.parse(fs.readFileSync(options.words, "utf8")));
    const commands = [];
    for (let index = 0; index < options.commands; ++index) {
        // each pair of runs holds one of each program, in either order
        const tazu = index % 2 === 0 ? tails.below(2) === 0 : !commands[index - 1].tazu;
        commands.push({tazu, program: tazu ? "TAZU.EXE" : "KOBU.COM", text: tails.next(tazu ? "tazu" : "kobu")});
    }
    const emulator = await runSteps(dos, options, [
        {name: "TAZU.EXE", bytes: fs.readFileSync(options.tazu)},
        {name: "KOBU.COM", bytes: fs.readFileSync(options.kobu)},
    ], commands.map((command, index) => ({name: `S${index}`, command: `${command.program} ${command.text}`.trimEnd()})),
    (message) => console.log(`# session ${session}: ${message}`), {timeoutMs: 240000});

    const state = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "dos-random-")), "pc.json");
    fs.copyFileSync(options.machine, state);
    // each line as the batch has it, redirection included: a shell that
    // keeps the blank in front of `>` (MS-DOS's) passes it to the program
    const pcsim = runPcsimSession(options.pcsim, state, commands.map((command, index) => ({
        executable: command.tazu ? options.tazu : options.kobu,
        args: command.text,
        output: `S${index}.OUT`,
    })), path.dirname(state));
    let differing = 0;
    commands.forEach((command, index) => {
        runs[command.program] = (runs[command.program] || 0) + 1;
        const bytes = emulator.files[`S${index}.OUT`];
        const exit = dos.errorlevel(emulator, `S${index}`);
        const simulated = pcsim.answers[index];
        let problem = null;
        if (!bytes || exit === null)
            problem = `the run left no output or no ERRORLEVEL in ${dos.title}`;
        else if (!simulated)
            problem = `pcsim did not get to this run: ${pcsim.error}`;
        else if (simulated.fault)
            problem = `pcsim stopped the run with a fault: ${simulated.fault}`;
        else if (exit !== simulated.exit || !bytes.equals(simulated.bytes))
            problem = sideBySide(`${dos.title}, ERRORLEVEL ${exit}`, bytes, `pcsim, ERRORLEVEL ${simulated.exit}`, simulated.bytes);
        if (problem === null || differing++ >= MISMATCHES_SHOWN)
            return;
        console.log(`not ok - seed ${options.seed}, session ${session}, run ${index + 1} of ${commands.length}: ` +
                    `${command.program} ${JSON.stringify(command.text)} (after the runs before it in the session)`);
        console.log(problem.replace(/^/gm, "    "));
        console.log(`    run it again: ${rerunLine(options, session)}`);
    });
    console.log(`${differing === 0 ? "ok" : "not ok"} - seed ${options.seed}, session ${session}: ` +
                `${commands.length} runs, ${differing} differ from pcsim, ${dos.title} done in ${emulator.attempts} attempt(s)`);
    fs.rmSync(path.dirname(state), {recursive: true, force: true});
    return {differing, crashes: emulator.attempts - 1};
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const dos = dosNamed(options.dos);
    const sessions = options.only !== null ? [options.only] : [...Array(options.sessions).keys()];
    const runs = {};
    let differing = 0;
    let crashes = 0;
    for (const session of sessions) {
        const result = await runRandomSession(options, dos, session, runs);
        differing += result.differing;
        crashes += result.crashes;
    }
    console.log(`seed ${options.seed}: ${runs["TAZU.EXE"] || 0} runs of TAZU.EXE and ${runs["KOBU.COM"] || 0} of KOBU.COM ` +
                `in ${sessions.length} ${dos.title} sessions (${crashes} crashed and ran again), ` +
                `${differing} differ from pcsim on ${options.machine}`);
    process.exitCode = differing === 0 ? 0 : 1;
}

main().catch((error) => {
    console.log(`${error instanceof MissingSystemFiles ? "skipped" : "not ok"} - ${error.message}`);
    process.exitCode = error instanceof MissingSystemFiles ? MISSING_FILES_STATUS : 1;
});
