"""Reference reader of GIMP palette files for the swatch tests.

    gpl_colours.py FILE...    prints per file: its name, the colour count, then each colour
                              as six hex digits, all on one line separated by blanks
"""
import sys


def colours(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    assert lines and lines[0].strip() == "GIMP Palette", path
    out = []
    for line in lines[1:]:
        s = line.strip()
        if not s or s.startswith("#") or s.startswith("Name:") or s.startswith("Columns:"):
            continue
        r, g, b = (int(v) for v in s.split()[:3])
        assert all(0 <= v <= 255 for v in (r, g, b)), (path, line)
        out.append("%02x%02x%02x" % (r, g, b))
    return out


for p in sys.argv[1:]:
    c = colours(p)
    print(p, len(c), *c)
