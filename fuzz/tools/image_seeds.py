#!/usr/bin/env python3
"""Writes the seed inputs of the image fuzz target into fuzz/corpus/image/.

Each input starts with four choice bytes (see fuzz/fuzz_image.cpp): what the
file is, its name, the limits and the turn. Files of the first kind are the
plain image files of this folder; the others are the header fields and
pixels the target makes a PNG, TIFF, JPEG 2000 or PNM file from.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, '..', 'corpus', 'image')
plain = os.path.join(here, 'image-files')


def small(n):
    # dimension(): kinds 4-7 give 1 + n % 64
    return bytes([4, 0, n])


def huge():
    return bytes([1, 0, 0])


def write(name, data):
    with open(os.path.join(corpus, name), 'wb') as f:
        f.write(data)


pixels = bytes((i * 37 + 11) % 256 for i in range(300))

# The plain files as they are, under names of each kind, turned each way.
for k, name in enumerate(sorted(os.listdir(plain))):
    with open(os.path.join(plain, name), 'rb') as f:
        data = f.read()
    naming = k % 7
    turn = (k * 0x13) % 256
    write('plain-' + name, bytes([0, naming, 0, turn]) + data)

# PNG: every colour type and depth, small; one bomb; 16-bit grey and colour.
depths = [1, 2, 4, 8, 16]
colours = [0, 2, 3, 4, 6]
for ci, colour in enumerate(colours):
    for di, depth in enumerate(depths):
        valid = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}[colour]
        if depth not in valid:
            continue
        flags = 4 if colour in (0, 2) and depth == 8 else 0
        write('png-c%d-d%d' % (colour, depth),
              bytes([1, 0, 0, 0x09 if depth == 16 else 0x00]) + small(20) + small(13) + bytes([di, ci, flags]) + pixels)
write('png-bomb', bytes([1, 0, 0, 0]) + huge() + huge() + bytes([3, 0, 0]) + pixels[:16])
write('png-23000-grey', bytes([1, 0, 0, 0]) + bytes([2, 0, 0]) + bytes([2, 0, 0]) + bytes([3, 0, 0]) + pixels[:16])
write('png-16-turned-to-link', bytes([1, 0, 0, 0x11]) + small(9) + small(9) + bytes([4, 0, 0]) + pixels)

# TIFF: one to three pages; a small first page before a huge one; 16 bits.
write('tiff-grey-8', bytes([2, 0, 0, 0]) + bytes([0]) + small(17) + small(11) + bytes([1]) + pixels)
write('tiff-rgb-16', bytes([2, 1, 0, 0x08]) + bytes([0]) + small(9) + small(7) + bytes([2 | (1 << 2)]) + pixels)
write('tiff-rgba-8', bytes([2, 0, 0, 0x21]) + bytes([0]) + small(6) + small(6) + bytes([1 | (2 << 2)]) + pixels)
write('tiff-mono', bytes([2, 0, 0, 0]) + bytes([0]) + small(33) + small(5) + bytes([0 | (1 << 4)]) + pixels)
write('tiff-two-pages', bytes([2, 0, 0, 0x02]) + bytes([1]) + small(12) + small(8) + bytes([1])
      + small(30) + small(30) + bytes([2 | (1 << 2)]) + pixels)
write('tiff-small-then-bomb', bytes([2, 0, 0, 0]) + bytes([1]) + small(8) + small(8) + bytes([1])
      + huge() + huge() + bytes([1]) + pixels)
write('tiff-three-pages-16', bytes([2, 2, 1, 0]) + bytes([2]) + small(5) + small(4) + bytes([2])
      + small(6) + small(6) + bytes([1]) + small(7) + small(3) + bytes([3]) + pixels)
write('tiff-bomb-first', bytes([2, 0, 0, 0]) + bytes([0]) + huge() + huge() + bytes([1]) + pixels[:8])

# JPEG 2000: code streams and files of one to four components, precisions
# 1, 8, 12 and 16, signed, subsampled chroma, YCC; cut off and damaged.
j2k = [
    ('j2k-grey-8', 0, 16, 12, 1, 8, 0),
    ('jp2-grey-12', 1, 10, 10, 1, 12, 0),
    ('j2k-grey-alpha', 0, 8, 8, 2, 8, 0),
    ('jp2-rgb-8', 1, 12, 9, 3, 8, 0),
    ('j2k-rgb-16-signed', 2, 7, 7, 3, 16, 0),
    ('jp2-ycc-subsampled', 1 | 4 | 8, 16, 16, 3, 8, 0),
    ('j2k-rgba-1', 0, 5, 5, 4, 1, 0),
    ('j2k-cut-off', 0, 16, 16, 3, 8, 1),
    ('jp2-damaged', 1, 16, 16, 1, 8, 2),
]
for name, kind, w, h, n, prec, damage in j2k:
    write(name, bytes([3, 0, 0, 0x10]) + bytes([kind, w - 1, h - 1, n - 1, prec - 1, damage, 0, 77]) + pixels)

# PNM: bitmap, 8- and 16-bit grey and colour, a bomb.
write('pbm', bytes([4, 0, 0, 0]) + bytes([0]) + small(20) + small(10) + bytes([0, 1]) + pixels)
write('pgm-8', bytes([4, 0, 0, 0]) + bytes([1]) + small(20) + small(10) + bytes([0, 254]) + pixels)
write('pgm-16', bytes([4, 0, 0, 0x08]) + bytes([1]) + small(20) + small(10) + bytes([0xff, 0xfe]) + pixels)
write('ppm-16', bytes([4, 1, 0, 0x20]) + bytes([2]) + small(8) + small(8) + bytes([0x0f, 0xff]) + pixels)
write('pgm-bomb', bytes([4, 0, 3, 0]) + bytes([1]) + huge() + huge() + bytes([0, 254]) + pixels[:8])
