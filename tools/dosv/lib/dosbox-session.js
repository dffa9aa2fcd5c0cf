"use strict";
// One session of Debian's DOSBox 0.74, headless, in a child process: the
// files are put on drive C of a fresh folder, RUN.BAT runs, and the files
// the batch wrote come back. DOSBox has no console channel, so everything
// comes back as files; its configuration is tests/dos/dosbox.conf, the one
// the C++ DOSBox suite uses too.
const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFile} = require("child_process");

const CONFIG = path.join(__dirname, "..", "..", "..", "tests", "dos", "dosbox.conf");
const DONE = "DONE.TXT";

function crlf(lines) {
    return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

// plan: {files: [{name, bytes}], batch: [line], collect: [name], timeoutMs}
// Returns {files: {name: Buffer|null}}; throws when DOSBox is missing or
// did not get to the end of the batch.
function runDosboxSession(plan) {
    const drive = fs.mkdtempSync(path.join(os.tmpdir(), "tazu-dosbox-"));
    for (const file of plan.files)
        fs.writeFileSync(path.join(drive, file.name), file.bytes);
    fs.writeFileSync(path.join(drive, "RUN.BAT"), crlf([...plan.batch, `echo done > ${DONE}`, "exit"]));
    fs.copyFileSync(CONFIG, path.join(drive, "dosbox.conf"));
    const argv = ["-conf", path.join(drive, "dosbox.conf"), "-c", `mount c ${drive}`, "-c", "c:", "-c", "RUN.BAT"];
    // HOME points into the folder, so that DOSBox neither reads nor writes the user's configuration
    const env = {...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy", HOME: drive};
    return new Promise((resolve, reject) => {
        execFile("dosbox", argv, {env, timeout: plan.timeoutMs || 240000, maxBuffer: 64 << 20}, (error, stdout, stderr) => {
            const done = fs.existsSync(path.join(drive, DONE));
            const files = {};
            for (const name of plan.collect || []) {
                const file = path.join(drive, name);
                files[name] = fs.existsSync(file) ? fs.readFileSync(file) : null;
            }
            fs.rmSync(drive, {recursive: true, force: true});
            if (!done) {
                const why = error && error.code === "ENOENT" ? "dosbox is not installed (tools/install-dependencies installs it)"
                    : `dosbox did not get to the end of RUN.BAT${error ? ": " + error.message : ""}\n${stderr.slice(-2000)}`;
                reject(new Error(why));
                return;
            }
            resolve({files});
        });
    });
}

module.exports = {runDosboxSession};
