#!/usr/bin/env python3
# Writes heart.png: a white heart with a soft edge, tinted by the particle colour.
import math, struct, zlib

N = 64

def inside(x, y):
    # Classic implicit heart, y up.
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3

rows = []
for j in range(N):
    row = bytearray([0])
    for i in range(N):
        a = 0.0
        for sy in range(4):
            for sx in range(4):
                x = ((i + (sx + 0.5) / 4) / N - 0.5) * 2.6
                y = -((j + (sy + 0.5) / 4) / N - 0.5) * 2.6 + 0.15
                if inside(x, y) <= 0:
                    a += 1 / 16
        row += bytes([255, 255, 255, int(round(a * 255))])
    rows.append(bytes(row))

def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(__file__.rsplit("/", 1)[0] + "/heart.png", "wb").write(png)
