#!/usr/bin/env node
"use strict";
// Many DOSBox-X sessions of the kinds that crashed most before
// lib/asyncify-guard.js, each in a process of its own and never retried,
// a few at a time: every crash is counted and printed with its wasm stack.
// A session passes when it gets to its end and every command in it left
// its answer. Exits 1 when any session crashed or failed.
//
//   node dosv-stress.js --emulators DIR --tazu TAZU.EXE --kobu KOBU.COM
//       [--kind screen|random] [--words WORDS] [--sessions N] [--parallel N] [--seed N] [--unguarded]
//
// Kinds: `screen`, BIOS modes DOSBox-X lacks set with the programs' output
// on the screen (the BIOS prints more, each character through INT 29h and
// INT 10h); `random`, 20 random command lines with their output in files,
// as dos-random.js runs them (every program's exit closes a file), drawn
// from the grammars' words in WORDS (build/command-words.json).
// --unguarded runs the package as it is, to measure what the guard mends.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {runSessionProcess} = require("./lib/isolated-session");
const {DOSES, ERRLVL} = require("./lib/dos");
const {TOKEN} = require("./lib/dosbox-x-session");

const DOSBOX_X = DOSES["dosbox-x"];
const {RandomTails} = require("./lib/random-tails");

const CRASHES_SHOWN = 5;
const SCREEN_COMMANDS = [["TAZU.EXE", "99"], ["TAZU.EXE", "19"], ["KOBU.COM", "99"]];

function parseArguments(argv) {
    const options = {kind: "screen", sessions: 200, parallel: 3, seed: 1, unguarded: false};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(emulators|tazu|kobu|words)$/);
        const count = argv[i].match(/^--(sessions|parallel|seed)$/);
        if (argv[i] === "--unguarded")
            options.unguarded = true;
        else if (argv[i] === "--kind" && ["screen", "random"].includes(argv[i + 1]))
            options.kind = argv[++i];
        else if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if (count && /^\d+$/.test(argv[i + 1] || ""))
            options[count[1]] = parseInt(argv[++i], 10);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["emulators", "tazu", "kobu"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    if (options.kind === "random" && !options.words)
        throw new Error("--words is missing");
    if (options.sessions < 1 || options.parallel < 1)
        throw new Error("--sessions and --parallel take 1 or more");
    return options;
}

// Session n: its batch, and what is wrong with the answers of a session
// that got to its end (null when nothing is).
function sessionPlan(options, n) {
    if (options.kind === "screen") {
        const batch = ["@echo off"];
        SCREEN_COMMANDS.forEach(([program, args], index) =>
            batch.push(`echo ${TOKEN}BEGIN-S${index}> NUL`, `${program} ${args}`, `echo ${TOKEN}END-S${index}> NUL`));
        const check = (session) => {
            const silent = SCREEN_COMMANDS.filter((command, index) => {
                const text = DOSBOX_X.probeOutput(session, `S${index}`);
                return text === null || text === "";
            });
            return silent.length ? `no output from ${silent.map((command) => command.join(" ")).join(", ")}` : null;
        };
        return {batch, collect: [], check};
    }
    const tails = new RandomTails(options.seed, n, JSON.parse(fs.readFileSync(options.words, "utf8")));
    const batch = ["@echo off"];
    const names = [];
    for (let index = 0; index < 20; ++index) {
        const program = tails.below(2) === 0 ? "TAZU.EXE" : "KOBU.COM";
        batch.push(...DOSBOX_X.runLines(`S${index}`, `${program} ${tails.next(program === "TAZU.EXE" ? "tazu" : "kobu")}`.trimEnd()));
        names.push(`S${index}`);
    }
    const check = (session) => {
        const missing = names.filter((name) => !session.files[`${name}.OUT`] || DOSBOX_X.errorlevel(session, name) === null);
        return missing.length ? `no output or no ERRORLEVEL from ${missing.join(" ")}` : null;
    };
    return {batch, collect: names.map((name) => `${name}.OUT`), check};
}

async function runOne(options, n) {
    const plan = sessionPlan(options, n);
    const answer = await runSessionProcess({
        emulatorsDir: options.emulators,
        files: [
            {name: "TAZU.EXE", bytes: fs.readFileSync(options.tazu)},
            {name: "KOBU.COM", bytes: fs.readFileSync(options.kobu)},
            {name: "ERRLVL.BAT", bytes: fs.readFileSync(ERRLVL)},
        ],
        batch: plan.batch,
        collect: plan.collect,
        timeoutMs: 120000,
        unguarded: options.unguarded,
    });
    if (answer.crash)
        return {crash: answer.crash};
    if (answer.error)
        return {failure: answer.error};
    const files = {};
    for (const [name, bytes] of Object.entries(answer.result.files))
        files[name] = bytes === null ? null : Buffer.from(bytes, "base64");
    const problem = plan.check({...answer.result, files});
    return problem ? {failure: problem} : {sleeps: answer.result.sleeps};
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const started = Date.now();
    const tally = {passed: 0, crashed: 0, failed: 0, wokenAtOnce: 0, slept: 0};
    const crashKinds = new Map();
    let next = 0;
    const worker = async () => {
        while (next < options.sessions) {
            const n = next++;
            const outcome = await runOne(options, n);
            if (outcome.crash) {
                ++tally.crashed;
                const first = outcome.crash.split("\n")[0];
                crashKinds.set(first, (crashKinds.get(first) || 0) + 1);
                if (tally.crashed <= CRASHES_SHOWN)
                    console.log(`not ok - session ${n} crashed:\n${outcome.crash.replace(/^/gm, "    ")}`);
            } else if (outcome.failure) {
                ++tally.failed;
                console.log(`not ok - session ${n}: ${outcome.failure.replace(/\n/g, "\n    ")}`);
            } else {
                ++tally.passed;
                if (outcome.sleeps) {
                    tally.wokenAtOnce += outcome.sleeps.wokenAtOnce;
                    tally.slept += outcome.sleeps.slept;
                }
            }
        }
    };
    await Promise.all(Array.from({length: Math.min(options.parallel, options.sessions)}, worker));
    const seconds = ((Date.now() - started) / 1000).toFixed(0);
    for (const [message, count] of crashKinds)
        console.log(`# ${count} crashed with ${message}`);
    console.log(`${tally.crashed + tally.failed === 0 ? "ok" : "not ok"} - ${options.sessions} DOSBox-X sessions of kind ` +
                `${options.kind}${options.unguarded ? ", unguarded" : ""}, ${options.parallel} at a time, in ${seconds} s ` +
                `on ${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}: ${tally.passed} passed, ` +
                `${tally.crashed} crashed, ${tally.failed} failed otherwise` +
                (options.unguarded ? "" : `; sleeps woken at once ${tally.wokenAtOnce}, taken ${tally.slept}`));
    process.exitCode = tally.crashed + tally.failed === 0 ? 0 : 1;
}

main().catch((error) => {
    console.log(`not ok - ${error.message}`);
    process.exitCode = 1;
});
