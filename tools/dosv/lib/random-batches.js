"use strict";
// Seeded random batch files, favouring what batch authors write around
// TAZU and KOBU: IF ERRORLEVEL ladders behind a program, GOTO over
// labels, CALL of a second batch file with arguments (its output
// redirected or not), SHIFT, SET and %NAME% (short values, values that
// hold "=", and long ones that fill the environment), FOR over words and
// over commands, ECHO OFF and ON, and redirections. The programs' command
// tails come from the tail generator
// (random-tails.js). Every line that prints appends it to the batch
// file's log, and each program's ERRORLEVEL is appended behind it by
// EL.BAT, so that the log holds what the batch showed and every
// ERRORLEVEL, on a DOS and on pcsim alike (batch-random.js).
const {RandomTails} = require("./random-tails");

const WORDS = ["alpha", "Beta", "x", "12", "vt", "JP", "us", "M", "a=b", "c,d"];

// EL.BAT LOG appends "EL n" to LOG: IF ERRORLEVEL n holds from n up, so
// a ladder of tens of sixteen, then of units, finds n in 32 tests at most.
function errorlevelBatch() {
    const lines = ["@ECHO OFF"];
    for (let high = 15; high >= 0; --high)
        lines.push(`IF ERRORLEVEL ${high * 16} GOTO H${high}`);
    for (let high = 15; high >= 0; --high) {
        lines.push(`:H${high}`);
        for (let low = 15; low >= 0; --low)
            lines.push(`IF ERRORLEVEL ${high * 16 + low} GOTO V${high * 16 + low}`);
    }
    for (let level = 255; level >= 0; --level)
        lines.push(`:V${level}`, `ECHO EL ${level}>> %1`, "GOTO END");
    lines.push(":END");
    return lines.join("\r\n") + "\r\n";
}

class RandomBatches {
    // `words`: the grammars' words, as command-words --json writes them.
    constructor(seed, stream, words) {
        this.tails = new RandomTails(seed, stream, words);
    }

    below(count) {
        return this.tails.below(count);
    }

    pick(list) {
        return this.tails.pick(list);
    }

    // A program line: TAZU or KOBU with a random tail that a batch line can
    // carry (no redirection, pipe or line end of its own), appended to the log.
    program(log) {
        const tazu = this.below(2) === 0;
        let tail = this.tails.next(tazu ? "tazu" : "kobu").replace(/[<>|%\r\n\x00\x1a"]/g, "");
        tail = tail.replace(/[\x00-\x1f\x7f-\xff]/g, "").trimEnd();
        const name = tazu ? "TAZU" : "KOBU";
        return [`${name}${tail === "" || /^[ \t/]/.test(tail) ? "" : " "}${tail} >> ${log}`, `CALL EL ${log}`];
    }

    // Long variables, one to fourteen of 60 to 90 characters, that fill
    // the environment sooner or later on every DOS (MS-DOS 4.00 leaves 130
    // bytes to SET, DOSBox-X 597, DOSBox 0.74 1026); two times in three
    // they are removed again, so that the variables behind them find room.
    // What a DOS says of a SET that does not fit goes to the log where its
    // standard output goes.
    filling(index, log) {
        const lines = [];
        const names = [];
        for (let count = 1 + this.below(14); count > 0; --count) {
            const name = `F${index}${String.fromCharCode(65 + names.length)}`;
            const word = this.pick(WORDS);
            const length = 60 + this.below(31);
            names.push(name);
            lines.push(`SET ${name}=${word.repeat(Math.ceil(length / word.length)).slice(0, length)} >> ${log}`);
        }
        lines.push(`ECHO [%${names[names.length - 1]}%]>> ${log}`);
        if (this.below(3) > 0)
            lines.push(...names.map((name) => `SET ${name}=`));
        return lines;
    }

    // The batch file number `index`: MAINn.BAT, logging to Ln.TXT, with
    // SUBn.BAT that it CALLs; `args` the words it is started with.
    batch(index) {
        const log = `L${index}.TXT`;
        const sub = `SUB${index}`;
        const lines = ["@ECHO OFF"];
        const statements = 4 + this.below(10);
        const labels = [];
        let pending = []; // labels a GOTO before them jumps to
        for (let i = 0; i < statements; ++i) {
            if (pending.length > 0 && this.below(3) === 0)
                lines.push(`:${pending.shift()}`);
            const kind = this.below(20);
            if (kind < 6) {
                lines.push(...this.program(log));
            } else if (kind < 9) {
                // a ladder behind a program, over labels further down
                lines.push(...this.program(log).slice(0, 1));
                const high = 1 + this.below(8);
                const first = `L${labels.length}`;
                const second = `L${labels.length + 1}`;
                labels.push(first, second);
                pending.push(first, second);
                lines.push(`IF ERRORLEVEL ${high} GOTO ${first}`, `IF NOT ERRORLEVEL ${this.below(4)} GOTO ${second}`,
                           `ECHO below ${high}>> ${log}`);
            } else if (kind < 10 || this.below(3) > 0) {
                const word = this.pick(WORDS);
                lines.push(`SET V${index}=${word}`, `ECHO [%V${index}%] [%1]>> ${log}`);
            } else if (kind < 11) {
                lines.push(...this.filling(index, log));
            } else if (kind < 12) {
                lines.push("SHIFT", `ECHO now %0 %1 %2>> ${log}`);
            } else if (kind < 13) {
                lines.push(`FOR %%W IN (${this.pick(WORDS)} ${this.pick(WORDS)},%1) DO ECHO w %%W>> ${log}`);
            } else if (kind < 14) {
                lines.push(`FOR %%R IN (M L C) DO ${this.pick(["TAZU", "KOBU"])} %%R >> ${log}`);
            } else if (kind < 16) {
                // DOS opens a CALL's output file and shows the called file's lines on the screen all the same
                const output = this.pick(["", "", ` >> ${log}`, " > NUL"]);
                lines.push(`CALL ${sub} ${this.pick(WORDS)} %1${output}`, `ECHO back %1>> ${log}`);
            } else if (kind < 17) {
                lines.push(this.pick(["ECHO ON", "ECHO OFF", "@ECHO OFF", "REM a remark >> NUL"]));
            } else if (kind < 18) {
                lines.push(`IF "%1"=="${this.pick(WORDS)}" ECHO equal>> ${log}`,
                           `IF ${this.pick(["", "NOT "])}EXIST ${this.pick(["TAZU.EXE", "NONE.TXT", "kobu.com"])} ECHO there>> ${log}`);
            } else if (kind < 19) {
                lines.push(`ECHO${this.pick([".", " text ", " %1 and %2"])} >>${log}`);
            } else {
                lines.push(`${this.pick(["TAZU", "KOBU"])} ${this.pick(["M", "L", "C", "US"])} > NUL`, `CALL EL ${log}`);
            }
        }
        for (const label of pending)
            lines.push(`:${label}`);
        lines.push(`ECHO end %1>> ${log}`);
        const subLines = ["@ECHO OFF", `ECHO sub %0 %1 %2>> ${log}`, ...this.program(log), "SHIFT", `ECHO sub %1>> ${log}`];
        const args = [];
        for (let count = this.below(4); count > 0; --count)
            args.push(this.pick(WORDS));
        return {
            files: {[`MAIN${index}.BAT`]: lines.join("\r\n") + "\r\n", [`${sub}.BAT`]: subLines.join("\r\n") + "\r\n"},
            log,
            line: `CALL MAIN${index}${args.length ? " " + args.join(" ") : ""}`,
        };
    }
}

module.exports = {RandomBatches, errorlevelBatch};
