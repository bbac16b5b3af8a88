#!/usr/bin/python3
"""The command-line transcripts of tools/svgedit: typed lines and mouse events in, prompts and
messages and the saved drawing out. Usage: svgedit_transcripts.py SVGEDIT"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVGEDIT = sys.argv[1]
TMP = tempfile.mkdtemp()
EMPTY = os.path.join(TMP, "e.svg")
with open(EMPTY, "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"></svg>\n')
failures = []


def run(lines, out="o.svg", extra=()):
    path = os.path.join(TMP, out)
    res = subprocess.run([SVGEDIT, EMPTY, path, *extra], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, timeout=60)
    if res.returncode != 0:
        failures.append(f"{lines}: exit {res.returncode} {res.stderr}")
    return res.stdout.splitlines(), path


def check(cond, what):
    if not cond:
        failures.append(what)


def shapes(path, tag):
    return [e for e in ET.parse(path).iter() if e.tag.endswith(tag)]


out, _ = run(["?"])
check(len(out) == 57, f"help lines: {len(out)}")
check([l.split(",")[0] for l in out[:3]] == ["Arc", "Arc2", "ArcScale"], f"help order {out[:3]}")
check("Help, ?:" + " " * 10 + "Available commands" in out, "help line of help")

out, path = run(["R", "10,20", "30,40"])
check(out == ["----- Rectangle -----", "Enter first corner <X>,<Y>",
              "Enter width and height <Width>,<Height>", "Enter command"], f"rect prompts {out}")
rect = shapes(path, "rect")
check(len(rect) == 1 and [rect[0].get(a) for a in ("x", "y", "width", "height")] ==
      ["10", "20", "30", "40"], "rect geometry")
check(rect and rect[0].get("fill", "").upper() == "#80B3FF" and rect[0].get("stroke") == "black",
      "rect colours")
_, path = run(["R", "10,20", "30,40", "@down 40 60", "@move 50 65", "@up 50 65"])
rect = shapes(path, "rect")
check(rect and (rect[0].get("width"), rect[0].get("height")) == ("40", "45"), "grip drag")

out, _ = run(["R", "10", "10,x"])
check(out[-2:] == ["2 value(s) expected.", "x is not a number."], f"refusals {out}")
out, path = run(["C", "0,0", "", "C", "0,0", "12.5", "C"])
check(out[-1] == "Enter circle center point <X>,<Y>", f"circle {out}")
check(sorted(c.get("r") for c in shapes(path, "circle")) == ["12.5", "50"], "circle radii")
out, _ = run(["C", "0,0", "75", "C", "0,0"])
check(out[-1].endswith("<75.0>"), f"stored default {out[-1]}")
out, _ = run(["PN", "2"])
check(out[-1] == "Value must be between 3 and 1000", f"range {out}")
out, _ = run(["M"])
check(out == ["No object selected", "Enter command"], f"no selection {out}")

# Each undo takes one command back until the drawing is the loaded one again.
_, start = run([], "start.svg")
script = ["R", "10,20", "30,40", "Move", "5,5", "rotate", "0,0", "90", "@select rect6", "PA", "",
          "", "100,100", "", "", ""]
_, path = run(script, "pa.svg")
centres = {(round(float(r.get("x")), 6), round(float(r.get("y")), 6)) for r in shapes(path, "rect")}
check(len(shapes(path, "rect")) == 5 and len(centres) == 5, f"polar array places {centres}")
_, path = run(script + ["undo"] * 4, "undone.svg")
check(open(path).read() == open(start).read(), "four undos give the loaded drawing")

out, _ = run(["R", "0,0", "5,5", "RA", "100000", "100000"])
check(out[-1] == "Too many copies: at most 10000 are made.", f"copy cap {out[-1]}")

_, path = run(["Gear", "100", "20", "0,0"])
check(len(shapes(path, "path")) == 1 and [c.get("r") for c in shapes(path, "circle")] == ["50"],
      "gear path and pitch circle")

# A failing command says why and leaves nothing behind.
out, path = run(["IM", os.path.join(TMP, "missing.png"), "5,5"])
check(out[-2].startswith("Command failed: ") and out[-1] == "Enter command", f"image {out}")
check(not shapes(path, "image"), "no half-made image")

settings = os.path.join(TMP, "settings.xml")
run(["@set Editing.ObjectSize true"], extra=("--settings", settings))
value = subprocess.run(["xmllint", "--xpath",
                        'string(/Settings/Options/Editing/ObjectSize[@Type="Boolean"])', settings],
                       capture_output=True, text=True).stdout.strip()
check(value == "true", f"saved setting {value!r}")

for f in failures:
    print("FAILED:", f)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
