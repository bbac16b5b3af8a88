#!/usr/bin/python3
"""Makes note_replay.txt: a reference model of notes and their font uses, and a random sequence
of 10,000 note operations over two workbooks of three sheets each, with the use count of every
font after each 1,000 steps. The C++ test replays it.

Model: each workbook has fonts F0..F4 (same name and size in both, so equal across them); F0
and F1 carry one use of a cell format each from the start. A note is its list of run fonts. A
font's count is its format uses plus the runs naming it in that workbook; a font at 0 is gone
(the test adds it again when a new run needs it, and a copy finds or adds it by content).

Lines (w workbook 0/1, s sheet 0..2, i/j note indexes in the sheet):
  A w s a f...      add a note by author a (A0..A2: "Åsa", "åsa", "Bo") with runs in fonts f
  S w s i j         note j becomes a copy of note i of the same sheet
  C w s i           clear note i's runs
  X w s i w2 s2     add a note to w2/s2, a copy of note i of w/s
  D w s             free sheet s of w (its notes) and start it empty
  K w f0 f1 f2 f3 f4   expected counts of F0..F4 in workbook w
Run once by hand: /usr/bin/python3 make_note_replay.py
"""
import os
import random

FONTS = 5
BASE = [1, 1, 0, 0, 0]  # cell-format uses of F0..F4

def main():
    rnd = random.Random(63)
    sheets = [[[] for _ in range(3)] for _ in range(2)]  # [w][s] -> list of notes (font lists)
    lines = []

    def counts(w):
        c = list(BASE)
        for sheet in sheets[w]:
            for note in sheet:
                for f in note:
                    c[f] += 1
        return c

    for step in range(1, 10001):
        w, s = rnd.randrange(2), rnd.randrange(3)
        notes = sheets[w][s]
        op = rnd.random()
        if not notes or op < 0.35:
            runs = [rnd.randrange(FONTS) for _ in range(rnd.randrange(4))]
            notes.append(runs)
            author = "A%d" % rnd.randrange(3)
            lines.append(" ".join(["A", str(w), str(s), author] + ["F%d" % f for f in runs]))
        elif op < 0.55:
            i, j = rnd.randrange(len(notes)), rnd.randrange(len(notes))
            notes[j] = list(notes[i])
            lines.append("S %d %d %d %d" % (w, s, i, j))
        elif op < 0.7:
            i = rnd.randrange(len(notes))
            notes[i] = []
            lines.append("C %d %d %d" % (w, s, i))
        elif op < 0.97:
            i = rnd.randrange(len(notes))
            w2, s2 = rnd.randrange(2), rnd.randrange(3)
            sheets[w2][s2].append(list(notes[i]))
            lines.append("X %d %d %d %d %d" % (w, s, i, w2, s2))
        else:
            sheets[w][s] = []
            lines.append("D %d %d" % (w, s))
        if step % 1000 == 0:
            for k in range(2):
                lines.append("K %d %s" % (k, " ".join(str(n) for n in counts(k))))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "note_replay.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main()
