"use strict";
// Runs one DOSBox-X session for isolated-session.js and reports through IPC:
// {result} after a session that got to its end, {crash} when the emulator
// threw a RuntimeError (its message and wasm stack, the frames named),
// {error} for anything else. The process exits only once the report has
// been handed over, so that nothing of it is lost with the process.
const fs = require("fs");
const path = require("path");
const {runSession} = require("./dosbox-x-session");
const {readSymbols, describeWasmError} = require("./asyncify-guard");

let emulatorsDir = null;
let reported = false;

function report(message) {
    if (reported)
        return;
    reported = true;
    process.send(message, () => process.exit(0));
}

function isRuntimeError(error) {
    return error instanceof WebAssembly.RuntimeError || (error && error.name === "RuntimeError");
}

function symbols() {
    try {
        return readSymbols(fs.readFileSync(path.join(emulatorsDir, "dist", "wdosbox-x.js.symbols"), "utf8"));
    } catch (error) {
        return new Map();
    }
}

function reportFailure(error) {
    if (isRuntimeError(error))
        report({crash: describeWasmError(error, symbols())});
    else
        report({error: String((error && error.stack) || error)});
}

// a crash shows the whole wasm stack, not the ten frames V8 keeps by default
Error.stackTraceLimit = 100;
process.on("uncaughtException", reportFailure);
process.on("unhandledRejection", reportFailure);

process.once("message", (plan) => {
    emulatorsDir = plan.emulatorsDir;
    plan.files = plan.files.map((file) => ({name: file.name, bytes: Buffer.from(file.bytes, "base64")}));
    runSession(plan).then((result) => {
        const files = {};
        for (const [name, bytes] of Object.entries(result.files))
            files[name] = bytes === null ? null : bytes.toString("base64");
        const shots = result.shots.map((shot) => ({...shot, rgb: shot.rgb.toString("base64")}));
        report({result: {files, shots, consoleText: result.consoleText, token: result.token, sleeps: result.sleeps}});
    }, reportFailure);
});
