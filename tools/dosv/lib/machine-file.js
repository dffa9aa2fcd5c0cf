"use strict";
// A machine file from the probe's dump, written by machine-writer (the
// C++ tool built beside pcsim, tools/machine_writer), so that the machine
// files of both DOSes come from the machine-file code pcsim reads them
// with. This module only says where a measurement came from: the
// emulator, its version and the configuration the suites run it with.
const {execFileSync, spawnSync} = require("child_process");
const fs = require("fs");
const path = require("path");
const {dosboxConf} = require("./dosbox-x-session");
const {qemuSource} = require("./qemu-session");

// The DOSBox configuration of both DOS suites, as one line of settings.
const DOSBOX_CONF = path.join(__dirname, "..", "..", "..", "tests", "dos", "dosbox.conf");

// "[cpu]\ncore=dynamic\n..." as "[cpu] core=dynamic ...", comments and
// blank lines left out.
function settingsLine(text) {
    return text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== "" && !line.startsWith("#"))
        .join(" ");
}

// Debian's package version, the one a fresh machine installs.
function debianVersion(packageName) {
    try {
        return execFileSync("dpkg-query", ["-W", "-f=${Version}", packageName], {encoding: "utf8"}).trim();
    } catch (error) {
        throw new Error(`the version of ${packageName} cannot be found with dpkg-query: ${error.message}`);
    }
}

// {emulator, version, configuration} of the DOS `dosName` ("dosbox",
// "dosbox-x" or "msdos4"); `options.emulators` is the npm package
// `emulators` that runs DOSBox-X, `options.msdos4Files` the folder of
// MS-DOS 4.00's system files.
function emulatorSource(dosName, options) {
    if (dosName === "dosbox") {
        return {
            emulator: "DOSBox (Debian's dosbox package)",
            version: debianVersion("dosbox"),
            configuration: `tests/dos/dosbox.conf: ${settingsLine(fs.readFileSync(DOSBOX_CONF, "utf8"))}`,
        };
    }
    if (dosName === "dosbox-x") {
        const npmPackage = JSON.parse(fs.readFileSync(path.join(options.emulators, "package.json"), "utf8"));
        // The settings without [autoexec], which holds the session's own batch.
        const settings = dosboxConf([]).split("[autoexec]")[0];
        return {
            emulator: "DOSBox-X in DOS/V mode (the wasm build of the npm package emulators)",
            version: `emulators ${npmPackage.version}`,
            configuration: `tools/dosv/lib/dosbox-x-session.js: ${settingsLine(settings)}`,
        };
    }
    if (dosName === "msdos4")
        return qemuSource(options.msdos4Files, debianVersion);
    throw new Error(`no emulator is known as ${dosName}`);
}

// Writes (or with `check`, compares) the machine file `machine` from the
// dump file `dump`; returns machine-writer's exit status: 0 written or
// the same, 1 differs (check), 2 refused, its message on standard error.
function writeMachineFile({writer, dump, machine, probe, source, check = false}) {
    const args = ["--dump", dump, "--machine", machine, "--emulator", source.emulator,
                  "--emulator-version", source.version, "--configuration", source.configuration, "--probe", probe];
    if (check)
        args.push("--check");
    const run = spawnSync(writer, args, {stdio: "inherit"});
    if (run.error)
        throw new Error(`machine-writer could not be started as ${writer}: ${run.error.message}`);
    return run.status;
}

module.exports = {emulatorSource, writeMachineFile};
