"use strict";
// Runs one DOSBox-X session for isolated-session.js and reports through IPC:
// {result} after a session that got to its end, {crash} when the emulator
// threw a RuntimeError, {error} for anything else.
const {runSession} = require("./dosbox-x-session");

function report(message) {
    process.send(message, () => process.exit(0));
}

process.on("uncaughtException", (error) => {
    if (error instanceof WebAssembly.RuntimeError || error.name === "RuntimeError")
        report({crash: String(error.message)});
    else
        report({error: String(error.stack || error)});
});

process.once("message", (plan) => {
    plan.files = plan.files.map((file) => ({name: file.name, bytes: Buffer.from(file.bytes, "base64")}));
    runSession(plan).then((result) => {
        const files = {};
        for (const [name, bytes] of Object.entries(result.files))
            files[name] = bytes === null ? null : bytes.toString("base64");
        const shots = result.shots.map((shot) => ({...shot, rgb: shot.rgb.toString("base64")}));
        report({result: {files, shots, consoleText: result.consoleText, token: result.token}});
    }, (error) => {
        if (error instanceof WebAssembly.RuntimeError)
            report({crash: String(error.message)});
        else
            report({error: String(error.stack || error)});
    });
});
