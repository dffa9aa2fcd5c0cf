#!/usr/bin/env python3
"""Makes the compiled code's calls and returns 16-bit, in the assembly that
LTO emits for a DOS program (the link's first step), and checks that this
is safe.

    near-calls.py PROGRAM.s

clang -m16 calls with CALLL and returns with RETL: a 32-bit return
address, 6 bytes at each call (66 E8 and a 4-byte displacement) and 2 at
each return (66 C3). CALLW and RETW take 3 and 1. The rewrite relies on:

- every function of the program being in this file, so every call and
  every return changes together (the link has no other compiled code;
  the start-up code runs on into program_main, which never returns, and
  the asm helpers are reached by 16-bit calls already);
- no function taking an argument on the stack (-mregparm=3 and fastcall
  pass every argument of this program in registers), and none reading
  the stack at or above its own return address: that is where the
  return address's size would show. This script proves the second for
  each function, by following how far the stack pointer stands below the
  return address (push, pop, sub and add on ESP) and finding every
  ESP-relative access inside that distance. Anything else that moves ESP
  fails the link, as does an access it cannot place;
- asm statements inside functions (#APP ... #NO_APP) leaving the stack
  as they found it, which each of the DOS platform's does.

It also drops what program_main saves at its entry: the start-up code
runs on into it and it never returns (the run ends through INT 21h
AH=4Ch), so the callee-saved registers it pushes are never popped. The
script checks that program_main holds no return before it removes those
pushes, and then follows its stack as of any other function.

The file is rewritten in place. On a failure nothing is written, the
reasons are printed and the exit code is 1, which fails the link: the
program is not built with 32-bit calls instead.
"""

import re
import sys

ACCESS = re.compile(r"(-?\d+)?\(%esp\)")
LABEL = re.compile(r"^([.\w$]+):")
BRANCH = re.compile(r"^\s*(j[a-z]+)\s+([.\w$]+)\s*$")
WIDTH = {"b": 1, "w": 2, "l": 4}
REGISTER_WIDTH = {
    **{r: 4 for r in ("eax", "ebx", "ecx", "edx", "esi", "edi", "ebp")},
    **{r: 2 for r in ("ax", "bx", "cx", "dx", "si", "di", "bp")},
    **{r: 1 for r in ("al", "bl", "cl", "dl", "ah", "bh", "ch", "dh")},
}


def access_width(mnemonic, operands):
    """Bytes of a memory access: from the mnemonic's suffix, else a register operand."""
    # movzbl/movsbl read a byte, movzwl/movswl a word.
    m = re.match(r"^mov[sz]([bw])[lw]$", mnemonic)
    if m:
        return WIDTH[m.group(1)]
    for name in re.findall(r"%([a-z]+)", operands.replace("%esp", "")):
        if name in REGISTER_WIDTH:
            return REGISTER_WIDTH[name]
    if mnemonic[-1] in WIDTH and len(mnemonic) > 2:
        return WIDTH[mnemonic[-1]]
    return 4


def read_jump_tables(lines):
    """The file's jump tables: each .LJTI label with the block labels it lists."""
    tables = {}
    table = None
    for line in lines:
        m = re.match(r"^(\.LJTI[\w]+):", line)
        if m:
            table = m.group(1)
            tables[table] = []
            continue
        m = re.match(r"^\s*\.long\s+(\.LBB\w+)\s*$", line)
        if table and m:
            tables[table].append(m.group(1))
        elif not line.strip().startswith("."):
            table = None
    return tables


def drop_entry_saves(lines, name):
    """The file without the pushes that open function `name`, when it has no return."""
    start = lines.index(name + ":") if (name + ":") in lines else None
    if start is None:
        return lines
    end = next(i for i in range(start, len(lines)) if re.match(r"^\.Lfunc_end\d+:", lines[i]))
    if any(re.match(r"^\s+ret[lw]?\b", line) for line in lines[start:end]):
        return lines
    first = start + 1
    while re.match(r"^\s+pushl\s+%e(bx|si|di|bp)\s*$", lines[first]):
        first += 1
    return lines[:start + 1] + lines[first:]


def check_function(name, lines, jump_tables, failures):
    """Follows the stack depth (bytes pushed or allocated since entry) through one function.

    A block that only a later jump reaches learns its depth from that jump,
    so the walk is repeated until the depths at the labels stop changing.
    """
    at_label = {}
    for _ in range(len(lines) + 1):
        known = dict(at_label)
        found = []
        walk_function(name, lines, jump_tables, at_label, found)
        if at_label == known:
            break
    failures.extend(found)


def walk_function(name, lines, jump_tables, at_label, failures):
    depth = 0  # None: unknown, after an unconditional jump or a return
    in_asm = False
    for number, line in lines:
        text = line.split("#", 1)[0].strip()
        if line.strip().startswith("#APP"):
            in_asm = True
            continue
        if line.strip().startswith("#NO_APP"):
            in_asm = False
            continue
        if in_asm or not text:
            continue
        label = LABEL.match(text)
        if not label and text.startswith("."):
            continue  # a directive
        if label:
            target = label.group(1)
            if target in at_label:
                if depth is not None and depth != at_label[target]:
                    failures.append("%s: line %d: the stack stands at %d and at %d at %s"
                                    % (name, number, depth, at_label[target], target))
                depth = at_label[target]
            continue
        mnemonic, _, operands = text.partition("\t")
        mnemonic = mnemonic.strip()
        operands = operands.strip()
        if depth is None:
            failures.append("%s: line %d: no known stack depth at '%s'" % (name, number, text))
            continue
        table = re.match(r"^jmpl\s+\*(\.LJTI\w+)", text)
        if table:
            for target in jump_tables.get(table.group(1), []):
                at_label.setdefault(target, depth)
            depth = None
            continue
        branch = BRANCH.match(text)
        if branch:
            at_label.setdefault(branch.group(2), depth)
            if branch.group(1) == "jmp":
                depth = None
            continue
        if mnemonic in ("retl", "retw"):
            if depth != 0:
                failures.append("%s: line %d: returns with the stack %d bytes down" % (name, number, depth))
            depth = None
            continue
        if mnemonic in ("pushl", "pushw", "popl", "popw"):
            size = 4 if mnemonic.endswith("l") else 2
            depth += size if mnemonic.startswith("push") else -size
            continue
        m = re.match(r"^\$(-?\d+), %esp$", operands)
        if m and mnemonic in ("subl", "addl"):
            depth += int(m.group(1)) if mnemonic == "subl" else -int(m.group(1))
            continue
        if re.search(r"%e?sp\b", operands.split(",")[-1]) and "(%esp)" not in operands.split(",")[-1]:
            failures.append("%s: line %d: '%s' moves the stack pointer" % (name, number, text))
            return
        for m in ACCESS.finditer(operands):
            offset = int(m.group(1) or 0)
            width = access_width(mnemonic, operands)
            if mnemonic.startswith("lea"):
                width = 1  # an address taken: of a byte at least
            if offset < 0 or offset + width > depth:
                failures.append("%s: line %d: '%s' reaches %d-%d bytes up, the stack stands %d down"
                                % (name, number, text, offset, offset + width - 1, depth))


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")

    jump_tables = read_jump_tables(lines)
    lines = drop_entry_saves(lines, "program_main")
    failures = []
    function = None
    body = []
    for number, line in enumerate(lines, 1):
        m = re.match(r"^\s*\.type\s+([\w$.]+),@function", line)
        if m:
            function, body = m.group(1), []
            continue
        if function is not None:
            if re.match(r"^\.Lfunc_end\d+:", line):
                check_function(function, body, jump_tables, failures)
                function = None
            elif not line.startswith(function + ":"):
                body.append((number, line))
    if failures:
        for failure in failures:
            print("near-calls.py: %s: %s" % (path, failure), file=sys.stderr)
        print("near-calls.py: %s is left as it was and the link stops here: its calls can be made 16-bit only "
              "when no function reads the stack at or above its return address (the check is described at the "
              "top of cmake/near-calls.py)" % path, file=sys.stderr)
        return 1

    rewritten = []
    for line in lines:
        line = re.sub(r"^(\s+)calll(\s)", r"\1callw\2", line)
        line = re.sub(r"^(\s+)retl$", r"\1retw", line)
        rewritten.append(line)
    with open(path, "w", encoding="utf-8") as target:
        target.write("\n".join(rewritten))
    return 0


if __name__ == "__main__":
    sys.exit(main())
