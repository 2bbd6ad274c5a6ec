#!/usr/bin/env python3
"""Checks a series of screenshots of one run: each is a PNG that is not one
colour, and each differs from the one before it.

    shots.py FIRST.png SECOND.png ...

Prints one line per picture and exits 1 when a check fails. Only the
standard library: the PNG is decoded here (8-bit RGB or RGBA, any filter).
"""
import struct
import sys
import zlib


def decode(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("only 8-bit RGB or RGBA pictures are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, channels, b"".join(rows)


def main():
    failed, before = False, None
    for path in sys.argv[1:]:
        try:
            w, h, ch, px = decode(path)
        except (OSError, ValueError, zlib.error) as e:
            print(f"FAIL: {path}: {e}")
            failed = True
            before = None
            continue
        # Colours of a sparse sample of pixels (RGB only).
        colours = {px[i:i + 3] for i in range(0, len(px), ch * 97)}
        if len(colours) < 2:
            print(f"FAIL: {path} is one colour")
            failed = True
        elif before is not None and before == px:
            print(f"FAIL: {path} is the same picture as the one before")
            failed = True
        else:
            print(f"ok: {path} ({w}x{h}, {len(colours)} colours sampled)")
        before = px
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
