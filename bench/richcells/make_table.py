#!/usr/bin/python3
"""An RTF document of one table: ROWS rows of 5 cells (a number, a date, a text, a text with a
bold word, a decimal number).   make_table.py OUT.rtf [ROWS]"""
import sys

rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
parts = [r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}}\pard\plain\f0\fs20 Table\par"]
defs = r"\trowd" + "".join(rf"\cellx{1400 * (i + 1)}" for i in range(5))
for r in range(rows):
    cells = [str(r + 1), f"{1 + r % 12:02d}/{1 + r % 28:02d}/2024", f"Item {r}",
             rf"Name {{\b bold{r % 97}}} tail", f"{r * 0.25:.2f}"]
    parts.append(defs + r"\pard\intbl " + r"\cell ".join(cells) + r"\cell\row")
parts.append(r"\pard Done\par}")
with open(sys.argv[1], "w", encoding="ascii") as f:
    f.write("\n".join(parts))
