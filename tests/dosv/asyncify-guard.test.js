"use strict";
// tools/dosv/lib/asyncify-guard.js: which functions of a wasm module count
// as instrumented by Asyncify, and whether the guarded sync_sleep sleeps or
// wakes at once, on V8's real stacks. A small module made here shows each
// case; the package's own DOSBox-X build (TAZU_EMULATORS_DIR, the npm
// package `emulators`) shows the functions the crashes came from.
//
//   TAZU_EMULATORS_DIR=build/tests/dosv/node/node_modules/emulators node --test tests/dosv/asyncify-guard.test.js
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const guard = require("../../tools/dosv/lib/asyncify-guard");

// The wasm binary format, as much as the fixture needs.
function leb(value) {
    const bytes = [];
    do {
        let byte = value & 0x7F;
        value >>>= 7;
        if (value !== 0)
            byte |= 0x80;
        bytes.push(byte);
    } while (value !== 0);
    return bytes;
}
const vector = (items) => [...leb(items.length), ...items.flat()];
const text = (name) => vector([...Buffer.from(name)]);
const section = (id, contents) => [id, ...leb(contents.length), ...contents];

const I32 = 0x7F;
const BLOCK = 0x02, END = 0x0B, CALL = 0x10, DROP = 0x1A;
const GLOBAL_GET = 0x23, GLOBAL_SET = 0x24, I32_CONST = 0x41;
const SLEEP = 0;      // the imported function that asks the module object to sleep
const STATE = 2;      // after one imported global and one of the module's own
const STACK_POINTER = 1;

// Defined functions, in order from index 1 (index 0 is the import): the
// body's locals, its instructions, and whether it counts as instrumented.
const FUNCTIONS = [
    {name: "Wg", code: [I32_CONST, 1, GLOBAL_SET, STATE], instrumented: false}, // asyncify_start_unwind
    {name: "instrumented", code: [GLOBAL_GET, STATE, DROP, CALL, SLEEP], instrumented: true},
    {name: "in_a_block", code: [BLOCK, 0x40, GLOBAL_GET, STATE, DROP, END, CALL, SLEEP], instrumented: true},
    {name: "with_locals", locals: [[2, I32]], code: [GLOBAL_GET, STATE, DROP, CALL, SLEEP], instrumented: true},
    {name: "stack_pointer_first", code: [GLOBAL_GET, STACK_POINTER, DROP, CALL, SLEEP], instrumented: false},
    {name: "plain", code: [CALL, SLEEP], instrumented: false},
    {name: "plain_over_instrumented", code: [CALL, 2], instrumented: false},
    {name: "instrumented_over_instrumented", code: [GLOBAL_GET, STATE, DROP, CALL, 2], instrumented: true},
];
const GLUE = 'var _asyncify_start_unwind=wasmExports["Wg"],_asyncify_stop_unwind=wasmExports["Xg"];';

function fixtureModule(functions = FUNCTIONS) {
    const type = [0x60, 0, 0];
    const imports = [
        [...text("env"), ...text("sleep"), 0x00, 0],
        [...text("env"), ...text("memory"), 0x02, 0x00, 1],
        [...text("env"), ...text("base"), 0x03, I32, 0],
    ];
    const globals = [[I32, 1, I32_CONST, 0, END], [I32, 1, I32_CONST, 0, END]];
    const exports = functions.map((f, index) => [...text(f.name), 0x00, ...leb(index + 1)]);
    const bodies = functions.map((f) => {
        const locals = (f.locals || []).map(([count, valueType]) => [...leb(count), valueType]);
        const body = [...vector(locals), ...f.code, END];
        return [...leb(body.length), ...body];
    });
    return Uint8Array.from([
        0x00, 0x61, 0x73, 0x6D, 1, 0, 0, 0,
        ...section(1, vector([type])),
        ...section(2, vector(imports)),
        ...section(3, vector(functions.map(() => [0]))),
        ...section(6, vector(globals)),
        ...section(7, vector(exports)),
        ...section(10, vector(bodies)),
    ]);
}

const indexOf = (name) => FUNCTIONS.findIndex((f) => f.name === name) + 1;

test("the functions that begin by reading the state global are the instrumented ones", () => {
    const bytes = fixtureModule();
    assert.ok(WebAssembly.validate(bytes), "the fixture is a valid wasm module");
    const read = guard.readInstrumentation(bytes, GLUE);
    assert.strictEqual(read.stateGlobal, STATE);
    for (const f of FUNCTIONS)
        assert.strictEqual(read.instrumented.has(indexOf(f.name)), f.instrumented, f.name);
});

test("a module without asyncify_start_unwind, or whose start_unwind does not set a global to 1, is refused", () => {
    const cases = [
        {glue: 'var _asyncify_start_unwind=wasmExports["Zz"];', functions: FUNCTIONS, message: /no export Zz/},
        {glue: "", functions: FUNCTIONS, message: /no export asyncify_start_unwind/},
        {glue: GLUE, functions: [{name: "Wg", code: [I32_CONST, 2, GLOBAL_SET, STATE]}, ...FUNCTIONS.slice(1)],
         message: /does not begin by setting the state global to 1/},
    ];
    for (const {glue, functions, message} of cases)
        assert.throws(() => guard.readInstrumentation(fixtureModule(functions), glue), message);
});

test("the guarded sleep sleeps only when every wasm frame on the stack is instrumented", async () => {
    const bytes = fixtureModule();
    const {instrumented} = guard.readInstrumentation(bytes, GLUE);
    const module = {};
    const counts = {slept: 0, wokenAtOnce: 0, instances: 0};
    guard.guardModule(module, instrumented, counts);
    const calls = [];
    module.sync_sleep = () => calls.push("slept");
    const {instance} = await WebAssembly.instantiate(bytes, {env: {
        sleep: () => module.sync_sleep(() => calls.push("woken at once")),
        memory: new WebAssembly.Memory({initial: 1}),
        base: 0,
    }});
    const cases = [
        ["instrumented", "slept"],
        ["in_a_block", "slept"],
        ["instrumented_over_instrumented", "slept"],
        ["plain", "woken at once"],
        ["stack_pointer_first", "woken at once"],
        ["plain_over_instrumented", "woken at once"],
    ];
    for (const [name, expected] of cases) {
        calls.length = 0;
        instance.exports[name]();
        assert.deepStrictEqual(calls, [expected], name);
    }
    assert.deepStrictEqual(counts, {slept: 3, wokenAtOnce: 3, instances: 1});
});

test("V8's stack names each wasm frame by its function index, innermost first", async () => {
    let stack = "";
    const bytes = fixtureModule();
    const {instance} = await WebAssembly.instantiate(bytes, {env: {
        sleep: () => { stack = new Error().stack; },
        memory: new WebAssembly.Memory({initial: 1}),
        base: 0,
    }});
    instance.exports.plain_over_instrumented();
    assert.deepStrictEqual(guard.wasmFrames(stack), [indexOf("instrumented"), indexOf("plain_over_instrumented")]);
});

const emulatorsDir = process.env.TAZU_EMULATORS_DIR;

test("in the package's DOSBox-X build, the functions the crashes came from are not instrumented", {skip: !emulatorsDir && "TAZU_EMULATORS_DIR is not set"}, () => {
    const dist = path.join(emulatorsDir, "dist");
    const read = guard.readInstrumentation(fs.readFileSync(path.join(dist, "wdosbox-x.wasm")),
                                           fs.readFileSync(path.join(dist, "wdosbox-x.js"), "latin1"));
    const names = guard.readSymbols(fs.readFileSync(path.join(dist, "wdosbox-x.js.symbols"), "utf8"));
    const byName = new Map([...names].map(([index, name]) => [name, index]));
    const cases = [
        ["runRuntime", true],                        // the export the glue starts, its read inside a block
        ["asyncify_sleep", true],
        ["Normal_Loop()", true],
        ["DOS_CloseFile(unsigned short, bool, unsigned char*)", true],
        ["DOS_Terminate(unsigned short, bool, unsigned char)", false],
        ["DOS_29Handler()", false],
    ];
    for (const [name, instrumented] of cases) {
        assert.ok(byName.has(name), `${name} is in the symbols`);
        assert.strictEqual(read.instrumented.has(byName.get(name)), instrumented, name);
    }
    // the JSPI build has no Asyncify at all
    assert.throws(() => guard.readInstrumentation(fs.readFileSync(path.join(dist, "wdosbox-x-jspi.wasm")),
                                                  fs.readFileSync(path.join(dist, "wdosbox-x-jspi.js"), "latin1")),
                  /not an Asyncify build/);
});

test("a RuntimeError is described by its message and its wasm frames, named", async () => {
    const names = new Map([[indexOf("plain"), "plain()"]]);
    const trap = fixtureModule([...FUNCTIONS.slice(0, 5), {name: "plain", code: [0x00]}]); // unreachable
    const {instance} = await WebAssembly.instantiate(trap, {env: {
        sleep: () => {}, memory: new WebAssembly.Memory({initial: 1}), base: 0}});
    let error = null;
    try {
        instance.exports.plain();
    } catch (caught) {
        error = caught;
    }
    assert.ok(error instanceof WebAssembly.RuntimeError);
    assert.strictEqual(guard.describeWasmError(error, names),
                       `RuntimeError: unreachable\n    at plain() (wasm-function[${indexOf("plain")}])`);
});
