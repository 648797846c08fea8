#!/usr/bin/env python3
"""Writes each PNG picture of a Windows .ico file as <out>/<w>x<h>/apps/<name>.png.

Usage: ico_to_png.py <icon.ico> <out folder> <name>

The application icon is drawn once, as the skin's .ico; the desktop's icon
theme wants one PNG per size, which the .ico already holds whole.
"""
import os
import struct
import sys

HEADER = struct.Struct("<HHH")
ENTRY = struct.Struct("<BBBBHHII")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def pictures(data):
    """(width, height, png bytes) of every PNG entry; BMP entries are skipped."""
    if len(data) < HEADER.size:
        raise ValueError("too short for an icon header")
    reserved, kind, count = HEADER.unpack_from(data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    if HEADER.size + count * ENTRY.size > len(data):
        raise ValueError("entry table runs past the end")
    for i in range(count):
        w, h, _, _, _, _, size, offset = ENTRY.unpack_from(data, HEADER.size + i * ENTRY.size)
        if offset + size > len(data):
            raise ValueError("picture %d runs past the end" % i)
        png = data[offset:offset + size]
        if png.startswith(PNG_SIGNATURE):
            yield (w or 256, h or 256, png)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    written = 0
    for w, h, png in pictures(data):
        folder = os.path.join(argv[2], "%dx%d" % (w, h), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, argv[3] + ".png"), "wb") as out:
            out.write(png)
        written += 1
    if written == 0:
        sys.stderr.write("%s holds no PNG pictures\n" % argv[1])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
