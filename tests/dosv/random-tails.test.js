"use strict";
// The random command lines both DOS suites run (tools/dosv/lib/random-tails.js),
// checked on their own output: what a batch line may carry, that the same
// seed gives the same lines (a failure report names its seed and session
// to run again), and that the lines reach what the suites rely on them
// for: every report letter, every switch, the usual BIOS modes, VESA
// modes, virtual modes, and a mode after a switch and a report after a
// VESA mode more often than chance.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const {RandomTails} = require("../../tools/dosv/lib/random-tails");

// the grammars' words, as the build writes them from the profiles
const WORDS = JSON.parse(fs.readFileSync(process.env.COMMAND_WORDS_JSON, "utf8"));

const LINES = 20000;

function lines(seed, stream, program, count = LINES) {
    const tails = new RandomTails(seed, stream, WORDS);
    const out = [];
    for (let i = 0; i < count; ++i)
        out.push(tails.next(program));
    return out;
}

const TAZU = lines(1, 1, "tazu");
const KOBU = lines(1, 2, "kobu");
const ALL = TAZU.concat(KOBU);

test("each line is what a batch line can carry", () => {
    for (const line of ALL) {
        assert.ok(line.length <= 20, `longer than 20: ${JSON.stringify(line)}`);
        assert.ok(!/ $/.test(line), `a trailing blank: ${JSON.stringify(line)}`);
        assert.match(line, /^[0-9A-Za-z /\-?]*$/, `a character the shell would read: ${JSON.stringify(line)}`);
    }
    // (no line the generator draws is longer than 18 characters, so the
    // bound of 20 is never reached: tools/mutate-equivalents.txt)
    assert.ok(ALL.some((line) => line.length >= 12), "no long line");
    assert.ok(ALL.some((line) => line.length >= 2 && line.length < 20 && line.includes(" ")),
              "no line with blanks inside");
    assert.ok(ALL.some((line) => line.startsWith(" ")), "no line with blanks in front");
});

test("the same seed and stream give the same lines; another seed or stream others", () => {
    assert.deepStrictEqual(lines(1, 1, "tazu", 500), TAZU.slice(0, 500));
    assert.notDeepStrictEqual(lines(1, 3, "tazu", 500), TAZU.slice(0, 500));
    assert.notDeepStrictEqual(lines(2, 1, "tazu", 500), TAZU.slice(0, 500));
    // The suites print a seed and a session to run a failure again: the
    // generator must keep giving the lines those seeds gave.
    assert.deepStrictEqual(TAZU.slice(0, 8), ["6A", "/5d08 464e", " 78", "M", "109", "l", "4bE", ""]);
    assert.deepStrictEqual(KOBU.slice(0, 8), ["j", "0E", "", "A3", "M", "M", "CX", "L"]);
    // and all 20000 lines of each, as the suites' seed 1 drew them: a change
    // to the generator that moves any line must bring new digests along
    // (and makes every seed printed before it run other lines)
    const digest = (lines) => crypto.createHash("sha256").update(lines.join("\n")).digest("hex");
    assert.strictEqual(digest(TAZU), "a95defc9c17a863188f4ab9992e9fc08857edea194fa87f85ce1433a8a45e5dc");
    assert.strictEqual(digest(KOBU), "322a276ff4ca066a45e3d5b136e92414530c1dc0d5277b6e615b8d38b9574c9c");
});

test("every report, switch and usual mode occurs", () => {
    const seen = new Set(ALL.map((line) => line.trim()));
    for (const word of ["", "L", "M", "C", "l", "JP", "VT", "US", "jp", "vt", "Us", "J", "V", "U", "j", "v", "u",
                        // the words that are near the grammar's own
                        "JPX", "VTX", "USX", "Jp", "Us", "JX", "VX", "UX", "JUNK", "MX", "CX", "LX", "MINES", "C0", "c3",
                        "?", "H", "h", "HELP", "X", "Z", "q", "G", "x3", "-", "/"])
        assert.ok(seen.has(word), `never ${JSON.stringify(word)}`);
    for (const mode of ["0", "3", "7", "03", "0D", "12", "13", "54", "6A", "70", "73", "78", "87", "93", "EA", "e9", "f4"])
        assert.ok(seen.has(mode), `never the mode ${mode}`);
    // VESA modes, most of them among 100h-11Fh; a real mode with a virtual one
    const vesa = ALL.filter((line) => /^1[01][0-9A-Fa-f]$/.test(line.trim()));
    assert.ok(vesa.length > LINES / 50, `only ${vesa.length} VESA modes 1xxh`);
    assert.ok(new Set(vesa.map((line) => line.trim()[1])).size === 2, "VESA modes 10xh and 11xh both");
    assert.ok(ALL.some((line) => /^[0-9A-Fa-f]{1,2} {1,2}[0-9A-Fa-f]{1,3}$/.test(line)), "no real and virtual mode");
    assert.ok(ALL.some((line) => /^[0-9A-Fa-f]{4,5}$/.test(line)), "no four or five digits");
    assert.ok(ALL.some((line) => /[XZQGxzqg]/.test(line)), "no letter no command starts with");
});

test("about every fourth line a report", () => {
    const reports = ALL.filter((line) => ["", "L", "M", "C", "l"].includes(line.trim())).length;
    assert.ok(reports > ALL.length * 0.2 && reports < ALL.length * 0.4, `${reports} reports in ${ALL.length}`);
});

test("each program's switches most often", () => {
    for (const [program, own, other] of [[TAZU, ["JP", "VT", "US", "jp", "vt", "Us"], ["J", "V", "U", "j", "v", "u"]],
                                          [KOBU, ["J", "V", "U", "j", "v", "u"], ["JP", "VT", "US", "jp", "vt", "Us"]]]) {
        const ownCount = program.filter((line) => own.includes(line)).length;
        const otherCount = program.filter((line) => other.includes(line)).length;
        assert.ok(ownCount > 2 * otherCount && otherCount > 0, `own ${ownCount}, the other's ${otherCount}`);
    }
});

test("a line follows from the one before where the state decides", () => {
    const isSwitch = (line) => ["JP", "VT", "US", "jp", "vt", "Us", "J", "V", "U", "j", "v", "u"].includes(line);
    const isMode = (line) => /^[ /-]?[0-9A-Fa-f]{1,3}( [0-9A-Fa-f]{1,2})?$/.test(line);
    const isReport = (line) => ["", "L", "M", "C", "l"].includes(line.trim());
    const isVesa = (line) => /^1[01][0-9A-Fa-f]$/.test(line);
    const isVirtual = (line) => /^[0-9A-Fa-f]{1,2} [0-9A-Fa-f]{1,2}$/.test(line);
    function share(first, then) {
        let pairs = 0, hits = 0, overall = 0;
        for (let i = 1; i < ALL.length; ++i) {
            overall += then(ALL[i]) ? 1 : 0;
            if (i !== LINES && first(ALL[i - 1])) {
                ++pairs;
                hits += then(ALL[i]) ? 1 : 0;
            }
        }
        return {after: hits / pairs, overall: overall / ALL.length, pairs};
    }
    for (const [name, first, then] of [["a mode after a switch", isSwitch, isMode],
                                         ["a report after a VESA mode", isVesa, isReport],
                                         ["a switch after a virtual mode", isVirtual, isSwitch]]) {
        const {after, overall, pairs} = share(first, then);
        assert.ok(pairs > 100 && after > overall + 0.2, `${name}: ${after.toFixed(2)} after, ${overall.toFixed(2)} overall`);
    }
});
