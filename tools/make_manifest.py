#!/usr/bin/env python3
"""Writes assets/manifest.json: one entry per art id the screens use, with its
real frame size, frame count and kind and no image file, so every id gets a
placeholder of the right size until its art arrives. Card and character ids
come from the core's tables (src/core/card.cpp, src/core/avatar.cpp)."""
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CARD_W, CARD_H = 192, 288
SENSES = ["ojos", "oidos", "lengua", "manos", "olfato"]


def cards():
    text = (ROOT / "src/core/card.cpp").read_text(encoding="utf-8")
    table = text[text.index("Cards::DEFS"):text.index("}};")]
    return re.findall(r'\{"([a-z_0-9]+)",\s*"[^"]*",\s*"([a-z]+)"', table)


def characters():
    text = (ROOT / "src/core/avatar.cpp").read_text(encoding="utf-8")
    block = text[text.index("Avatar::IDS"):]
    block = block[block.index("{") + 1:block.index("}")]
    return re.findall(r'"([a-z_]+)"', block)


def entry(w, h, kind, frames=1, fps=0, loop=False):
    return {"path": "", "frame_w": w, "frame_h": h, "frames": frames, "fps": fps, "loop": loop, "kind": kind}


def manifest():
    m = {}
    rows = cards()
    assert len(rows) == 80, f"expected 80 cards, found {len(rows)}"
    families = sorted({fam for _, fam in rows} | {"habilidad"})
    for cid, _ in rows:
        m[cid] = entry(CARD_W, CARD_H, "card")
    for fam in families:
        m["reverso_" + fam] = entry(CARD_W, CARD_H, "card_back")
        m["marco_" + fam] = entry(CARD_W, CARD_H, "card_frame")
    chars = characters()
    assert len(chars) == 12, f"expected 12 characters, found {len(chars)}"
    for c in chars:
        m[c + "_idle"] = entry(128, 128, "character", 4, 6, True)
        m[c + "_hit"] = entry(128, 128, "character")
        m[c + "_muerte"] = entry(128, 128, "character", 4, 8, False)
    for s in SENSES:
        m["sentido_" + s] = entry(48, 48, "bodypart", 2)
    m["titulo"] = entry(1920, 1080, "background")
    m["mesa_fondo"] = entry(1920, 1080, "background", 2)
    m["tallador"] = entry(480, 270, "tallador", 4)
    m["mazo"] = entry(72, 108, "table")
    m["descarte_llamas"] = entry(72, 108, "table")
    m["moneda_diablo"] = entry(96, 96, "casino", 2)
    m["cubilete_craneo"] = entry(96, 96, "casino")
    m["ruleta_huesos"] = entry(72, 72, "casino")
    m["alma_llama"] = entry(48, 48, "fx", 2)
    m["fx_ataque"] = entry(128, 128, "fx", 6, 24, False)
    m["fx_defensa"] = entry(128, 128, "fx", 6, 24, False)
    m["garra_pacto"] = entry(128, 128, "fx", 6, 24, False)
    m["frasco_azufre"] = entry(36, 48, "ui")
    m["ui_pa"] = entry(36, 36, "ui", 2)
    m["ui_cursor"] = entry(16, 16, "ui", 2)
    return m


def main():
    out = ROOT / "assets/manifest.json"
    m = manifest()
    lines = [f"  {json.dumps(k)}: {json.dumps(m[k], sort_keys=True)}" for k in sorted(m)]
    out.write_text("{\n" + ",\n".join(lines) + "\n}\n", encoding="utf-8")
    print(f"{out.relative_to(ROOT)}: {len(m)} art ids")


if __name__ == "__main__":
    main()
