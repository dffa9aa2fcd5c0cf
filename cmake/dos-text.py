#!/usr/bin/env python3
"""Writes a text of the release as DOS shows it, or stops the build.

    dos-text.py --encoding ascii|cp932 --version V --date YYYY-MM-DD SOURCE DESTINATION

The source is kept in the repository as UTF-8 with LF line ends (a CR that
a checkout added is dropped) and @PROJECT_VERSION@ / @TAZU_RELEASE_DATE@
placeholders. The destination gets the placeholders filled in, the text in
the DOS code page (ascii: printable ASCII only; cp932: Shift-JIS) and CR LF
after every line. A line wider than the 80 columns of a DOS screen, a
character the code page lacks or a control character stops the build
rather than ship.
"""

import argparse
import sys

COLUMNS = 80


def fail(source, message):
    sys.exit("%s: %s" % (source, message))


def main():
    parser = argparse.ArgumentParser(description="Write a DOS text of the release.")
    parser.add_argument("--encoding", choices=("ascii", "cp932"), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("source")
    parser.add_argument("destination")
    args = parser.parse_args()

    with open(args.source, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(args.source, "not UTF-8 at byte %d" % error.start)
    text = text.replace("\r", "")
    text = text.replace("@PROJECT_VERSION@", args.version).replace("@TAZU_RELEASE_DATE@", args.date)
    if not text.endswith("\n"):
        text += "\n"

    lines = []
    for number, line in enumerate(text[:-1].split("\n"), 1):
        for character in line:
            if character < " " or "\x7f" <= character <= "\x9f":
                fail(args.source, "line %d: control character U+%04X" % (number, ord(character)))
            if args.encoding == "ascii" and character > "~":
                fail(args.source, "line %d: only printable ASCII may go into this text, not %r"
                     % (number, character))
        try:
            encoded = line.encode(args.encoding)
        except UnicodeEncodeError as error:
            fail(args.source, "line %d: %r is not in code page 932" % (number, line[error.start]))
        # Python's cp932 maps a few characters one way only; what DOS shows
        # must read back as the source says.
        if encoded.decode(args.encoding) != line:
            fail(args.source, "line %d does not read back the same from code page 932" % number)
        # On a DOS/V screen a double-byte character takes two columns and a
        # single byte one, so a line's columns are its bytes.
        if len(encoded) > COLUMNS:
            fail(args.source, "line %d is %d columns wide, over %d: %s"
                 % (number, len(encoded), COLUMNS, line))
        lines.append(encoded)

    with open(args.destination, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))


if __name__ == "__main__":
    main()
