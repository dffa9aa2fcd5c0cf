"use strict";
// A DOSBox-X session in a child process of its own. DOSBox-X should not
// crash any more (asyncify-guard.js mends the cause); if it still does,
// the crash is printed with its RuntimeError and wasm stack, counted, and
// the session runs once more from the start in a fresh process. A second
// crash fails the session. A session that ends is returned whatever its
// answers; judging them is the caller's business, and a wrong answer is
// never retried.
const {fork} = require("child_process");
const crypto = require("crypto");
const path = require("path");

const MAX_ATTEMPTS = 2; // the first run and one retry

// Sessions run again in this process so far: every tool prints it in its summary.
let retries = 0;

function retriesSoFar() {
    return retries;
}

// The child's standard error without the lines Node prints of the minified
// glue (one line of some 230 KB), which say nothing and hide the message.
function readableStderr(text) {
    return text.split("\n").filter((line) => line.length <= 500).join("\n").slice(-4000);
}

// One attempt: {result}, {crash: description} or {error: text}.
function runSessionProcess(plan) {
    const token = "T" + crypto.randomBytes(4).toString("hex").toUpperCase();
    return new Promise((resolve) => {
        const child = fork(path.join(__dirname, "session-child.js"), [], {stdio: ["ignore", "ignore", "pipe", "ipc"]});
        let stderr = "";
        let answer = null;
        child.stderr.on("data", (chunk) => { stderr += chunk; });
        child.on("message", (message) => { answer = message; });
        const timer = setTimeout(() => child.kill("SIGKILL"), (plan.timeoutMs || 60000) + 30000);
        // "close", not "exit": by then the child's stderr has been read to its end
        child.on("close", (code, signal) => {
            clearTimeout(timer);
            if (answer)
                resolve({...answer, token});
            else
                resolve({error: `session process ended (${signal || "exit " + code}) without an answer\n${readableStderr(stderr)}`});
        });
        child.send({
            ...plan,
            token,
            files: plan.files.map((file) => ({name: file.name, bytes: Buffer.from(file.bytes).toString("base64")})),
        });
    });
}

function decodeResult(result) {
    const files = {};
    for (const [name, bytes] of Object.entries(result.files))
        files[name] = bytes === null ? null : Buffer.from(bytes, "base64");
    const shots = result.shots.map((shot) => ({...shot, rgb: Buffer.from(shot.rgb, "base64")}));
    return {files, shots, consoleText: result.consoleText, token: result.token, sleeps: result.sleeps};
}

// Returns {files: {name: Buffer|null}, shots: [{width, height, rgb}],
// consoleText, token, sleeps, attempts, crashes: [description]}; throws
// when the session could not be completed. log(text) is told of a retry.
async function runIsolatedSession(plan, log = () => {}) {
    const crashes = [];
    for (let attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
        const answer = await runSessionProcess(plan);
        if (answer.result)
            return {...decodeResult(answer.result), attempts: attempt, crashes};
        if (!answer.crash)
            throw new Error(`DOSBox-X session failed: ${answer.error}`);
        crashes.push(answer.crash);
        if (attempt < MAX_ATTEMPTS) {
            ++retries;
            log(`DOSBox-X crashed; running the session again (retry ${attempt} of ${MAX_ATTEMPTS - 1}):\n${answer.crash}`);
        }
    }
    throw new Error(`DOSBox-X crashed in all ${MAX_ATTEMPTS} attempts:\n${crashes.join("\n")}`);
}

module.exports = {runIsolatedSession, runSessionProcess, retriesSoFar, MAX_ATTEMPTS};
