"use strict";
// pcsim, run once per step on a state file that carries the simulated PC
// from one step to the next, as DOS carries the real one.
const {execFileSync} = require("child_process");

function runPcsim(pcsim, statePath, executable, args) {
    const argv = ["--json", "--state", statePath, executable];
    if (args !== "")
        argv.push(...args.split(" "));
    let output;
    try {
        output = execFileSync(pcsim, argv, {encoding: "utf8"});
    } catch (error) {
        // pcsim's exit status is the program's exit code; the JSON is there all the same
        if (error.status === 2 || error.stdout === undefined || error.stdout === "")
            throw new Error(`pcsim ${argv.join(" ")} failed: ${error.stderr || error.message}`);
        output = error.stdout;
    }
    const answer = JSON.parse(output);
    return {
        bytes: Buffer.from(answer.stdout_hex, "hex"),
        exit: answer.exit,
        fault: answer.fault,
        machine: answer.machine,
    };
}

module.exports = {runPcsim};
