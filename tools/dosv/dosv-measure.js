#!/usr/bin/env node
"use strict";
// Measures, with DOSFACTS.COM, what DOSBox-X in DOS/V mode does with every
// BIOS mode (AL 00h-FFh) and every VBE mode number (000h-FFFh), the VBE
// modes once from mode 03h and once from mode 07h, and writes it into the
// machine file's lists: bios_modes, bios_mode_rows, vesa_modes,
// vesa_mode_bytes, vesa_mode_rows and vesa_mono_resets (the refused VBE
// modes that switch a BIOS in mode 07h to mode 03h). Each sweep of 256
// modes is a DOSBox-X session of its own, run once more should the
// emulator still crash.
//
//   node dosv-measure.js --emulators DIR --dosfacts DOSFACTS.COM --machine FILE [--write]
//
// Without --write it prints the lists and leaves the file alone.
const fs = require("fs");
const path = require("path");
const {runIsolatedSession, retriesSoFar} = require("./lib/isolated-session");
const {probeLines, probeOutput} = require("./lib/batch");
const {parseModeSets} = require("./lib/dosfacts");

function parseArguments(argv) {
    const options = {write: false};
    for (let i = 0; i < argv.length; ++i) {
        const match = argv[i].match(/^--(emulators|dosfacts|machine)$/);
        if (argv[i] === "--write")
            options.write = true;
        else if (match && i + 1 < argv.length)
            options[match[1]] = path.resolve(argv[++i]);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    for (const name of ["emulators", "dosfacts", "machine"]) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    return options;
}

// DOSFACTS.COM ARGUMENTS in a session of its own: its mode sets.
async function sweep(options, args, tag) {
    const session = await runIsolatedSession({
        emulatorsDir: options.emulators,
        files: [{name: "DOSFACTS.COM", bytes: fs.readFileSync(options.dosfacts)}],
        batch: ["@echo off", ...probeLines("SWEEP", args)],
        collect: [],
        timeoutMs: 240000,
    }, (message) => console.error(`DOSFACTS.COM ${args}: ${message}`));
    const output = probeOutput(session.consoleText, session.token, "SWEEP");
    const sets = output === null ? [] : parseModeSets(output, tag);
    if (sets.length !== 256)
        throw new Error(`DOSFACTS.COM ${args} reported ${sets.length} of its 256 modes`);
    console.error(`DOSFACTS.COM ${args}: 256 modes in ${session.attempts} attempt(s)`);
    return sets;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const bios = await sweep(options, "M", "set_mode");
    const vesa = [];
    const fromMono = [];
    for (const digit of "0123456789ABCDEF") {
        vesa.push(...await sweep(options, `V${digit}`, "vesa"));
        fromMono.push(...await sweep(options, `W${digit}`, "vesa"));
    }
    // from mode 07h the same modes must be accepted, with the same answers
    const answers = (sets) => JSON.stringify(sets.filter((set) => set.result === 0x004F)
        .map((set) => [set.mode, set.after.mode, set.after.rowsMinusOne]));
    if (answers(vesa) !== answers(fromMono))
        throw new Error("the VBE modes accepted from mode 07h are not those accepted from mode 03h");

    // a BIOS mode takes when AH=0Fh reports it back; its rows are those of
    // the mode without the no-clear bit, which the machine file lists once
    const biosAccepted = bios.filter((set) => set.after.mode === set.mode);
    const rows = new Map();
    for (const set of biosAccepted) {
        const mode = set.mode & 0x7F;
        if (rows.has(mode) && rows.get(mode) !== set.after.rowsMinusOne)
            throw new Error(`mode ${mode.toString(16)}h leaves rows ${rows.get(mode)} and ${set.after.rowsMinusOne}`);
        rows.set(mode, set.after.rowsMinusOne);
    }
    const vesaAccepted = vesa.filter((set) => set.result === 0x004F);
    const refusals = [...new Set(vesa.filter((set) => set.result !== 0x004F).map((set) => set.result))];
    if (refusals.length !== 1 || refusals[0] !== 0x014F)
        throw new Error(`refused VBE modes answer ${refusals.map((status) => status.toString(16)).join(", ")}, not only 014Fh`);
    const lists = {
        bios_modes: biosAccepted.map((set) => set.mode),
        vesa_modes: vesaAccepted.map((set) => set.mode),
        vesa_mode_bytes: vesaAccepted.map((set) => [set.mode, set.after.mode]),
        bios_mode_rows: [...rows.entries()].sort((a, b) => a[0] - b[0]),
        vesa_mode_rows: vesaAccepted.map((set) => [set.mode, set.after.rowsMinusOne]),
        vesa_mono_resets: fromMono.filter((set) => set.result !== 0x004F && set.after.mode === 3).map((set) => set.mode),
    };
    const rowsOf3 = rows.get(3);
    const odd = fromMono.filter((set) => set.result !== 0x004F &&
        !(set.after.mode === 7 || (set.after.mode === 3 && set.after.rowsMinusOne === rowsOf3)));
    if (odd.length > 0)
        throw new Error(`refused from mode 07h, and left neither 07h nor 03h: ${odd.map((set) => set.mode.toString(16)).join(" ")}`);
    // a refused VBE mode must leave the screen as mode 03h left it
    const moved = vesa.filter((set) => set.result !== 0x004F && (set.after.mode !== 3 || set.after.rowsMinusOne !== 24));
    if (moved.length > 0)
        throw new Error(`refused from mode 03h, yet the video state changed: ${moved.map((set) => set.mode.toString(16)).join(" ")}`);
    console.error(`${retriesSoFar()} DOSBox-X retries`);
    const hex = (mode) => mode.toString(16).toUpperCase() + "h";
    console.log(`BIOS modes that take (${lists.bios_modes.length} of 256): ${lists.bios_modes.map(hex).join(" ")}`);
    console.log(`VBE modes accepted (${lists.vesa_modes.length} of 4096): ` +
                lists.vesa_mode_bytes.map(([mode, byte]) => `${hex(mode)}->${hex(byte)}`).join(" "));
    console.log(`VBE modes refused that switch mode 07h to 03h (${lists.vesa_mono_resets.length}): ` +
                lists.vesa_mono_resets.map(hex).join(" "));
    if (options.write) {
        const machine = JSON.parse(fs.readFileSync(options.machine, "utf8"));
        Object.assign(machine, lists);
        fs.writeFileSync(options.machine, JSON.stringify(machine, null, 2) + "\n");
        console.log(`written into ${options.machine}`);
    }
}

main().catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
});
