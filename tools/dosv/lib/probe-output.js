"use strict";
// Reading what PROBE.COM printed (tools/probe/probe.S; the records are
// listed in docs/testing.md).

function value(text) {
    return text === "CS" ? "CS" : parseInt(text, 16);
}

// Each line as {kind, key, input, fields, bytes}: "reg 21/3000 AX=0005 ..."
// has the kind "reg", the key "21/3000" and a field a register; a "set"
// record's first field is the value it set (`input`); "table" and "tail"
// hold bytes.
function parseRecords(text) {
    return text.split(/\r?\n/).filter((line) => line !== "").map((line) => {
        const words = line.split(" ").filter((word) => word !== "");
        const record = {kind: words[0], key: null, input: null, fields: {}, bytes: []};
        let rest = words.slice(1);
        if (rest.length > 0 && /^[0-9A-F]{2}\/[0-9A-F]{2,4}$/.test(rest[0])) {
            record.key = rest[0];
            rest = rest.slice(1);
        }
        if (record.kind === "set") {
            record.input = value(rest[0].split("=")[1]);
            rest = rest.slice(1);
        }
        for (const word of rest) {
            const equals = word.indexOf("=");
            if (equals < 0)
                record.bytes.push(value(word));
            else
                record.fields[word.slice(0, equals)] = value(word.slice(equals + 1));
        }
        return record;
    });
}

// The video state as the BIOS reports it after a set, or in PROBE F.
function videoOf(fields, modeAx, statusBx) {
    return {
        mode: modeAx & 0xFF,
        columns: modeAx >> 8,
        statusLineBx: statusBx,
        modeByte: fields["49"],
        rowsMinusOne: fields["84"],
        videoControl: fields["87"],
    };
}

// What PROBE.COM F says of the DOS and the BIOS.
function parseFacts(text) {
    const records = parseRecords(text);
    const reg = (key) => {
        const record = records.find((r) => r.kind === "reg" && r.key === key);
        if (!record)
            throw new Error(`PROBE.COM printed no record reg ${key}`);
        return record.fields;
    };
    const table = records.find((r) => r.kind === "table");
    const bios = records.find((r) => r.kind === "bios");
    const version = reg("21/3000").AX;
    const lead = reg("21/6300");
    return {
        dos: {major: version & 0xFF, minor: version >> 8},
        typeProbeAnswered: reg("21/4412").CF === 0,
        nlsfunc: reg("2F/1400").AX & 0xFF,
        leadTable: {carry: lead.CF === 1, segment: lead.DS, offset: lead.SI, bytes: table ? table.bytes : []},
        codePage: {active: reg("21/6601").BX, system: reg("21/6601").DX},
        video: videoOf(bios.fields, reg("10/0F00").AX, reg("10/1D02").BX),
        records,
    };
}

// Each mode set of a sweep (B or Vh), with the video state after it.
function parseModeSets(text) {
    return parseRecords(text).filter((r) => r.kind === "set").map((r) => ({
        mode: r.input,
        result: r.fields.AX,
        registers: r.fields,
        after: videoOf(r.fields, r.fields["0F.AX"], r.fields["1D02.BX"]),
    }));
}

// P: each AX=6602h with the page it asked for, and AX=6601h after it.
function parseCodePageSets(text) {
    const records = parseRecords(text).filter((r) => r.kind === "reg");
    const sets = [];
    for (let i = 0; i + 1 < records.length; i += 2) {
        sets.push({page: records[i].fields.PAGE, ax: records[i].fields.AX, carry: records[i].fields.CF === 1,
                   after: records[i + 1].fields.BX});
    }
    return sets;
}

module.exports = {parseRecords, parseFacts, parseModeSets, parseCodePageSets};
