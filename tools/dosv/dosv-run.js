#!/usr/bin/env node
"use strict";
// Runs batch lines on DOSBox-X in DOS/V mode with every file of a folder
// on drive C, and writes the files the batch left that are asked for back
// into the folder: a DOS/V PC for a test that judges the files itself
// (tests/release/run-batch-examples runs the release's batch files so).
//
//   node dosv-run.js --emulators DIR --folder DIR [--collect NAME,NAME...] -- LINE...
//
// A session in which DOSBox-X still crashes is printed with the crash and
// runs once more from the start (lib/isolated-session.js), on a fresh machine. A file the batch did not
// write is left out; a file of that name already in the folder is removed,
// so that nothing of an earlier run passes for this one's.
const fs = require("fs");
const path = require("path");
const {runIsolatedSession} = require("./lib/isolated-session");

function parseArguments(argv) {
    const options = {collect: [], batch: null};
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === "--") {
            options.batch = argv.slice(i + 1);
            break;
        }
        if (argv[i] === "--emulators" || argv[i] === "--folder")
            options[argv[i].slice(2)] = path.resolve(argv[++i]);
        else if (argv[i] === "--collect")
            options.collect = argv[++i].split(",").filter((name) => name !== "");
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    if (!options.emulators || !options.folder || !options.batch || options.batch.length === 0)
        throw new Error("usage: dosv-run.js --emulators DIR --folder DIR [--collect NAME,...] -- LINE...");
    return options;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const files = fs.readdirSync(options.folder)
        .filter((name) => fs.statSync(path.join(options.folder, name)).isFile())
        .map((name) => ({name, bytes: fs.readFileSync(path.join(options.folder, name))}));
    for (const name of options.collect)
        fs.rmSync(path.join(options.folder, name), {force: true});
    const result = await runIsolatedSession({
        emulatorsDir: options.emulators,
        files,
        batch: ["@echo off", ...options.batch],
        collect: options.collect,
        timeoutMs: 120000,
    }, (message) => console.error(message));
    for (const [name, bytes] of Object.entries(result.files)) {
        if (bytes !== null)
            fs.writeFileSync(path.join(options.folder, name), bytes);
    }
}

main().catch((error) => {
    console.error(`dosv-run: ${error.message}`);
    process.exit(1);
});
