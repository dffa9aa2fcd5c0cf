"use strict";
// One session of DOSBox-X in DOS/V mode, the wasm build of the npm package
// `emulators`, in this process: the files are put on drive C, RUN.BAT runs
// from AUTOEXEC, and the files the batch wrote and the screens it asked
// for come back.
//
// What the harness relies on (found out by trying; README of tools/dosv):
// - dosboxXNode() takes the config as a string and files as {path,
//   contents}; each contents must own its ArrayBuffer, since the whole
//   buffer is sent (a small Node Buffer is a view into an 8 KB pool).
// - Every byte written through DOS, to a file, to CON or to NUL, is also
//   handed to onStdout, bytes from 80h up dropped: the batch signals
//   progress with `echo MARK > NUL`, and ASCII answers come back that way.
//   Polling fsTree() while a program runs makes DOSBox-X crash far more
//   often, so the drive is read only at the end.
// - The emulator crashed, a WebAssembly RuntimeError thrown from its loop
//   ("null function or function signature mismatch" after a program's
//   exit, "unreachable" under INT 29h), whenever it slept with a function
//   on the wasm stack that its Asyncify build cannot unwind: every session
//   is guarded against that (asyncify-guard.js). A crash that still
//   happens kills the instance: the session has to run again, in a fresh
//   process (isolated-session.js).

const path = require("path");
const {guardDosboxX} = require("./asyncify-guard");

// Keys as the emulator numbers them (GLFW key codes).
const KEY_ENTER = 257;

// cputype: DOSBox-X's [cpu] cputype (8086, 286, 386, ...), or its default.
function dosboxConf(autoexec, cputype) {
    return [
        "[sdl]", "autolock=false",
        "[dosbox]", "machine=svga_s3", "memsize=16",
        "startbanner=false",     // the banner is a long run of console output
        "fastbioslogo=true",
        "[cpu]", "core=normal", "cycles=max", ...(cputype ? [`cputype=${cputype}`] : []),
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false",
        "[midi]", "mpu401=none",
        "[serial]", "serial1=disabled", "serial2=disabled",
        "[ipx]", "ipx=false",
        "[dosv]", "dosv=jp",
        "[autoexec]", ...autoexec, ""].join("\n");
}

function crlf(lines) {
    return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

// Stands in batch lines for the session's own mark, which no program prints.
const TOKEN = "{TOKEN}";

// The batch lines that take picture n of the screen.
function shotLines(n) {
    return [`@echo ${TOKEN}SHOT${n} > NUL`, "@pause > NUL"];
}

// plan: {emulatorsDir, files: [{name, bytes}], batch: [line], collect: [name],
//        shots: number of `SHOT n` marks in the batch, timeoutMs, cputype,
//        unguarded: true to run without asyncify-guard.js, only to measure
//        what it mends}
// The lines of shotLines(n) take a picture of the screen, then press Enter.
async function runSession(plan) {
    const emulatorsDir = plan.emulatorsDir;
    require(path.join(emulatorsDir, "dist", "emulators.js"));
    const emulators = global.emulators;
    emulators.pathPrefix = path.join(emulatorsDir, "dist") + "/";
    const sleeps = plan.unguarded ? null : await guardDosboxX(emulators);

    const token = plan.token;
    const done = `${token}DONE`;
    const batch = [...plan.batch.map((line) => line.replaceAll(TOKEN, token)), `@echo ${done} > NUL`];
    const files = [...plan.files, {name: "RUN.BAT", bytes: crlf(batch)}];
    const init = [dosboxConf(["@echo off", "mount c . > NUL", "c:", "RUN.BAT"], plan.cputype)];
    for (const file of files)
        init.push({path: file.name, contents: new Uint8Array(file.bytes)});

    const ci = await emulators.dosboxXNode(init, {});
    if (sleeps && sleeps.instances === 0)
        throw new Error("the sleep guard did not reach DOSBox-X's sync_sleep");
    let text = "";
    const shots = [];
    let frame = null;
    let frameCount = 0;
    ci.events().onFrame((rgb, rgba) => { frame = rgb || rgba; ++frameCount; });
    ci.events().onStdout((message) => {
        text += message;
        if (plan.onConsole)
            plan.onConsole(message);
    });

    const started = Date.now();
    const timeoutMs = plan.timeoutMs || 60000;
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const waitFor = async (mark) => {
        while (!text.includes(mark)) {
            if (Date.now() - started > timeoutMs)
                throw new Error(`DOSBox-X did not get to "${mark}" in ${timeoutMs} ms`);
            await sleep(20);
        }
    };

    for (let shot = 1; shot <= (plan.shots || 0); ++shot) {
        await waitFor(`${token}SHOT${shot}`);
        shots.push(await stillScreen(ci, () => [frame, frameCount], sleep));
        ci.simulateKeyPress(KEY_ENTER);
    }
    await waitFor(done);

    const collected = {};
    for (const name of plan.collect || []) {
        try {
            collected[name] = Buffer.from(await ci.fsReadFile(name));
        } catch (error) {
            collected[name] = null;
        }
    }
    await ci.exit();
    return {files: collected, shots, consoleText: text, token, sleeps: sleeps && {...sleeps}};
}

// The screen once it has stopped changing. The emulator hands over a frame
// only when lines of it changed, so a screen is still when no frame came
// for a while.
async function stillScreen(ci, current, sleep) {
    const quietMs = 400;
    let [, lastCount] = current();
    let quietSince = Date.now();
    for (let waited = 0; waited < 10000; waited += 50) {
        await sleep(50);
        const [frame, count] = current();
        if (count !== lastCount) {
            lastCount = count;
            quietSince = Date.now();
        } else if (frame && Date.now() - quietSince >= quietMs) {
            return {width: ci.width(), height: ci.height(), rgb: Buffer.from(frame)};
        }
    }
    throw new Error("the screen did not settle");
}

module.exports = {runSession, shotLines, dosboxConf, TOKEN};
