"use strict";
// tools/probe/states.txt: the states the programs can leave a DOS in, each
// with the command that reaches it from the one before.
const fs = require("fs");
const path = require("path");

const STATES = path.join(__dirname, "..", "..", "probe", "states.txt");

function readStates(file = STATES) {
    return fs.readFileSync(file, "latin1").split("\n").map((line) => line.trim())
        .filter((line) => line !== "" && !line.startsWith("#"))
        .map((line) => {
            const blank = line.indexOf(" ");
            return blank < 0 ? {name: line, command: null} : {name: line.slice(0, blank), command: line.slice(blank + 1)};
        });
}

module.exports = {readStates, STATES};
