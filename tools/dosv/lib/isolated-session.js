"use strict";
// A DOSBox-X session in a child process of its own, run again when the
// emulator crashes. A crash is DOSBox-X's fault, not the programs': the
// session is repeated from the start, up to MAX_ATTEMPTS times in all. A
// session that ends is returned whatever its answers; judging them is the
// caller's business, and a wrong answer is never retried.
const {fork} = require("child_process");
const crypto = require("crypto");
const path = require("path");

const MAX_ATTEMPTS = 6; // the first run and five retries

function runChild(plan) {
    return new Promise((resolve) => {
        const child = fork(path.join(__dirname, "session-child.js"), [], {stdio: ["ignore", "ignore", "pipe", "ipc"]});
        let stderr = "";
        let answer = null;
        child.stderr.on("data", (chunk) => { stderr += chunk; });
        child.on("message", (message) => { answer = message; });
        const timer = setTimeout(() => child.kill("SIGKILL"), (plan.timeoutMs || 60000) + 30000);
        child.on("exit", (code, signal) => {
            clearTimeout(timer);
            if (answer)
                resolve(answer);
            else
                resolve({error: `session process ended (${signal || "exit " + code}) without an answer\n${stderr.slice(-2000)}`});
        });
        child.send({
            ...plan,
            files: plan.files.map((file) => ({name: file.name, bytes: Buffer.from(file.bytes).toString("base64")})),
        });
    });
}

// Returns {files: {name: Buffer|null}, shots: [{width, height, rgb}],
// consoleText, token, attempts, crashes: [message]}; throws when the session could
// not be completed.
async function runIsolatedSession(plan, log = () => {}) {
    const crashes = [];
    for (let attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
        const token = "T" + crypto.randomBytes(4).toString("hex").toUpperCase();
        const answer = await runChild({...plan, token});
        if (answer.result) {
            const files = {};
            for (const [name, bytes] of Object.entries(answer.result.files))
                files[name] = bytes === null ? null : Buffer.from(bytes, "base64");
            const shots = answer.result.shots.map((shot) => ({...shot, rgb: Buffer.from(shot.rgb, "base64")}));
            return {files, shots, consoleText: answer.result.consoleText, token, attempts: attempt, crashes};
        }
        if (answer.crash) {
            crashes.push(answer.crash);
            log(`DOSBox-X crashed (${answer.crash}), attempt ${attempt} of ${MAX_ATTEMPTS}`);
            continue;
        }
        throw new Error(`DOSBox-X session failed: ${answer.error}`);
    }
    throw new Error(`DOSBox-X crashed in all ${MAX_ATTEMPTS} attempts: ${crashes.join("; ")}`);
}

module.exports = {runIsolatedSession, MAX_ATTEMPTS};
