"use strict";
// Batch files for the DOSBox-X shell, which knows no %ERRORLEVEL%.

// ERRLVL.BAT NAME writes the ERRORLEVEL to NAME: IF ERRORLEVEL n holds for
// every level from n up, so the chain asks from 255 down.
function errorlevelBatch() {
    const lines = ["@echo off"];
    for (let level = 255; level >= 0; --level)
        lines.push(`if errorlevel ${level} goto level${level}`);
    for (let level = 255; level >= 0; --level)
        lines.push(`:level${level}`, `echo ${level}> %1`, "goto end");
    lines.push(":end");
    return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

// The lines that run PROGRAM ARGUMENTS once, its console bytes into
// NAME.OUT and its ERRORLEVEL into NAME.EL.
function runLines(name, program, args) {
    const command = args === "" ? program : `${program} ${args}`;
    return [`${command} > ${name}.OUT`, `call ERRLVL.BAT ${name}.EL`];
}

module.exports = {errorlevelBatch, runLines};
