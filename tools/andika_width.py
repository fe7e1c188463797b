# SPDX-License-Identifier: GPL-3.0-or-later
"""How wide a line of text is in Andika, the game's font, for the generators
that size a pill or a tile to the name written on it.

Reads the advance widths straight from the font file the build embeds
(Debian's fonts-sil-andika), with nothing but the standard library.
"""

import struct
from functools import lru_cache
from pathlib import Path

FONT_DIR = Path("/usr/share/fonts/truetype/andika")


@lru_cache(maxsize=None)
def _metrics(bold):
    data = (FONT_DIR / ("Andika-Bold.ttf" if bold else "Andika-Regular.ttf")).read_bytes()
    count = struct.unpack_from(">H", data, 4)[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag.decode()] = offset
    units = struct.unpack_from(">H", data, tables["head"] + 18)[0]
    long_metrics = struct.unpack_from(">H", data, tables["hhea"] + 34)[0]
    advances = [struct.unpack_from(">H", data, tables["hmtx"] + 4 * i)[0] for i in range(long_metrics)]

    # The Unicode map: a format 12 subtable if the font has one, else format 4.
    cmap = tables["cmap"]
    glyphs = {}
    subtables = struct.unpack_from(">H", data, cmap + 2)[0]
    offsets = {}
    for i in range(subtables):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        offsets[(platform, encoding)] = cmap + offset
    if (3, 10) in offsets:
        at = offsets[(3, 10)]
        groups = struct.unpack_from(">I", data, at + 12)[0]
        for g in range(groups):
            first, last, glyph = struct.unpack_from(">III", data, at + 16 + 12 * g)
            for c in range(first, last + 1):
                glyphs[c] = glyph + c - first
    else:
        at = offsets[(3, 1)]
        segments = struct.unpack_from(">H", data, at + 6)[0] // 2
        ends = struct.unpack_from(f">{segments}H", data, at + 14)
        starts = struct.unpack_from(f">{segments}H", data, at + 16 + 2 * segments)
        deltas = struct.unpack_from(f">{segments}h", data, at + 16 + 4 * segments)
        range_at = at + 16 + 6 * segments
        for s in range(segments):
            ro = struct.unpack_from(">H", data, range_at + 2 * s)[0]
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ro == 0:
                    glyph = (c + deltas[s]) & 0xFFFF
                else:
                    glyph = struct.unpack_from(">H", data, range_at + 2 * s + ro + 2 * (c - starts[s]))[0]
                    glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                glyphs[c] = glyph
    return units, advances, glyphs


def width(text, size, bold=True):
    """The width in stage units of one line of text at the font size given."""
    units, advances, glyphs = _metrics(bold)
    total = 0
    for ch in text:
        g = glyphs.get(ord(ch), 0)
        total += advances[min(g, len(advances) - 1)]
    return total * size / units
