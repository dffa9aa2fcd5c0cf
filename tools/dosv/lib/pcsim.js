"use strict";
// pcsim's side of a session: every step in one `pcsim --session` on a
// state file that carries the simulated PC from one step to the next, as
// DOS carries the real one.
const {execFileSync} = require("child_process");

// commands: [{executable, args, output}], executable a path or, with a
// `drive`, a DOS name found there; args as typed behind the program's
// name, and output, where given, the file the line redirects the console
// into (written into `drive`, which stands for drive C:), as the batch
// file's line does. Returns each command's answer in order, and the error
// that ended the session early (a fault, a command pcsim could not run), or null.
function runPcsimSession(pcsim, statePath, commands, drive = null) {
    const lines = commands.map(({executable, args, output}) => {
        if (/[ \t]/.test(executable))
            throw new Error(`${executable}: a session line cannot name a program whose path holds a blank`);
        return executable + (args !== "" ? " " + args : "") + (output ? ` > ${output}` : "") + "\n";
    });
    const argv = ["--json", "--state", statePath, ...(drive ? ["--drive", drive] : []), "--session", "-"];
    let output;
    let error = null;
    try {
        output = execFileSync(pcsim, argv, {input: lines.join(""), encoding: "utf8", maxBuffer: 1 << 30});
    } catch (failure) {
        if (failure.stdout === undefined)
            throw new Error(`pcsim ${argv.join(" ")} failed: ${failure.message}`);
        output = failure.stdout;
        error = (failure.stderr || failure.message).trim();
    }
    const answers = output.split("\n").filter((line) => line !== "").map((line) => {
        const answer = JSON.parse(line);
        return {
            bytes: Buffer.from(answer.stdout_hex, "hex"),
            exit: answer.exit,
            fault: answer.fault,
            machine: answer.machine,
        };
    });
    return {answers, error};
}

module.exports = {runPcsimSession};
