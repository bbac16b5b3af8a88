#!/usr/bin/python3
"""Writes the cell-store replay to standard output: a reference model of the cell store (cells,
formula cells, row headers) and a random sequence of 100,000 of its operations, with a digest
of the model's whole content every 1,000 steps and at the end. CellsReplayTest runs it.

Rules (the store's, as mended):
- Storing a value on an empty position makes a cell with the format given; on a plain cell it
  replaces it, keeping its format when it has one (not 0). On a formula cell a value becomes the
  formula's cached result; formula and format stay.
- AddFormula replaces what is there; an existing cell's format is kept (0 included), otherwise
  the format given is used. Its result is a float.
- KeepValue turns a formula into a plain cell holding its result, with its format.
- SetStyle gives a cell a format (an absent one becomes a blank; nothing for format 0).
- ClearCell turns a cell with a format into a blank and deletes one without.
- DeleteCell removes the cell; its row goes with it when no cell is left in the row and the
  row's header is the default one (format 0). Deleting where no cell is changes nothing.
- Copy puts the source cell (value and format) at the destination; an empty source deletes the
  destination. Move does the same and deletes the source. Exchange swaps two positions.
- Rows: inserts shift what lies at or after the row; DeleteRows drops cells and headers and
  leaves later rows in place; DeleteAndShiftRows also moves later rows up. Columns alike; a
  row left without cells by a column edit goes when its header is the default one.
- Row headers: SetRowStyle gives a row a header; ClearRowHeaders drops headers (rows without
  cells go, others get the default); CopyRowHeaders copies them (a row without a source header
  loses its own, going when it has no cells).

Lines: "op args..." and "C digest cells rows" (FNV-1a 64 of the sorted listing, see dump()).
"""
import random, sys
from collections import Counter

STEPS, CHECK_EVERY = 100000, 1000
COLS, ROWS = 40, 600


def fnv(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def num(v):
    return "%.17g" % v


class Model:
    def __init__(self):
        self.cells = {}   # (row, col) -> (kind, value, style); formula value: (text, rkind, rvalue)
        self.rows = {}    # row -> header style
        self.count = Counter()  # row -> cells in it

    def set(self, r, c, cell):
        if (r, c) not in self.cells: self.count[r] += 1
        self.cells[(r, c)] = cell
        self.rows.setdefault(r, 0)

    def drop_row_if_bare(self, r):
        if self.count[r] == 0 and self.rows.get(r) == 0: del self.rows[r]

    def delete(self, r, c):
        if (r, c) not in self.cells: return
        del self.cells[(r, c)]
        self.count[r] -= 1
        self.drop_row_if_bare(r)

    def value(self, r, c, kind, v, s):
        old = self.cells.get((r, c))
        if old and old[0] == "F":
            text = old[1][0]
            self.cells[(r, c)] = ("F", (text, kind, v), old[2])
            return
        if old and old[2]: s = old[2]
        self.set(r, c, (kind, v, s))

    def formula(self, r, c, text, v, s):
        old = self.cells.get((r, c))
        if old: s = old[2]
        self.set(r, c, ("F", (text, "N", v), s))

    def keep_value(self, r, c):
        old = self.cells.get((r, c))
        if old and old[0] == "F":
            text, kind, v = old[1]
            self.cells[(r, c)] = (kind, v, old[2])

    def set_style(self, r, c, s):
        old = self.cells.get((r, c))
        if old: self.cells[(r, c)] = (old[0], old[1], s)
        elif s: self.set(r, c, ("K", "", s))

    def clear(self, r, c):
        old = self.cells.get((r, c))
        if old and old[0] != "K":
            if old[2]: self.cells[(r, c)] = ("K", "", old[2])
            else: self.delete(r, c)

    def copy(self, sr, sc, dr, dc):
        src = self.cells.get((sr, sc))
        if src: self.set(dr, dc, src)
        else: self.delete(dr, dc)

    def move(self, sr, sc, dr, dc):
        if (sr, sc) == (dr, dc): return
        if (sr, sc) in self.cells: self.copy(sr, sc, dr, dc)
        self.delete(sr, sc)

    def exchange(self, r1, c1, r2, c2):
        if (r1, c1) == (r2, c2): return
        a, b = self.cells.get((r1, c1)), self.cells.get((r2, c2))
        if b: self.set(r1, c1, b)
        else: self.delete(r1, c1)
        if a: self.set(r2, c2, a)
        else: self.delete(r2, c2)

    def recount(self):
        self.count = Counter(r for (r, c) in self.cells)

    def map_rows(self, move):
        self.cells = {(move(r), c): v for (r, c), v in self.cells.items() if move(r) is not None}
        self.rows = {move(r): s for r, s in self.rows.items() if move(r) is not None}
        self.recount()

    def edit_columns(self, move):
        had = set(self.count)
        cells = {}
        for (r, c), v in self.cells.items():
            nc = move(c)
            if nc is not None: cells[(r, nc)] = v
        self.cells = cells
        self.recount()
        for r in had:
            if self.count[r] == 0 and self.rows.get(r) == 0: del self.rows[r]

    def clear_headers(self, r1, r2):
        for r in range(r1, r2 + 1):
            if r not in self.rows: continue
            if self.count[r]: self.rows[r] = 0
            else: del self.rows[r]

    def copy_headers(self, r1, r2, d):
        src = [self.rows.get(r) for r in range(r1, r2 + 1)]
        for k, s in enumerate(src):
            t = d + k
            if s is not None: self.rows[t] = s
            elif t in self.rows:
                if self.count[t]: self.rows[t] = 0
                else: del self.rows[t]

    def dump(self):
        lines = []
        for (r, c), (k, v, s) in sorted(self.cells.items()):
            if k == "N": v = num(v)
            if k == "F":
                text, rk, rv = v
                v = "%s|%s%s" % (text, rk, num(rv) if rk == "N" else rv)
            lines.append("%d %d %s %s %d" % (r, c, k, v, s))
        for r, s in sorted(self.rows.items()):
            lines.append("R %d %d" % (r, s))
        return fnv("\n".join(lines))


NUMBERS = [0.1 + 0.2, 12.5, 0.1234, -0.0, 7, 300, 70000, 1e-300, 2.5, -0.5, 123456.789]


def step(m, rnd, out):
    c, r = rnd.randrange(COLS), rnd.randrange(ROWS)
    s = rnd.randrange(4)
    op = rnd.random()
    if op < 0.18:
        v = rnd.choice(NUMBERS) * rnd.randrange(1, 4)
        m.value(r, c, "N", v, s); out.append("N %d %d %d %r" % (c, r, s, v))
    elif op < 0.28:
        k = rnd.randrange(50)
        m.value(r, c, "S", "t%d" % k, s); out.append("S %d %d %d %d" % (c, r, s, k))
    elif op < 0.33:
        v = rnd.randrange(2)
        m.value(r, c, "B", str(v), s); out.append("B %d %d %d %d" % (c, r, s, v))
    elif op < 0.37:
        v = rnd.randrange(1, 8)
        m.value(r, c, "E", str(v), s); out.append("E %d %d %d %d" % (c, r, s, v))
    elif op < 0.45:
        k, v = rnd.randrange(30), rnd.choice(NUMBERS)
        text = "f%d%s" % (k, "\u20ac" if k % 3 == 0 else "")
        m.formula(r, c, text, v, s); out.append("F %d %d %d %d %r" % (c, r, s, k, v))
    elif op < 0.47:
        m.keep_value(r, c); out.append("K %d %d" % (c, r))
    elif op < 0.54:
        m.clear(r, c); out.append("X %d %d" % (c, r))
    elif op < 0.66:
        m.delete(r, c); out.append("D %d %d" % (c, r))
    elif op < 0.75:
        m.set_style(r, c, s); out.append("Y %d %d %d" % (c, r, s))
    elif op < 0.80:
        dc, dr = rnd.randrange(COLS), rnd.randrange(ROWS)
        m.copy(r, c, dr, dc); out.append("P %d %d %d %d" % (c, r, dc, dr))
    elif op < 0.85:
        dc, dr = rnd.randrange(COLS), r + rnd.randrange(-3, 4)
        dr = min(max(dr, 0), ROWS - 1)
        m.move(r, c, dr, dc); out.append("M %d %d %d %d" % (c, r, dc, dr))
    elif op < 0.87:
        dc, dr = rnd.randrange(COLS), rnd.randrange(ROWS)
        m.exchange(r, c, dr, dc); out.append("W %d %d %d %d" % (c, r, dc, dr))
    elif op < 0.875:
        n = rnd.randrange(1, 4)
        m.map_rows(lambda x: x + n if x >= r else x); out.append("IR %d %d" % (r, n))
    elif op < 0.88:
        r2 = r + rnd.randrange(3); n = r2 - r + 1
        m.map_rows(lambda x: None if r <= x <= r2 else (x - n if x > r2 else x))
        out.append("DR %d %d" % (r, r2))
    elif op < 0.883:
        r2 = r + rnd.randrange(3)
        m.map_rows(lambda x: None if r <= x <= r2 else x); out.append("ZR %d %d" % (r, r2))
    elif op < 0.888:
        n = rnd.randrange(1, 3)
        m.edit_columns(lambda x: x + n if x >= c else x); out.append("IC %d %d" % (c, n))
    elif op < 0.893:
        c2 = c + rnd.randrange(2); n = c2 - c + 1
        m.edit_columns(lambda x: None if c <= x <= c2 else (x - n if x > c2 else x))
        out.append("DC %d %d" % (c, c2))
    elif op < 0.896:
        c2 = c + rnd.randrange(2)
        m.edit_columns(lambda x: None if c <= x <= c2 else x); out.append("ZC %d %d" % (c, c2))
    elif op < 0.90:
        r2 = r + rnd.randrange(4)
        m.clear_headers(r, r2); out.append("HC %d %d" % (r, r2))
    elif op < 0.905:
        r2, d = r + rnd.randrange(4), rnd.randrange(ROWS)
        m.copy_headers(r, r2, d); out.append("HP %d %d %d" % (r, r2, d))
    else:
        m.rows[r] = s; out.append("R %d %d" % (r, s))


def main():
    rnd = random.Random(44)
    m = Model()
    out = []
    for i in range(STEPS):
        step(m, rnd, out)
        if i % CHECK_EVERY == CHECK_EVERY - 1:
            out.append("C %d %d %d" % (m.dump(), len(m.cells), len(m.rows)))
    sys.stdout.write("\n".join(out) + "\n")


main()
