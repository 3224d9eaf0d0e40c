#!/usr/bin/env python3
"""Makes the program's icons from the brand logo (assets/logo.png), with Python's standard library only.

    make_icons.py LOGO --ico OUT.ico              a Windows icon: 16 to 256 px, one image per size
    make_icons.py LOGO --png SIZE OUT.png [...]   square PNGs of the given sides (the Linux icon theme)

Each size is the logo averaged over the area every target pixel covers (in premultiplied alpha, so the
transparent corners do not darken the edge). In the .ico the sizes below 256 are 32-bit bitmaps, which
every Windows version reads, and 256 px is a PNG, as Windows expects at that size.
"""
import argparse
import struct
import sys
import zlib

ICO_SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)


def read_png(path):
    """Returns (width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                upper_left = previous[i - channels] if i >= channels else 0
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        if channels == 3:
            rgba = bytearray(width * 4)
            for x in range(width):
                rgba[x * 4:x * 4 + 3] = line[x * 3:x * 3 + 3]
                rgba[x * 4 + 3] = 255
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def png_bytes(size, rows):
    """An RGBA PNG of `rows` (each size * 4 bytes)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def area_weights(source, target):
    """For each target index, the (source index, weight) pairs of the source span it covers."""
    scale = source / target
    spans = []
    for t in range(target):
        begin, end = t * scale, (t + 1) * scale
        pairs, s = [], int(begin)
        while s < end and s < source:
            overlap = min(end, s + 1) - max(begin, s)
            if overlap > 0:
                pairs.append((s, overlap / scale))
            s += 1
        spans.append(pairs)
    return spans


def resize(width, height, rows, size):
    """The image averaged down (or blown up) to size x size, as rows of RGBA bytes."""
    # Premultiplied floats, four per pixel.
    pixels = []
    for row in rows:
        line = []
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            f = a / 255.0
            line.extend((r * f, g * f, b * f, float(a)))
        pixels.append(line)
    across, down = area_weights(width, size), area_weights(height, size)
    narrowed = []
    for line in pixels:
        out = []
        for pairs in across:
            r = g = b = a = 0.0
            for s, w in pairs:
                i = s * 4
                r += line[i] * w
                g += line[i + 1] * w
                b += line[i + 2] * w
                a += line[i + 3] * w
            out.extend((r, g, b, a))
        narrowed.append(out)
    result = []
    for pairs in down:
        acc = [0.0] * (size * 4)
        for s, w in pairs:
            line = narrowed[s]
            for i in range(size * 4):
                acc[i] += line[i] * w
        row = bytearray(size * 4)
        for x in range(size):
            a = acc[x * 4 + 3]
            if a >= 0.5:
                f = 255.0 / a
                for c in range(3):
                    row[x * 4 + c] = min(255, int(acc[x * 4 + c] * f + 0.5))
                row[x * 4 + 3] = min(255, int(a + 0.5))
        result.append(bytes(row))
    return result


def dib_bytes(size, rows):
    """An icon image as Windows' 32-bit bitmap: header, BGRA rows bottom-up, then the 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:          # fully transparent: masked out for readers without alpha
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, width, height, rows):
    images = []
    for size in ICO_SIZES:
        scaled = resize(width, height, rows, size)
        images.append((size, png_bytes(size, scaled) if size >= 256 else dib_bytes(size, scaled)))
    offset = 6 + 16 * len(images)
    directory, blobs = bytearray(struct.pack("<HHH", 0, 1, len(images))), bytearray()
    for size, blob in images:
        side = size if size < 256 else 0      # 0 means 256 in an icon directory
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset + len(blobs))
        blobs += blob
    with open(path, "wb") as f:
        f.write(bytes(directory) + bytes(blobs))


def main():
    parser = argparse.ArgumentParser(description="Makes the program's icons from the brand logo.")
    parser.add_argument("logo")
    parser.add_argument("--ico", metavar="OUT")
    parser.add_argument("--png", nargs=2, action="append", default=[], metavar=("SIZE", "OUT"))
    args = parser.parse_args()
    width, height, rows = read_png(args.logo)
    if width != height:
        sys.exit(f"{args.logo}: the logo must be square ({width} x {height})")
    if args.ico:
        write_ico(args.ico, width, height, rows)
    for size, out in args.png:
        with open(out, "wb") as f:
            f.write(png_bytes(int(size), resize(width, height, rows, int(size))))


if __name__ == "__main__":
    main()
