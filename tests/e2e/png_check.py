#!/usr/bin/env python3
"""Checks the pictures a run wrote: each is a PNG that decodes, is not all
one colour, and differs from the picture before it.

    png_check.py FIRST.png [NEXT.png ...]

Prints one line per picture and exits 1 when any check fails. Only the
standard library: 8-bit grey, RGB and RGBA pictures, not interlaced.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel


def unfilter(data, width, height, bpp):
    stride = width * bpp
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = data[pos]
        row = bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, prev))
        elif kind == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 0xFF
        elif kind != 0:
            raise ValueError("unknown row filter %d" % kind)
        out[y * stride:(y + 1) * stride] = row
        prev = row
    return bytes(out)


def decode(path):
    """-> (width, height, samples per pixel, pixel bytes)"""
    with open(path, "rb") as f:
        png = f.read()
    if not png.startswith(SIGNATURE):
        raise ValueError("not a PNG")
    pos, idat, header = len(SIGNATURE), bytearray(), None
    while pos + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError("depth %d, colour type %d, interlace %d not read here" % (depth, colour, interlace))
    bpp = CHANNELS[colour]
    return width, height, bpp, unfilter(zlib.decompress(bytes(idat)), width, height, bpp)


def main(paths):
    ok, before = True, None
    for path in paths:
        try:
            width, height, bpp, pixels = decode(path)
        except (OSError, ValueError, zlib.error) as e:
            print("FAIL: %s: %s" % (path, e))
            ok, before = False, None
            continue
        # One colour when every pixel repeats the first.
        first = pixels[:bpp]
        if pixels == first * (width * height):
            print("FAIL: %s is all one colour" % path)
            ok = False
        elif before is not None and before == (width, height, pixels):
            print("FAIL: %s is the same picture as the one before" % path)
            ok = False
        else:
            print("ok: %s (%dx%d)" % (path, width, height))
        before = (width, height, pixels)
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip())
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
