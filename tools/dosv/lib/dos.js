"use strict";
// The real DOSes the project models, behind one face: the batch lines
// that run a program or PROBE.COM, a session that runs them, and what came
// back. DOSBox-X (DOS/V) runs in the wasm build of the npm package
// `emulators` and hands ASCII back through its console channel, since
// files a program leaves open make it crash; Debian's DOSBox runs as a
// child process and hands everything back as files, and so does MS-DOS
// 4.00 on QEMU (its system files built by the user, lib/qemu-session.js).
const fs = require("fs");
const path = require("path");
const {runIsolatedSession} = require("./isolated-session");
const {runDosboxSession} = require("./dosbox-session");
const {TOKEN} = require("./dosbox-x-session");
const {runQemuSession, systemFilesFolder} = require("./qemu-session");

// ERRLVL.BAT MARK FILE writes MARK=n to FILE: one batch for every DOS,
// which the build writes from its rule (tests/dos/errlvl.cmake); the
// tests name it in TAZU_ERRLVL_BAT, and by hand it is the default build's.
const ERRLVL = process.env.TAZU_ERRLVL_BAT ||
    path.join(__dirname, "..", "..", "..", "build", "tests", "dos", "ERRLVL.BAT");

// A DOS whose session hands everything back as files: the output of each
// step, its ERRORLEVEL (ERRLVL.BAT's MARK=n) and PROBE.COM's lines.
function filesBack(title, runSession) {
    return {
        title,
        runLines: (name, command) => [`${command} > ${name}.OUT`, `call ERRLVL.BAT ${name} ${name}.EL`],
        probeLines: (name, args) => [`PROBE.COM ${args} > ${name}.TXT`],
        collect: (name) => [`${name}.OUT`, `${name}.EL`],
        collectProbe: (name) => [`${name}.TXT`],
        async run(options, plan) {
            return {...await runSession(options, plan), attempts: 1};
        },
        errorlevel(session, name) {
            const file = session.files[`${name}.EL`];
            const match = file && file.toString("latin1").match(/=(\d+)/);
            return match ? parseInt(match[1], 10) : null;
        },
        probeOutput(session, name) {
            const file = session.files[`${name}.TXT`];
            return file ? file.toString("latin1") : null;
        },
    };
}

const DOSES = {
    "dosbox-x": {
        title: "DOSBox-X",
        runLines: (name, command) => [`${command} > ${name}.OUT`, `call ERRLVL.BAT ${TOKEN}EL-${name} NUL`],
        probeLines: (name, args) => [`echo ${TOKEN}BEGIN-${name}> NUL`, `PROBE.COM ${args}> NUL`, `echo ${TOKEN}END-${name}> NUL`],
        collect: (name) => [`${name}.OUT`],
        collectProbe: () => [],
        async run(options, plan, log) {
            return runIsolatedSession({...plan, emulatorsDir: options.emulators}, log);
        },
        errorlevel(session, name) {
            const match = session.consoleText.match(new RegExp(`${session.token}EL-${name}=(\\d+)`));
            return match ? parseInt(match[1], 10) : null;
        },
        probeOutput(session, name) {
            const begin = session.consoleText.indexOf(`${session.token}BEGIN-${name}\r\n`);
            const end = session.consoleText.indexOf(`${session.token}END-${name}`);
            if (begin < 0 || end < begin)
                return null;
            return session.consoleText.slice(begin + `${session.token}BEGIN-${name}\r\n`.length, end);
        },
    },
    dosbox: filesBack("DOSBox", (options, plan) => runDosboxSession(plan)),
    msdos4: filesBack("MS-DOS 4.00", (options, plan) => runQemuSession({...plan, msdos4Files: options.msdos4Files})),
};

function dosNamed(name) {
    const dos = DOSES[name];
    if (!dos)
        throw new Error(`--dos takes ${Object.keys(DOSES).join(", ")}, not ${name}`);
    return dos;
}

// A session of `steps` on `dos`: each {name, command} runs a program with
// its ERRORLEVEL kept, each {name, probe} runs PROBE.COM with those
// arguments, each {command, quiet: true} runs a command with its output
// to NUL. `files` are put on drive C beside ERRLVL.BAT.
async function runSteps(dos, options, files, steps, log = () => {}, extra = {}) {
    const batch = ["@echo off"];
    const collect = [];
    for (const step of steps) {
        if (step.quiet) {
            batch.push(`${step.command} > NUL`);
        } else if (step.probe !== undefined) {
            batch.push(...dos.probeLines(step.name, step.probe));
            collect.push(...dos.collectProbe(step.name));
        } else {
            batch.push(...dos.runLines(step.name, step.command));
            collect.push(...dos.collect(step.name));
        }
    }
    const all = [...files, {name: "ERRLVL.BAT", bytes: fs.readFileSync(ERRLVL)}];
    return dos.run(options, {files: all, batch, collect, timeoutMs: extra.timeoutMs || 240000, ...extra}, log);
}

// The options a tool that runs batch files on a DOS needs for its --dos:
// DOSBox's runner (dosbox_run or dosv-run.js), DOSBox-X's emulators
// package, MS-DOS 4.00's system files. Throws on what is missing.
function checkDosChoice(options) {
    if (!["dosbox", "dosbox-x", "msdos4"].includes(options.dos))
        throw new Error("--dos is dosbox, dosbox-x or msdos4");
    if (options.dos !== "msdos4" && !options.runner)
        throw new Error("--runner is missing");
    if (options.dos === "dosbox-x" && !options.emulators)
        throw new Error("--emulators is missing");
    if (options.dos === "msdos4")
        options.msdos4Files = systemFilesFolder(options.msdos4Files);
}

module.exports = {DOSES, dosNamed, runSteps, checkDosChoice, ERRLVL};
