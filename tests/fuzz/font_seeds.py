#!/usr/bin/env python3
"""Writes small TrueType seeds for the font fuzz target into tests/fuzz/corpus/font:
a few glyphs (simple and composite), a character map of formats 4 and 12, and
kerning both as a kern table and as GPOS pair positioning (formats 1 and 2), so
that mutations start from every table the font check and the glyph reader walk,
at a size that mutates quickly."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "font")
os.makedirs(out, exist_ok=True)


def simple(points, ends):
    """A glyph of on-curve points (short coordinates, as deltas)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", len(ends), min(xs), min(ys), max(xs), max(ys))
    data += b"".join(struct.pack(">H", e) for e in ends) + struct.pack(">H", 0)
    data += bytes([1] * len(points))  # on curve, 2-byte deltas
    px = py = 0
    for x, _ in points:
        data += struct.pack(">h", x - px)
        px = x
    for _, y in points:
        data += struct.pack(">h", y - py)
        py = y
    return data


def composite(parts):
    data = struct.pack(">hhhhh", -1, 0, 0, 1000, 1000)
    for i, (glyph, dx, dy) in enumerate(parts):
        flags = 0x0001 | 0x0002 | (0x0020 if i + 1 < len(parts) else 0)  # word args, xy values, more
        data += struct.pack(">HHhh", flags, glyph, dx, dy)
    return data


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def font(with_gpos):
    glyphs = [
        b"",  # .notdef, empty
        simple([(100, 0), (100, 700), (500, 700), (500, 0)], [3]),
        simple([(0, 0), (300, 700), (600, 0), (200, 100), (300, 300), (400, 100)], [2, 5]),
        composite([(1, 0, 0), (2, 500, 0)]),
    ]
    n = len(glyphs)
    glyf = b""
    loca = []
    for g in glyphs:
        loca.append(len(glyf) // 2)
        glyf += g + b"\0" * (len(g) % 2)
    loca.append(len(glyf) // 2)
    tables = {
        "head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, -200, 1000, 800, 0, 8, 2, 0, 0),
        "hhea": struct.pack(">Ihhh", 0x00010000, 800, -200, 0) + struct.pack(">Hhhhhhhhhhhh", 1100, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0)
        + struct.pack(">H", n - 1),
        "maxp": struct.pack(">IH", 0x00005000, n),
        "hmtx": b"".join(struct.pack(">Hh", 600 + 100 * i, 50) for i in range(n - 1)) + struct.pack(">h", 10),
        "loca": b"".join(struct.pack(">H", x) for x in loca),
        "glyf": glyf,
    }
    # cmap: format 4 (32..126 with a delta, 160..255 through the glyph array) and format 12.
    seg = [(32, 126, 0, None), (160, 163, 0, [1, 2, 3, 0]), (0xFFFF, 0xFFFF, 1, None)]
    segcount = len(seg)
    ends = b"".join(struct.pack(">H", s[1]) for s in seg)
    starts = b"".join(struct.pack(">H", s[0]) for s in seg)
    deltas = b"".join(struct.pack(">h", (-31 if s[0] == 32 else s[2])) for s in seg)
    glyph_array = b""
    offsets = b""
    for i, s in enumerate(seg):
        if s[3] is None:
            offsets += struct.pack(">H", 0)
        else:
            offsets += struct.pack(">H", 2 * (segcount - i) + len(glyph_array))
            glyph_array += b"".join(struct.pack(">H", g) for g in s[3])
    sr = 2
    while sr * 2 <= segcount:
        sr *= 2
    es = sr.bit_length() - 1
    body = ends + b"\0\0" + starts + deltas + offsets + glyph_array
    fmt4 = struct.pack(">HHHHHHH", 4, 14 + len(body), 0, 2 * segcount, 2 * sr, es, 2 * segcount - 2 * sr) + body
    # The reader takes the last Unicode subtable: format 13 maps whole ranges to one glyph each.
    groups = [(32, 64, 1), (65, 126, 2), (127, 255, 3)]
    fmt13 = struct.pack(">HHIII", 13, 0, 16 + 12 * len(groups), 0, len(groups))
    fmt13 += b"".join(struct.pack(">III", lo, hi, g) for lo, hi, g in groups)
    tables["cmap"] = (struct.pack(">HH", 0, 2) + struct.pack(">HHI", 3, 1, 20) + struct.pack(">HHI", 3, 10, 20 + len(fmt4))
                      + fmt4 + fmt13)
    pairs = [(1, 2, -50), (2, 3, -30), (3, 1, 20)]
    # version, tables, then one subtable: version, length, coverage, pairs, searchRange, entrySelector, rangeShift.
    tables["kern"] = struct.pack(">HHHHHHHHH", 0, 1, 0, 14 + 6 * len(pairs), 1, len(pairs), 6, 1, 0)
    tables["kern"] += b"".join(struct.pack(">HHh", l, r, v) for l, r, v in pairs)
    if with_gpos:
        # Pair positioning, format 1: glyphs 1 and 2 by coverage, one pair set each.
        pairset1 = struct.pack(">HHh", 1, 2, -40)
        pairset2 = struct.pack(">HHh", 1, 3, -25)
        cov1 = struct.pack(">HHHH", 1, 2, 1, 2)
        head1 = 14
        pp1 = struct.pack(">HHHHHHH", 1, head1 + len(pairset1) + len(pairset2), 4, 0, 2, head1, head1 + len(pairset1))
        pp1 += pairset1 + pairset2 + cov1
        # Format 2: two classes each side, class definitions of formats 1 and 2, a range coverage.
        records = struct.pack(">hhhh", 0, -10, 5, -20)
        class1 = struct.pack(">HHHHHH", 1, 1, 3, 0, 1, 1)
        class2 = struct.pack(">HHHHH", 2, 1, 2, 3, 1)
        cov2 = struct.pack(">HHHHH", 2, 1, 1, 3, 0)
        head2 = 16 + len(records)
        pp2 = struct.pack(">HHHHHHHH", 2, head2 + len(class1) + len(class2), 4, 0, head2, head2 + len(class1), 2, 2)
        pp2 += records + class1 + class2 + cov2
        lookup = struct.pack(">HHHHH", 2, 0, 2, 10, 10 + len(pp1)) + pp1 + pp2
        tables["GPOS"] = struct.pack(">HHHHH", 1, 0, 0, 0, 10) + struct.pack(">HH", 1, 4) + lookup
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0)
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode(), 0, offset + len(body), len(data))
        body += pad(data)
    return directory + body


for name, gpos in (("seed-small-gpos.ttf", True), ("seed-small-kern.ttf", False)):
    with open(os.path.join(out, name), "wb") as f:
        f.write(font(gpos))
