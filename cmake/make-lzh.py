#!/usr/bin/env python3
"""Writes an LZH archive of files stored as they are (method -lh0-).

    make-lzh.py --date YYYY-MM-DD ARCHIVE FILE...

LZH is how Japanese DOS software has long been published, and every LHA
since LHarc 1.x extracts it. The release's files are small, so they go in
uncompressed, which needs no compressor: each file is a level 0 header
followed by its bytes, and a zero byte ends the archive. A level 0 header
(all numbers little-endian):

    0   1  header size: the bytes from offset 2 to the end of the header
    1   1  checksum: the sum of those bytes, modulo 256
    2   5  method, "-lh0-"
    7   4  size in the archive
    11  4  original size (the same for -lh0-)
    15  4  MS-DOS time stamp: time in the low word, date in the high word
    19  1  MS-DOS attributes (20h, archive)
    20  1  header level, 0
    21  1  length of the name
    22  n  the name, as DOS spells it
    22+n 2 CRC-16 of the original bytes

Every file gets the release date at 0:00, so the same files give the same
archive. The files are named by their base names, which must be DOS
names (8.3, upper case).
"""

import argparse
import os
import re
import struct
import sys

DOS_NAME = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
ARCHIVE_ATTRIBUTE = 0x20


def crc16(data):
    """CRC-16 as LHA computes it: polynomial 8005h, bits reflected, start 0."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dos_time_stamp(date):
    year, month, day = (int(part) for part in date.split("-"))
    if not 1980 <= year <= 2107:
        sys.exit("make-lzh.py: an MS-DOS date holds the years 1980-2107, not %d" % year)
    return ((year - 1980) << 9 | month << 5 | day) << 16  # at 0:00


def member(name, data, time_stamp):
    encoded = name.encode("ascii")
    after_checksum = (b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), time_stamp, ARCHIVE_ATTRIBUTE, 0,
                                             len(encoded))
                      + encoded + struct.pack("<H", crc16(data)))
    return struct.pack("<BB", len(after_checksum), sum(after_checksum) & 0xFF) + after_checksum + data


def main():
    parser = argparse.ArgumentParser(description="Write an LZH archive of stored (-lh0-) files.")
    parser.add_argument("--date", required=True, help="the time stamp of every file, YYYY-MM-DD")
    parser.add_argument("archive")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    time_stamp = dos_time_stamp(args.date)
    parts = []
    for path in args.files:
        name = os.path.basename(path)
        if not DOS_NAME.match(name):
            sys.exit("make-lzh.py: %s is not a DOS file name (8.3, upper case)" % name)
        with open(path, "rb") as f:
            data = f.read()
        if len(data) > 0xFFFFFFFF:
            sys.exit("make-lzh.py: %s is too large for an LZH header" % name)
        parts.append(member(name, data, time_stamp))
    with open(args.archive, "wb") as f:
        f.write(b"".join(parts) + b"\0")


if __name__ == "__main__":
    main()
