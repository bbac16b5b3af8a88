#!/usr/bin/python3
"""Makes sst_replay.txt: a reference model of the shared-string table and a random sequence of
its operations with the index the model gives at every step. The C++ test replays it.

Model: slots 0..total-1, each empty or a record (text, refcount, plain or not hashed);
AddString returns the highest live hashed index holding it, else takes
the lowest empty slot below total, else appends; FileAddString appends and leaves the hash
stale (the next AddString rebuilds it from every live plain record); ReleaseString frees a
record whose count falls below 1: its slot becomes empty, and empty slots at the end lower
total (the indexes handed out are the same as with lowering total by one slot only).
Texts are text(k) of the pool below, made the same way by the test.

Lines: F k idx | A k idx | U idx | R idx | T total free hashed
Run once by hand: /usr/bin/python3 make_sst_replay.py
"""
import os, random

def text(k):
    s = "s%d" % k
    if k % 7 == 0: s += "\u00e5\u00e4\u00f6"       # 8-bit record
    if k % 11 == 0: s += "\u20ac"                   # 16-bit record
    if k % 13 == 0: s = "_x%04X_" % (k % 65536) + s  # looks like an escape
    if k % 17 == 0: s = "\U0001F600" + s            # a surrogate pair
    return s

class Model:
    def __init__(self):
        self.slots = []          # None or [text, refcount]
        self.total = 0
        self.free = set()
        self.hash_valid = False

    def hashed(self, t):
        return [i for i in range(self.total) if self.slots[i] and self.slots[i][0] == t]

    def put(self, rec):
        if self.free:
            i = min(self.free); self.free.remove(i); self.slots[i] = rec; return i
        if len(self.slots) <= self.total: self.slots.append(None)
        self.slots[self.total] = rec; self.total += 1
        return self.total - 1

    def file_add(self, s):
        if len(self.slots) <= self.total: self.slots.append(None)
        self.slots[self.total] = [s, 0]; self.total += 1
        self.hash_valid = False
        return self.total - 1

    def add(self, s):
        self.hash_valid = True
        e = s
        found = self.index.get(e)
        if found:
            return max(found)
        i = self.put([e, 0])
        self.index.setdefault(e, set()).add(i)
        return i

    def rebuild(self):
        self.index = {}
        for i in range(self.total):
            if self.slots[i]: self.index.setdefault(self.slots[i][0], set()).add(i)

    def release(self, i):
        r = self.slots[i]
        if not r: return
        r[1] -= 1
        if r[1] >= 1: return
        if self.hash_valid: self.index[r[0]].discard(i)
        self.slots[i] = None
        self.free.add(i)
        while self.total > 0 and self.slots[self.total - 1] is None:
            self.total -= 1; self.free.discard(self.total)

    def hash_count(self):
        return sum(len(v) for v in self.index.values()) if self.hash_valid else 0

def main():
    rnd = random.Random(42)
    m = Model(); m.index = {}
    lines = []
    live = []  # indexes with a use taken (one entry per use)
    for _ in range(300):  # a file's shared strings, with repeats
        k = rnd.randrange(200)
        i = m.file_add(text(k)); lines.append("F %d %d" % (k, i))
        for _ in range(rnd.randrange(3)):
            m.slots[i][1] += 1; live.append(i); lines.append("U %d" % i)
    for step in range(30000):
        r = rnd.random()
        if r < 0.45:
            if not m.hash_valid: m.rebuild()
            k = rnd.randrange(3000)
            i = m.add(text(k)); lines.append("A %d %d" % (k, i))
            m.slots[i][1] += 1; live.append(i); lines.append("U %d" % i)
        elif r < 0.9 and live:
            j = rnd.randrange(len(live)); i = live[j]; live[j] = live[-1]; live.pop()
            m.release(i); lines.append("R %d" % i)
        elif r < 0.91:
            k = rnd.randrange(200)
            i = m.file_add(text(k)); lines.append("F %d %d" % (k, i))
            m.slots[i][1] += 1; live.append(i); lines.append("U %d" % i)
        if step % 1000 == 0:
            lines.append("T %d %d %d" % (m.total, len(m.free), m.hash_count()))
    for i in live:
        m.release(i); lines.append("R %d" % i)
    lines.append("T %d %d %d" % (m.total, len(m.free), m.hash_count()))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sst_replay.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print(len(lines), "lines; final total", m.total)

main()
