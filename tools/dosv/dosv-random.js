#!/usr/bin/env node
"use strict";
// Seeded random command lines for TAZU.EXE and KOBU.COM on DOSBox-X in
// DOS/V mode: in a few short DOSBox-X sessions, each carrying the machine
// from run to run, every run's console bytes and ERRORLEVEL are compared
// with pcsim's run of the same executable, one after the other on one
// state file that starts as dosbox-x-dosv.json. Short sessions, since a
// crash of DOSBox-X, should one still happen, costs the whole session: it
// runs once more from its start, and the summary counts the retries.
//
//   node dosv-random.js --emulators DIR --tazu TAZU.EXE --kobu KOBU.COM
//       --dosfacts DOSFACTS.COM --pcsim PCSIM --machine dosbox-x-dosv.json
//       [--seed N] [--sessions N] [--commands N] [--only SESSION]
//
// A session is drawn from the seed and its number alone, so `--only`
// runs one session again, exactly as it ran.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFileSync} = require("child_process");
const {runIsolatedSession, retriesSoFar} = require("./lib/isolated-session");
const {errorlevelBatch, runLines, errorlevelOf} = require("./lib/batch");
const {sideBySide} = require("./lib/console-text");
const {RandomTails} = require("./lib/random-tails");

const MISMATCHES_SHOWN = 5; // per session; a wrong state makes the later runs differ too

function parseArguments(argv) {
    const options = {seed: 1, sessions: 8, commands: 20, only: null};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(emulators|tazu|kobu|dosfacts|pcsim|machine)$/);
        const count = argv[i].match(/^--(seed|sessions|commands|only)$/);
        if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if (count && i + 1 < argv.length && /^\d+$/.test(argv[i + 1]))
            options[count[1]] = parseInt(argv[++i], 10);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["emulators", "tazu", "kobu", "dosfacts", "pcsim", "machine"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    if (options.commands < 1 || options.commands > 999)
        throw new Error("--commands takes 1 to 999");
    return options;
}

// pcsim on the state file, with the tail exactly as the shell builds it.
function runPcsim(options, state, tazu, text) {
    const argv = ["--json", "--state", state, "--tail", text === "" ? "" : " " + text,
                  tazu ? options.tazu : options.kobu];
    let output;
    try {
        output = execFileSync(options.pcsim, argv, {encoding: "utf8"});
    } catch (error) {
        // pcsim's exit status is the program's exit code; the JSON is there all the same
        if (error.status === 2 || !error.stdout)
            throw new Error(`pcsim ${argv.join(" ")} failed: ${error.stderr || error.message}`);
        output = error.stdout;
    }
    const answer = JSON.parse(output);
    return {bytes: Buffer.from(answer.stdout_hex, "hex"), exit: answer.exit, fault: answer.fault};
}

// The command line that runs `session` again, as this one ran.
function rerunLine(options, session) {
    const script = path.relative(process.cwd(), __filename);
    const files = ["emulators", "tazu", "kobu", "dosfacts", "pcsim", "machine"].map((name) => `--${name} ${options[name]}`);
    return `node ${script} ${files.join(" ")} --seed ${options.seed} --commands ${options.commands} --only ${session}`;
}

async function runRandomSession(options, session, runs) {
    const tails = new RandomTails(options.seed, session);
    const commands = [];
    for (let index = 0; index < options.commands; ++index) {
        // each pair of runs holds one of each program, in either order
        const tazu = index % 2 === 0 ? tails.below(2) === 0 : !commands[index - 1].tazu;
        commands.push({tazu, text: tails.next()});
    }
    const batch = ["@echo off"];
    commands.forEach((command, index) => batch.push(...runLines(`S${index}`, command.tazu ? "TAZU.EXE" : "KOBU.COM", command.text)));
    const emulator = await runIsolatedSession({
        emulatorsDir: options.emulators,
        files: [
            {name: "TAZU.EXE", bytes: fs.readFileSync(options.tazu)},
            {name: "KOBU.COM", bytes: fs.readFileSync(options.kobu)},
            {name: "ERRLVL.BAT", bytes: errorlevelBatch()},
        ],
        batch,
        collect: commands.map((command, index) => `S${index}.OUT`),
        timeoutMs: 120000,
    }, (message) => console.log(`session ${session}: ${message}`.replace(/^/gm, "# ")));

    const state = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "dosv-random-")), "pc.json");
    fs.copyFileSync(options.machine, state);
    let differing = 0;
    commands.forEach((command, index) => {
        const program = command.tazu ? "TAZU.EXE" : "KOBU.COM";
        runs[program] = (runs[program] || 0) + 1;
        const bytes = emulator.files[`S${index}.OUT`];
        const exit = errorlevelOf(emulator.consoleText, emulator.token, `S${index}`);
        const simulated = runPcsim(options, state, command.tazu, command.text);
        let problem = null;
        if (!bytes || exit === null)
            problem = "the run left no output or no ERRORLEVEL in the emulator";
        else if (simulated.fault)
            problem = `pcsim stopped the run with a fault: ${simulated.fault}`;
        else if (exit !== simulated.exit || !bytes.equals(simulated.bytes))
            problem = sideBySide(`DOSBox-X, ERRORLEVEL ${exit}`, bytes, `pcsim, ERRORLEVEL ${simulated.exit}`, simulated.bytes);
        if (problem === null || differing++ >= MISMATCHES_SHOWN)
            return;
        console.log(`not ok - seed ${options.seed}, session ${session}, run ${index + 1} of ${commands.length}: ` +
                    `${program} ${JSON.stringify(command.text)} (after the runs before it in the session)`);
        console.log(problem.replace(/^/gm, "    "));
        console.log(`    run it again: ${rerunLine(options, session)}`);
    });
    console.log(`${differing === 0 ? "ok" : "not ok"} - seed ${options.seed}, session ${session}: ` +
                `${commands.length} runs, ${differing} differ from pcsim, DOSBox-X done in ${emulator.attempts} attempt(s)`);
    return differing;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const sessions = options.only !== null ? [options.only] : [...Array(options.sessions).keys()];
    const runs = {};
    let differing = 0;
    for (const session of sessions) {
        differing += await runRandomSession(options, session, runs);
    }
    console.log(`seed ${options.seed}: ${runs["TAZU.EXE"] || 0} runs of TAZU.EXE and ${runs["KOBU.COM"] || 0} of KOBU.COM ` +
                `in ${sessions.length} DOSBox-X sessions (${retriesSoFar()} DOSBox-X retries), ${differing} differ from pcsim on ${options.machine}`);
    process.exitCode = differing === 0 ? 0 : 1;
}

main().catch((error) => {
    console.log(`not ok - ${error.message}`);
    process.exitCode = 1;
});
