"use strict";
// Batch files for the DOSBox-X shell, and what comes back from them.
//
// Files on the emulated drive are used only for the programs' console
// bytes: every file a program leaves open at its exit adds to the chance
// that DOSBox-X crashes when DOS closes it. Whatever is ASCII (an
// ERRORLEVEL, DOSFACTS.COM's answers) comes back through the emulator's
// console channel instead, written to NUL between two marks.
const {TOKEN} = require("./dosbox-x-session");

// ERRLVL.BAT MARK prints MARK=level. IF ERRORLEVEL n holds for every level
// from n up, so the chain asks from 255 down; the shell knows no %ERRORLEVEL%.
function errorlevelBatch() {
    const lines = ["@echo off"];
    for (let level = 255; level >= 0; --level)
        lines.push(`if errorlevel ${level} goto level${level}`);
    for (let level = 255; level >= 0; --level)
        lines.push(`:level${level}`, `echo %1=${level}> NUL`, "goto end");
    lines.push(":end");
    return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

// The lines that run PROGRAM ARGUMENTS once, its console bytes into
// NAME.OUT and its ERRORLEVEL onto the console channel.
function runLines(name, program, args) {
    const command = args === "" ? program : `${program} ${args}`;
    return [`${command} > ${name}.OUT`, `call ERRLVL.BAT ${TOKEN}EL-${name}`];
}

function errorlevelOf(consoleText, token, name) {
    const match = consoleText.match(new RegExp(`${token}EL-${name}=(\\d+)`));
    return match ? parseInt(match[1], 10) : null;
}

// The lines that run DOSFACTS.COM ARGUMENTS, its answers onto the console channel.
function probeLines(name, args) {
    return [`echo ${TOKEN}BEGIN-${name}> NUL`, `DOSFACTS.COM ${args}> NUL`, `echo ${TOKEN}END-${name}> NUL`];
}

function probeOutput(consoleText, token, name) {
    const begin = consoleText.indexOf(`${token}BEGIN-${name}\r\n`);
    const end = consoleText.indexOf(`${token}END-${name}`);
    if (begin < 0 || end < begin)
        return null;
    return consoleText.slice(begin + `${token}BEGIN-${name}\r\n`.length, end);
}

module.exports = {errorlevelBatch, runLines, errorlevelOf, probeLines, probeOutput};
