#!/usr/bin/python3
"""Makes cells_replay.txt: a reference model of the cell store (cells, row headers) and a random
sequence of its operations, with a digest of the model's whole content every 500 steps.

Rules: storing on an empty position makes a cell with the format given; storing on a cell
replaces it, keeping its format when it has one (not 0); a blank takes a format; SetStyle of an
absent cell makes a blank (nothing for format 0); ClearCell turns a cell with a format into a
blank and deletes one without; DeleteCell removes the cell, and the row with it when the row has
no cells left and its header is the default one (format 0); SetRowStyle gives the row a header.

Row and column inserts shift what lies at or after the position; deletes drop the range and
shift the rest back; a row left without cells by a column delete goes when its header is the
default one.

Lines: op args...  and  C digest cells rows  (FNV-1a 64 of the sorted listing, see dump()).
Run once by hand: /usr/bin/python3 make_cells_replay.py
"""
import os, random

def fnv(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h

class Model:
    def __init__(self):
        self.cells = {}   # (row, col) -> (kind, value, style)
        self.rows = {}    # row -> header style

    def touch(self, r):
        self.rows.setdefault(r, 0)

    def put(self, c, r, kind, value, style):
        old = self.cells.get((r, c))
        if old and old[2]:
            style = old[2]
        self.touch(r)
        self.cells[(r, c)] = (kind, value, style)

    def delete(self, c, r):
        if (r, c) not in self.cells: return
        del self.cells[(r, c)]
        if self.rows.get(r) == 0 and not any(k[0] == r for k in self.cells):
            del self.rows[r]

    def insert_rows(self, r0, n):
        self.cells = {((r + n if r >= r0 else r), c): v for (r, c), v in self.cells.items()}
        self.rows = {(r + n if r >= r0 else r): s for r, s in self.rows.items()}

    def delete_rows(self, r1, r2):
        n = r2 - r1 + 1
        move = lambda r: r if r < r1 else r - n
        self.cells = {(move(r), c): v for (r, c), v in self.cells.items() if not r1 <= r <= r2}
        self.rows = {move(r): s for r, s in self.rows.items() if not r1 <= r <= r2}

    def edit_columns(self, move):
        had = {r for (r, c) in self.cells}
        cells = {}
        for (r, c), v in self.cells.items():
            nc = move(c)
            if nc is not None: cells[(r, nc)] = v
        self.cells = cells
        have = {r for (r, c) in self.cells}
        for r in had - have:
            if self.rows.get(r) == 0: del self.rows[r]

    def dump(self):
        lines = []
        for (r, c), (k, v, s) in sorted(self.cells.items()):
            if k == "N": v = "%.17g" % v
            lines.append("%d %d %s %s %d" % (r, c, k, v, s))
        for r, s in sorted(self.rows.items()):
            lines.append("R %d %d" % (r, s))
        return fnv("\n".join(lines))

def main():
    rnd = random.Random(5)
    m = Model()
    out = []
    numbers = [0.1 + 0.2, 12.5, 0.1234, -0.0, 7, 300, 70000, 1e-300, 2.5, -0.5, 123456.789]
    for step in range(40000):
        c, r = rnd.randrange(40), rnd.randrange(600)
        s = rnd.randrange(4)
        op = rnd.random()
        if op < 0.25:
            v = rnd.choice(numbers) * rnd.randrange(1, 4)
            m.put(c, r, "N", v, s); out.append("N %d %d %d %r" % (c, r, s, v))
        elif op < 0.40:
            k = rnd.randrange(50)
            m.put(c, r, "S", "t%d" % k, s); out.append("S %d %d %d %d" % (c, r, s, k))
        elif op < 0.47:
            v = rnd.randrange(2)
            m.put(c, r, "B", str(v), s); out.append("B %d %d %d %d" % (c, r, s, v))
        elif op < 0.52:
            v = rnd.randrange(1, 8)
            m.put(c, r, "E", str(v), s); out.append("E %d %d %d %d" % (c, r, s, v))
        elif op < 0.62:
            cell = m.cells.get((r, c))
            if cell and cell[0] != "K":
                if cell[2]: m.cells[(r, c)] = ("K", "", cell[2])
                else: m.delete(c, r)
            out.append("X %d %d" % (c, r))
        elif op < 0.80:
            m.delete(c, r); out.append("D %d %d" % (c, r))
        elif op < 0.805:
            n = rnd.randrange(1, 4)
            m.insert_rows(r, n); out.append("IR %d %d" % (r, n))
        elif op < 0.81:
            r2 = r + rnd.randrange(3)
            m.delete_rows(r, r2); out.append("DR %d %d" % (r, r2))
        elif op < 0.815:
            n = rnd.randrange(1, 3)
            m.edit_columns(lambda x: x + n if x >= c else x); out.append("IC %d %d" % (c, n))
        elif op < 0.82:
            c2 = c + rnd.randrange(2); n = c2 - c + 1
            m.edit_columns(lambda x: None if c <= x <= c2 else (x - n if x > c2 else x))
            out.append("DC %d %d" % (c, c2))
        elif op < 0.93:
            cell = m.cells.get((r, c))
            if cell: m.cells[(r, c)] = (cell[0], cell[1], s)
            elif s: m.touch(r); m.cells[(r, c)] = ("K", "", s)
            out.append("Y %d %d %d" % (c, r, s))
        else:
            m.rows[r] = s; out.append("R %d %d" % (r, s))
        if step % 500 == 499:
            out.append("C %d %d %d" % (m.dump(), len(m.cells), len(m.rows)))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "cells_replay.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    print(len(out), "lines,", len(m.cells), "cells,", len(m.rows), "rows at the end")

main()
