#!/usr/bin/env python3
"""Writes assets/ui/ui_cursor.png: two 16 x 16 cells side by side, the arrow at
the left and the pointing hand at the right, in bone with a crypt outline."""
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
# '#' outline (cripta), 'o' fill (hueso), '.' transparent.
ARROW = [
    "#...............",
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o##.#oo#.......",
    "##....#oo#......",
    "#......###......",
    "................",
]
HAND = [
    "....##..........",
    "...#oo#.........",
    "...#oo#.........",
    "...#oo###.......",
    "...#oo#oo###....",
    "...#oo#oo#oo##..",
    ".###oo#oo#oo#o#.",
    "#oo#oooooooo#o#.",
    "#ooooooooooooo#.",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#oooooooooo#..",
    "...#ooooooooo#..",
    "....#oooooo##...",
    "....########....",
    "................",
]
COLOURS = {"#": (0x0B, 0x07, 0x09, 255), "o": (0xE8, 0xDC, 0xC0, 255), ".": (0, 0, 0, 0)}


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    assert all(len(r) == 16 for r in ARROW + HAND) and len(ARROW) == len(HAND) == 16
    rows = [[COLOURS[c] for c in ARROW[y] + HAND[y]] for y in range(16)]
    out = ROOT / "assets/ui/ui_cursor.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png(32, 16, rows))
    print(f"{out.relative_to(ROOT)}: 32 x 16")


if __name__ == "__main__":
    main()
