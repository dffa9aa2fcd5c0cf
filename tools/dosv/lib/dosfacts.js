"use strict";
// Reading what DOSFACTS.COM printed (see probe/dosfacts.S).

function hex(text) {
    return parseInt(text, 16);
}

// The "name value..." lines, in order.
function entries(text) {
    return text.split("\r\n").filter((line) => line !== "").map((line) => {
        const [name, ...values] = line.split(" ");
        return {name, values};
    });
}

// The video state that follows every measurement.
function video(rest) {
    const [mode, status, bios] = rest;
    return {
        mode: hex(mode.values[0]),
        columns: hex(mode.values[1]),
        statusLineBx: hex(status.values[0]),
        modeByte: hex(bios.values[0]),
        rowsMinusOne: hex(bios.values[2]),
    };
}

function parseFacts(text) {
    const facts = {};
    const list = entries(text);
    for (let i = 0; i < list.length; ++i) {
        const {name, values} = list[i];
        if (name === "version")
            facts.dos = {major: hex(values[0]), minor: hex(values[1])};
        else if (name === "type_probe_carry")
            facts.typeProbeAnswered = values[0] === "0";
        else if (name === "nlsfunc")
            facts.nlsfunc = hex(values[0]);
        else if (name === "lead_table")
            facts.leadTable = {carry: values[0] === "1", segment: hex(values[1]), offset: hex(values[2]),
                               bytes: values.slice(3).map(hex)};
        else if (name === "code_page")
            facts.codePage = {active: hex(values[0]), system: hex(values[1]), carry: values[2] === "1"};
        else if (name === "mode") {
            facts.video = video(list.slice(i, i + 3));
            i += 2;
        }
    }
    return facts;
}

// Each mode set (`set_mode` or `vesa`) with the video state after it.
function parseModeSets(text, tag) {
    const list = entries(text);
    const sets = [];
    for (let i = 0; i < list.length; ++i) {
        if (list[i].name !== tag)
            continue;
        sets.push({mode: hex(list[i].values[0]), result: hex(list[i].values[1]), after: video(list.slice(i + 1, i + 4))});
        i += 3;
    }
    return sets;
}

function parseCodePageSets(text) {
    const list = entries(text);
    const sets = [];
    for (let i = 0; i + 1 < list.length; i += 2) {
        const [page, ax, carry] = list[i].values;
        sets.push({page: hex(page), ax: hex(ax), carry: carry === "1", after: hex(list[i + 1].values[0])});
    }
    return sets;
}

module.exports = {parseFacts, parseModeSets, parseCodePageSets};
