"use strict";
// Seeded random command lines for the DOS shell: what a batch line can
// carry behind a program's name, drawn mostly from the grammar's own
// words, video modes and separators, with odd letters among them. The
// same seed and stream give the same lines on every host. Both DOS suites
// draw their random lines here (dos-random.js).
//
// A line often follows from the one before it where the machine's state
// decides what happens: a switch, then a mode (the environment can decide
// whether a mode takes); a VESA mode, then a report (what it left in the
// mode byte and the rows); a virtual mode, then a switch (what a switch
// makes of a mode byte that is not the display's).

const HEX = "0123456789ABCDEFabcdef";

const USUAL_MODES = ["0", "1", "2", "3", "7", "03", "0D", "0E", "10", "11", "12", "13", "40", "43",
                     "54", "55", "68", "69", "6A", "70", "71", "72", "73", "74", "75", "78", "83", "87",
                     "92", "93", "EA", "e9", "6a", "0d", "f4"];

// Lower case, and the first letter upper and the rest lower ("Jp").
const lower = (word) => word.toLowerCase();
const mixed = (word) => word.slice(0, 1) + word.slice(1).toLowerCase();
const unique = (list) => [...new Set(list)];

// The lists the lines are drawn from, made from the grammars' words:
// `words` is command-words --json's output, {"tazu": {"separators",
// "help", "reports", "switches"}, "kobu": {...}}, written by the build
// from the profiles (build/command-words.json).
function vocabulary(words) {
    const all = (field) => unique([...words.tazu[field], ...words.kobu[field]]);
    const switches = all("switches");
    const reports = all("reports");
    // the report letters in the profiles' order: mode, code page, line count
    const [, codePage, lineCount] = words.tazu.reports;
    const help = all("help");
    const separators = unique([...words.tazu.separators, ...words.kobu.separators]).join("");
    const long = switches.filter((word) => word.length > 1);
    const short = switches.filter((word) => word.length === 1);
    return {
        // the command letters in both cases, the separators, and letters no command starts with
        alphabet: HEX + unique([...[...switches, ...reports, ...help].join("")].flatMap((c) => [c, lower(c)])).join("") +
                  separators + "XZQGxzqg",
        // each program's switches, as typed; now and then a program gets the other's
        switches: Object.fromEntries(["tazu", "kobu"].map((program) => [program, unique(
            words[program].switches.flatMap((word) => [word, lower(word)]).concat(mixed(words[program].switches[2] || "")))
            .filter((word) => word !== "")])),
        reports: ["", "", ...reports, lower(lineCount)],
        // kinds 0-3 of token(): the words and words that begin like them
        tokens: [
            unique([...long, ...long.map(lower), ...long.map(mixed), ...long.map((word) => word + "X")]),
            unique([...short, ...short.map(lower), ...short.map((word) => word + "X"), ...short.map((word) => word + "UNK")]),
            unique([...reports, ...reports.map(lower), ...reports.map((word) => word + "X"), lineCount + "INES", codePage + "0"]),
            unique([...help, ...help.map(lower), ...help.map((word) => word + "ELP"), "X", "Z", "q", "G", "x3",
                    ...separators.replace(/ /g, "")]),
        ],
        separators: separators.includes(" ") ? separators + " " : separators + "  ",
    };
}
// splitmix32: small, and the same in every JavaScript engine
function generator(seed, stream) {
    let state = (Math.imul(seed >>> 0, 0x9E3779B1) ^ Math.imul(stream >>> 0, 0x85EBCA77) ^ 0x5BD1E995) >>> 0;
    return () => {
        state = (state + 0x9E3779B9) >>> 0;
        let z = state;
        z = Math.imul(z ^ (z >>> 16), 0x85EBCA6B) >>> 0;
        z = Math.imul(z ^ (z >>> 13), 0xC2B2AE35) >>> 0;
        return (z ^ (z >>> 16)) >>> 0;
    };
}

class RandomTails {
    // `words`: the grammars' words, as command-words --json writes them.
    constructor(seed, stream, words) {
        this.words = vocabulary(words);
        this.next32 = generator(seed, stream);
        this.last = null; // what the last line did: switch, mode, vesa, virtual, report or null
    }

    below(count) {
        return this.next32() % count;
    }

    pick(list) {
        return list[this.below(list.length)];
    }

    hex(count) {
        let digits = "";
        for (let i = 0; i < count; ++i)
            digits += HEX[this.below(HEX.length)];
        return digits;
    }

    // kind 0-3: words, 4-5 a BIOS mode, 6 a VESA mode, 7 a real and a
    // virtual mode, 8 four or five digits, else any characters
    token(kind = this.below(10)) {
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3: return this.pick(this.words.tokens[kind]);
        case 4:
        case 5: // a BIOS mode, most often one that PC BIOSes set, bit 7 included
            return this.below(3) ? this.pick(USUAL_MODES) : this.hex(1 + this.below(2));
        case 6: // a VESA mode, most often among those a VBE BIOS lists
            return this.below(2) ? "1" + "0011"[this.below(4)] + this.hex(1) : this.hex(3);
        case 7: // a real mode and a virtual one
            return this.hex(1 + this.below(2)) + " ".repeat(1 + this.below(2)) + this.hex(1 + this.below(3));
        case 8: return this.hex(4 + this.below(2));
        default: {
            let any = "";
            for (let i = 0, n = 1 + this.below(6); i < n; ++i)
                any += this.words.alphabet[this.below(this.words.alphabet.length)];
            return any;
        }
        }
    }

    separators(most) {
        let run = "";
        for (let i = 0, n = this.below(most + 1); i < n; ++i)
            run += this.words.separators[this.below(this.words.separators.length)];
        return run;
    }

    // The text behind "PROG ": no trailing blank (the shell drops it),
    // nothing the shell reads itself (<, >, |, %), at most 20 characters.
    // `program`: "tazu" or "kobu", whose switches the line favours.
    next(program = "tazu") {
        this.program = program;
        const line = this.line();
        return line.slice(0, 20).replace(/ +$/, "");
    }

    line() {
        // the transitions where state matters, half the time they can happen
        const last = this.last;
        if (last === "switch" && this.below(2) === 0)
            return this.below(4) ? this.mode() : this.vesa();
        if (last === "vesa" && this.below(2) === 0)
            return this.report();
        if (last === "virtual" && this.below(2) === 0)
            return this.switchWord();
        // a report every fourth line or so, so that what a mode left behind
        // (mode byte, rows) is read back before the next mode replaces it
        switch (this.below(8)) {
        case 0:
        case 1:
            return (this.below(3) ? "" : " ") + this.report();
        case 2: // a mode alone, or with a virtual mode behind it
            return this.separators(1) + (this.below(3) ? this.mode() : this.vesa());
        case 3:
            return this.switchWord();
        default:
            break;
        }
        let line = this.separators(2);
        const tokens = this.below(8) === 0 ? 0 : 1 + (this.below(3) >> 1);
        this.last = null;
        for (let i = 0; i < tokens; ++i) {
            if (i > 0)
                line += this.below(3) ? " " : this.separators(2);
            const kind = this.below(10);
            line += this.token(kind);
            if (i === 0)
                this.last = kind <= 1 ? "switch" : kind === 2 ? "report" : kind <= 5 ? "mode" : kind === 6 ? "vesa" : kind === 7 ? "virtual" : null;
        }
        return line;
    }

    switchWord() {
        this.last = "switch";
        const own = this.below(4) ? this.program : (this.program === "kobu" ? "tazu" : "kobu");
        return this.pick(this.words.switches[own]);
    }

    report() {
        this.last = "report";
        return this.pick(this.words.reports);
    }

    // a BIOS mode, with a virtual mode behind it now and then
    mode() {
        const virtual = this.below(4) === 0;
        this.last = virtual ? "virtual" : "mode";
        return this.token(4) + (virtual ? " " + this.token(4) : "");
    }

    vesa() {
        this.last = "vesa";
        return this.token(6);
    }
}

module.exports = {RandomTails};
