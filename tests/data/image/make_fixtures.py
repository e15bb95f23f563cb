#!/usr/bin/env python3
"""Writes the small pictures of this folder, each made for one test.

Run from this folder: python3 make_fixtures.py. The pictures are committed; this script only
documents how each was made.
"""
import struct
import zlib


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


# --- PNG ------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(width, height, colour_type, rows, extra=b''):
    """rows: the filtered-free scanlines (bytes each, without the filter byte)."""
    ihdr = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    raw = b''.join(b'\0' + r for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


# A 4 x 2 palette picture using entries 0-3 (red, green, blue, white) with the given tRNS.
palette = chunk(b'PLTE', bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]))
pal_rows = [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])]
write('pal_trns_many.png', png(4, 2, 3, pal_rows, palette + chunk(b'tRNS', bytes([0, 128, 255]))))
write('pal_trns_zero.png', png(4, 2, 3, pal_rows, palette + chunk(b'tRNS', bytes([0]))))
write('pal_trns_half.png', png(4, 2, 3, pal_rows, palette + chunk(b'tRNS', bytes([128]))))

# A 4 x 2 palette picture of depth 8, red with one blue pixel at (3, 1).
write('pal8_red_blue_dot.png', png(4, 2, 3, [bytes([0, 0, 0, 0]), bytes([0, 0, 0, 1])],
                                   chunk(b'PLTE', bytes([255, 0, 0, 0, 0, 255]))))
# A 2 x 1 RGBA picture whose pixels are (1, 2, 3) at alpha 128.
write('rgba_half_alpha.png', png(2, 1, 6, [bytes([1, 2, 3, 128] * 2)]))

# A 3 x 3 red RGB picture without pHYs, and one whose pHYs gives an aspect ratio only.
red_rows = [bytes([255, 0, 0] * 3)] * 3
write('rgb_no_phys.png', png(3, 3, 2, red_rows))
write('rgb_aspect_phys.png', png(3, 3, 2, red_rows, chunk(b'pHYs', struct.pack('>IIB', 2, 1, 0))))


# --- TIFF -----------------------------------------------------------------------------------

def tiff(pages):
    """pages: list of (width, height, (r, g, b), resolution or None, unit). Uncompressed RGB,
    one strip a page, little-endian."""
    out = bytearray(b'II*\0\0\0\0\0')
    link_at = 4  # where the offset of the next IFD goes
    for width, height, rgb, resolution, unit in pages:
        pixels = bytes(rgb) * (width * height)
        pix_at = len(out)
        out += pixels
        if len(out) % 2:
            out += b'\0'
        bps_at = len(out)
        out += struct.pack('<HHH', 8, 8, 8)
        res_at = len(out)
        if resolution:
            out += struct.pack('<IIII', resolution, 1, resolution, 1)
        entries = [
            (256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, bps_at), (259, 3, 1, 1), (262, 3, 1, 2),
            (273, 4, 1, pix_at), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
        ]
        if resolution:
            entries += [(282, 5, 1, res_at), (283, 5, 1, res_at + 8), (296, 3, 1, unit)]
        entries.sort()
        ifd_at = len(out)
        struct.pack_into('<I', out, link_at, ifd_at)
        out += struct.pack('<H', len(entries))
        for tag, kind, count, value in entries:
            if kind == 3 and count == 1:
                out += struct.pack('<HHIHH', tag, kind, count, value, 0)
            else:
                out += struct.pack('<HHII', tag, kind, count, value)
        link_at = len(out)
        out += b'\0\0\0\0'
    return bytes(out)


# Three pages of different sizes: red 10 x 10, green 20 x 5, blue 7 x 9.
write('three_pages.tif', tiff([(10, 10, (255, 0, 0), None, 0), (20, 5, (0, 255, 0), None, 0),
                               (7, 9, (0, 0, 255), None, 0)]))
# 300 a centimetre (unit 3) and 300 an inch (unit 2), 4 x 4 grey.
write('res_300_per_cm.tif', tiff([(4, 4, (128, 128, 128), 300, 3)]))
write('res_300_per_inch.tif', tiff([(4, 4, (128, 128, 128), 300, 2)]))

# view.jpg, the picture the host stand-in saves for a view (tests/ruby/support/sketchup.rb), is
# made by ImageMagick: convert -size 64x40 gradient:skyblue-darkgreen -quality 80 view.jpg
