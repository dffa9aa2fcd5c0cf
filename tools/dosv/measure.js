#!/usr/bin/env node
"use strict";
// Measures a real DOS with PROBE.COM in every state of tools/probe/states.txt
// and writes the dump the machine files are written from: for each state
// and each probe command, a line "run STATE COMMAND", then what the probe
// printed, LF line ends. The states are reached by running the real
// TAZU.EXE, so each one is what a user's batch file would leave.
//
//   node measure.js --dos dosbox|dosbox-x|msdos4 --tazu TAZU.EXE --probe PROBE.COM
//       [--emulators DIR] [--msdos4-files DIR] [--commands F,B,V0,...] [--out FILE]
//       [--machine FILE --writer MACHINE-WRITER [--check]]
//
// Without --commands it measures everything: F, B and V0-VF in every
// state, and in the first P and T (the probe typed with two blanks behind
// its argument, to see whether the shell passes them on). With --machine,
// machine-writer (tools/machine_writer) writes FILE from the dump, saying
// where it came from (lib/machine-file.js); with --check it only compares,
// and the exit status is 1 when FILE is not what was measured. DOSBox-X crashes more often in long sessions,
// so there each probe command gets a session of its own (reaching its
// state again from the start); DOSBox and MS-DOS 4.00 run one session for
// all. MS-DOS 4.00's system files are the user's own build
// (lib/qemu-session.js): without them the exit status is 77 and the
// message says how to provide them.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {dosNamed, runSteps} = require("./lib/dos");
const {emulatorSource, writeMachineFile} = require("./lib/machine-file");
const {readStates} = require("./lib/states");
const {MISSING_FILES_STATUS, MissingSystemFiles, systemFilesFolder} = require("./lib/qemu-session");

const SWEEPS = ["F", "B", ..."0123456789ABCDEF".split("").map((digit) => `V${digit}`)];

function parseArguments(argv) {
    const options = {dos: null, commands: null, out: null, check: false};
    for (let i = 0; i < argv.length; ++i) {
        const file = argv[i].match(/^--(tazu|probe|emulators|out|machine|writer)$/);
        if (argv[i] === "--check")
            options.check = true;
        else if (file && i + 1 < argv.length)
            options[file[1]] = path.resolve(argv[++i]);
        else if (argv[i] === "--msdos4-files" && i + 1 < argv.length)
            options.msdos4Files = path.resolve(argv[++i]);
        else if (argv[i] === "--dos" && i + 1 < argv.length)
            options.dos = argv[++i];
        else if (argv[i] === "--commands" && i + 1 < argv.length)
            options.commands = argv[++i].split(",");
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["dos", "tazu", "probe"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    if (options.dos === "dosbox-x" && !options.emulators)
        throw new Error("--emulators is missing");
    if (options.dos === "msdos4")
        options.msdos4Files = systemFilesFolder(options.msdos4Files);
    if (Boolean(options.machine) !== Boolean(options.writer))
        throw new Error("--machine and --writer go together");
    if (options.check && !options.machine)
        throw new Error("--check needs --machine");
    return options;
}

// Every (state, command) to measure, in the order of the dump.
function measurements(states, commands) {
    const list = [];
    states.forEach((state, index) => {
        for (const command of commands || SWEEPS)
            list.push({state, index, command});
        if (!commands && index === 0) {
            list.push({state, index, command: "P"});
            list.push({state, index, command: "T", args: "T  "});
        }
    });
    return list;
}

// The steps that reach states[index] from the start, their output to NUL.
function reach(states, index) {
    return states.slice(0, index + 1).filter((state) => state.command).map((state) => ({command: state.command, quiet: true}));
}

// One session for `items` (each {state, index, command, name}): every
// state is reached from the one before it, and measured.
function inOneSession(states, items) {
    const steps = [];
    let reached = 0;
    for (const item of items) {
        for (; reached <= item.index; ++reached) {
            if (states[reached].command)
                steps.push({command: states[reached].command, quiet: true});
        }
        steps.push({name: item.name, probe: item.args || item.command});
    }
    return {steps, items};
}

// One session that reaches states[index] from the start and measures
// `items` there.
function reachedOnce(states, index, items) {
    return {steps: [...reach(states, index), ...items.map((item) => ({name: item.name, probe: item.args || item.command}))],
            items};
}

async function measure(options) {
    const dos = dosNamed(options.dos);
    const states = readStates();
    const files = [{name: "TAZU.EXE", bytes: fs.readFileSync(options.tazu)},
                   {name: "PROBE.COM", bytes: fs.readFileSync(options.probe)}];
    const list = measurements(states, options.commands);
    const groups = [];
    if (options.dos === "dosbox") {
        // one session: each state follows the one before it
        groups.push(inOneSession(states, list.map((item, number) => ({...item, name: `R${number}`}))));
    } else if (options.dos === "msdos4") {
        // a session for each state, reached from the start: a whole
        // measurement takes QEMU minutes, a state's part about one
        states.forEach((state, index) => groups.push(reachedOnce(states, index,
            list.map((item, number) => ({...item, name: `R${number}`})).filter((item) => item.index === index))));
    } else {
        list.forEach((item, number) => groups.push(reachedOnce(states, item.index, [{...item, name: `R${number}`}])));
    }
    let dump = "";
    for (const group of groups) {
        const session = await runSteps(dos, options, files, group.steps,
                                       (message) => console.error(`${group.items[0].state.name} ${group.items[0].command}: ${message}`),
                                       options.dos === "msdos4" ? {timeoutMs: 600000} : {});
        for (const item of group.items) {
            const output = dos.probeOutput(session, item.name);
            if (output === null)
                throw new Error(`PROBE.COM ${item.command} in the state ${item.state.name} left no output`);
            dump += `run ${item.state.name} ${item.command}\n` + output.replace(/\r\n/g, "\n");
        }
        console.error(`${group.items.map((item) => `${item.state.name} ${item.command}`).join(", ")}: measured` +
                      (session.attempts > 1 ? ` in ${session.attempts} attempts` : ""));
    }
    return dump;
}

// The machine file from the dump at `dumpPath`: machine-writer's exit status.
function writeMachine(options, dumpPath) {
    const source = emulatorSource(options.dos, options);
    return writeMachineFile({writer: options.writer, dump: dumpPath, machine: options.machine,
                             probe: options.probe, source, check: options.check});
}

if (require.main === module) {
    let options;
    try {
        options = parseArguments(process.argv.slice(2));
    } catch (error) {
        console.error(error.message);
        process.exit(error instanceof MissingSystemFiles ? MISSING_FILES_STATUS : 2);
    }
    measure(options).then((dump) => {
        let dumpPath = options.out;
        if (options.out) {
            fs.mkdirSync(path.dirname(options.out), {recursive: true});
            fs.writeFileSync(options.out, dump);
        } else if (options.machine) {
            dumpPath = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tazu-measure-")), "dump.txt");
            fs.writeFileSync(dumpPath, dump);
        } else {
            process.stdout.write(dump);
        }
        if (options.machine)
            process.exitCode = writeMachine(options, dumpPath);
        if (options.machine && !options.out)
            fs.rmSync(path.dirname(dumpPath), {recursive: true, force: true});
    }, (error) => {
        console.error(error.message);
        process.exitCode = 1;
    });
}

module.exports = {measure};
