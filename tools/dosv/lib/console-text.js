"use strict";
// Console bytes for people: code page 932 decoded, control bytes shown.
const shiftJis = new TextDecoder("shift_jis");

function decode(bytes) {
    return shiftJis.decode(bytes);
}

function lines(bytes) {
    return decode(bytes).split("\r\n");
}

// Two outputs side by side, line by line, the differing lines marked.
function sideBySide(leftTitle, left, rightTitle, right) {
    const a = lines(left);
    const b = lines(right);
    const width = Math.max(leftTitle.length, ...a.map((line) => JSON.stringify(line).length));
    const rows = [`  ${leftTitle.padEnd(width)} | ${rightTitle}`];
    for (let i = 0; i < Math.max(a.length, b.length); ++i) {
        const l = i < a.length ? JSON.stringify(a[i]) : "";
        const r = i < b.length ? JSON.stringify(b[i]) : "";
        rows.push(`${a[i] === b[i] ? " " : "!"} ${l.padEnd(width)} | ${r}`);
    }
    rows.push(`  bytes: ${left.toString("hex")}`, `  bytes: ${right.toString("hex")}`);
    return rows.join("\n");
}

module.exports = {decode, lines, sideBySide};
