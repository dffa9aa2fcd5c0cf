"use strict";
// Keeps DOSBox-X from sleeping where it cannot sleep safely.
//
// Why DOSBox-X crashed: the wasm build of the npm package `emulators`
// (wdosbox-x.wasm) pauses the emulator with Asyncify. A sleep unwinds the
// wasm stack, each function saving its locals as it returns, and the next
// timer rewinds it, each function jumping back to where it was. Only the
// functions the build instrumented can do that: 144 of its 10,213. A
// function that is not instrumented, caught on the stack by an unwind,
// simply runs on to its end as if its callee had returned, and on the
// rewind it is entered afresh from its first instruction. DOS_Terminate
// and the INT 29h handler are such functions, and both run a nested
// emulation loop in which the CPU loop may sleep: DOS closes a program's
// files on its exit (and updates their date through a real-mode INT 21h),
// and INT 29h writes through INT 10h. So every program's end and every
// character on the screen could leave DOS's and the emulator's state half
// done twice: a RuntimeError ("null function or function signature
// mismatch", "unreachable") a few instructions later, or a hang.
//
// The mend: the emulator's sleeps are only there to let the JavaScript
// event loop run (timers, the host's frames); a sleep skipped costs
// nothing but a little latency. So the module's `sync_sleep`, which the
// build calls to start the unwind, is wrapped: when any wasm frame on the
// current stack is a function the build did not instrument, it wakes at
// once, before the unwind starts (Asyncify's handleSleep then returns
// without unwinding), and the emulator runs on; otherwise it sleeps as
// before. The instrumented functions are read from the package's own wasm
// file, not from a list kept here: Binaryen's Asyncify pass makes every
// function it instruments begin by reading its state global (to see
// whether it is being rewound; in a few the read comes inside a block
// that opens the body), and the package's glue names the export
// `asyncify_start_unwind`, whose body sets that global to 1 (unwinding).
// Only Asyncify's own code reads that global, and an instrumented function
// this reading missed would only make a sleep be skipped, never taken
// wrongly. The limit: while a sleep is skipped, the JavaScript side does
// not run, so a program waiting for a key inside such a nested loop would
// wait for ever. The shell's PAUSE, in which the screenshots wait, sleeps
// from instrumented frames. The package itself is used as it is: the hook
// goes in through the module object that its loader
// (emulators.wasmModules().dosboxx()) hands to the glue.

const fs = require("fs");
const path = require("path");

// Wasm opcodes and section ids of the binary format.
const SECTION_IMPORT = 2;
const SECTION_EXPORT = 7;
const SECTION_CODE = 10;
const IMPORT_FUNCTION = 0;
const IMPORT_TABLE = 1;
const IMPORT_MEMORY = 2;
const IMPORT_GLOBAL = 3;
const IMPORT_TAG = 4;
const EXPORT_FUNCTION = 0;
const OP_BLOCK = 0x02;
const OP_I32_CONST = 0x41;
const OP_GLOBAL_GET = 0x23;
const OP_GLOBAL_SET = 0x24;
const ASYNCIFY_UNWINDING = 1;

class WasmReader {
    constructor(bytes, position = 0, end = bytes.length) {
        this.bytes = bytes;
        this.position = position;
        this.end = end;
    }
    byte() {
        if (this.position >= this.end)
            throw new Error(`wasm: read past the end at ${this.position}`);
        return this.bytes[this.position++];
    }
    // LEB128, unsigned; the values read here fit in 32 bits
    unsigned() {
        let value = 0;
        for (let shift = 0; ; shift += 7) {
            const byte = this.byte();
            value += (byte & 0x7F) * 2 ** shift;
            if ((byte & 0x80) === 0)
                return value;
            if (shift > 28)
                throw new Error(`wasm: LEB128 too long at ${this.position}`);
        }
    }
    signed() {
        let value = 0;
        let shift = 0;
        let byte;
        do {
            byte = this.byte();
            value += (byte & 0x7F) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return byte & 0x40 ? value - 2 ** shift : value;
    }
    name() {
        const length = this.unsigned();
        const text = Buffer.from(this.bytes.buffer, this.bytes.byteOffset + this.position, length).toString("utf8");
        this.position += length;
        return text;
    }
    limits() {
        const flags = this.unsigned();
        this.unsigned();
        if (flags & 1)
            this.unsigned();
    }
}

// The sections of a wasm module: [{id, reader over its contents}].
function sections(bytes) {
    const magic = Buffer.from([0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00]);
    if (bytes.length < 8 || !Buffer.from(bytes.buffer, bytes.byteOffset, 8).equals(magic))
        throw new Error("wasm: not a version 1 wasm module");
    const reader = new WasmReader(bytes, 8);
    const found = [];
    while (reader.position < bytes.length) {
        const id = reader.byte();
        const size = reader.unsigned();
        found.push({id, reader: new WasmReader(bytes, reader.position, reader.position + size)});
        reader.position += size;
    }
    return found;
}

// The number of imported functions: they come first in the function index space.
function importedFunctions(reader) {
    let functions = 0;
    for (let count = reader.unsigned(); count > 0; --count) {
        reader.name();
        reader.name();
        const kind = reader.byte();
        if (kind === IMPORT_FUNCTION) {
            reader.unsigned();
            ++functions;
        } else if (kind === IMPORT_TABLE) {
            reader.byte();
            reader.limits();
        } else if (kind === IMPORT_MEMORY) {
            reader.limits();
        } else if (kind === IMPORT_GLOBAL) {
            reader.byte();
            reader.byte();
        } else if (kind === IMPORT_TAG) {
            reader.byte();
            reader.unsigned();
        } else {
            throw new Error(`wasm: import of unknown kind ${kind}`);
        }
    }
    return functions;
}

function exportedFunctions(reader) {
    const exports = new Map();
    for (let count = reader.unsigned(); count > 0; --count) {
        const name = reader.name();
        const kind = reader.byte();
        const index = reader.unsigned();
        if (kind === EXPORT_FUNCTION)
            exports.set(name, index);
    }
    return exports;
}

// A reader at the first instruction of each function body, in order.
function functionBodies(reader) {
    const bodies = [];
    for (let count = reader.unsigned(); count > 0; --count) {
        const size = reader.unsigned();
        const end = reader.position + size;
        const body = new WasmReader(reader.bytes, reader.position, end);
        for (let groups = body.unsigned(); groups > 0; --groups) {
            body.unsigned();
            body.byte();
        }
        bodies.push(body);
        reader.position = end;
    }
    return bodies;
}

// The export name the glue gives `asyncify_start_unwind`: the glue minifies
// export names (`_asyncify_start_unwind=wasmExports["Wg"]`).
function startUnwindExport(glue) {
    const match = glue.match(/_asyncify_start_unwind=wasmExports\["([^"]+)"\]/);
    return match ? match[1] : "asyncify_start_unwind";
}

// The functions of `wasmBytes` that Asyncify instrumented, by their index
// in the function index space, as stack traces number them.
// Returns {stateGlobal, instrumented: Set, functions (defined ones), imported}.
function readInstrumentation(wasmBytes, glue) {
    let imported = 0;
    let exports = new Map();
    let bodies = [];
    for (const section of sections(wasmBytes)) {
        if (section.id === SECTION_IMPORT)
            imported = importedFunctions(section.reader);
        else if (section.id === SECTION_EXPORT)
            exports = exportedFunctions(section.reader);
        else if (section.id === SECTION_CODE)
            bodies = functionBodies(section.reader);
    }
    const exportName = startUnwindExport(glue);
    if (!exports.has(exportName))
        throw new Error(`wasm: no export ${exportName} (asyncify_start_unwind): not an Asyncify build`);
    // asyncify_start_unwind begins `i32.const 1; global.set $state`
    const startUnwind = new WasmReader(wasmBytes, bodies[exports.get(exportName) - imported].position);
    if (startUnwind.byte() !== OP_I32_CONST || startUnwind.signed() !== ASYNCIFY_UNWINDING || startUnwind.byte() !== OP_GLOBAL_SET)
        throw new Error("wasm: asyncify_start_unwind does not begin by setting the state global to 1");
    const stateGlobal = startUnwind.unsigned();

    // the read may come inside a block that opens the body (runRuntime's does)
    const instrumented = new Set();
    bodies.forEach((body, defined) => {
        let op = body.position < body.end ? body.byte() : null;
        while (op === OP_BLOCK) {
            body.signed(); // the block type
            op = body.byte();
        }
        if (op === OP_GLOBAL_GET && body.unsigned() === stateGlobal)
            instrumented.add(imported + defined);
    });
    return {stateGlobal, instrumented, functions: bodies.length, imported};
}

// The wasm function indices of the frames in a V8 stack trace, innermost first:
// "at wasm://wasm/2b0fc1de:wasm-function[2186]:0x1b3f5a" (the name, when
// the module has them, comes before it in parentheses).
function wasmFrames(stack) {
    return [...stack.matchAll(/wasm-function\[(\d+)\]/g)].map((match) => parseInt(match[1], 10));
}

function currentStack() {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = Infinity;
    const stack = new Error().stack;
    Error.stackTraceLimit = limit;
    return stack;
}

// The first wasm frame on `stack` outside `instrumented`, or null when a
// sleep may unwind them all.
function frameThatCannotSleep(stack, instrumented) {
    return wasmFrames(stack).find((index) => !instrumented.has(index)) ?? null;
}

// sleep: the glue's sync_sleep(wakeUp), which arranges a later wakeUp().
function guardedSleep(sleep, instrumented, counts) {
    return function(wakeUp) {
        if (frameThatCannotSleep(currentStack(), instrumented) !== null) {
            ++counts.wokenAtOnce;
            wakeUp();
            return;
        }
        ++counts.slept;
        return sleep.call(this, wakeUp);
    };
}

// Puts the guard into every DOSBox-X instance the package's loader starts
// from now on (emulators: the package's global object, already given its
// pathPrefix). Returns the counts of the sleeps let through and woken at
// once, and `instances`, the modules hooked.
async function guardDosboxX(emulators) {
    const loader = await (await emulators.wasmModules()).dosboxx();
    if (loader.asyncifyGuard)
        return loader.asyncifyGuard;
    const dist = emulators.pathPrefix;
    const glue = fs.readFileSync(path.join(dist, emulators.wdosboxxJs), "latin1");
    const wasm = fs.readFileSync(path.join(dist, emulators.wdosboxxJs.replace(/\.js$/, ".wasm")));
    const {instrumented} = readInstrumentation(wasm, glue);
    const counts = {slept: 0, wokenAtOnce: 0, instances: 0};
    const instantiate = loader.instantiate.bind(loader);
    loader.instantiate = (module) => {
        guardModule(module, instrumented, counts);
        return instantiate(module);
    };
    loader.asyncifyGuard = counts;
    return counts;
}

// Guards the sync_sleep that the glue will set on `module` (the glue sets
// Module.sync_sleep when main() starts, and deletes it on exit); counts:
// {slept, wokenAtOnce, instances}.
function guardModule(module, instrumented, counts) {
    let sleep;
    Object.defineProperty(module, "sync_sleep", {
        configurable: true,
        enumerable: true,
        get: () => sleep,
        set: (original) => {
            sleep = typeof original === "function" ? guardedSleep(original, instrumented, counts) : original;
            if (typeof original === "function")
                ++counts.instances;
        },
    });
}

// The names of the wasm functions, from the `.symbols` file the package
// ships beside each wasm file ("index:name" a line).
function readSymbols(text) {
    const names = new Map();
    for (const line of text.split("\n")) {
        const match = line.match(/^(\d+):(.*)$/);
        if (match)
            names.set(parseInt(match[1], 10), match[2]);
    }
    return names;
}

// A RuntimeError from the emulator as a reader needs it: the message and
// the wasm frames, each named from the symbols; the JavaScript frames
// (the minified glue) are left out.
function describeWasmError(error, names) {
    const frames = String(error.stack || "").split("\n")
        .filter((line) => /wasm-function\[\d+\]/.test(line))
        .map((line) => {
            const index = wasmFrames(line)[0];
            return `    at ${names.get(index) || "?"} (wasm-function[${index}])`;
        });
    return `${error.name || "Error"}: ${error.message}` + (frames.length ? "\n" + frames.join("\n") : "");
}

module.exports = {readInstrumentation, wasmFrames, guardDosboxX, guardModule, readSymbols, describeWasmError};
