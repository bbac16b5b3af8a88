#!/usr/bin/python3
"""The settled first window of two builds compared pixel by pixel, first start and later start.

    screens.py PROGRAM_A PROGRAM_B [KEEP_DIR]

Each program starts twice on one private Xvfb display, as startup.py starts it (a fresh HOME,
then the same HOME again), and its main window is grabbed (ImageMagick's import) once it has
printed its settled line. The images of A and B are compared for each kind of start; the box of
the waybill number is left out, as a first start draws a number of its own series each time.
Exits 1 when any image differs (the differing box is printed). With KEEP_DIR the PNGs are kept
there as a-first.png, b-first.png, a-later.png, b-later.png. For start-up changes that must not
change what the window shows.
"""

import pathlib
import re
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import startup  # noqa: E402

# The waybill number's box in the 1200 x 1000 window (left, top, right, bottom).
NUMBER_BOX = (680, 95, 870, 122)


def grab(program, display, home, out):
    env = startup.environment(display, home)
    p = subprocess.Popen([program], env=env, cwd=home, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = startup.read_line(p)
        m = re.fullmatch(r"settled (0x[0-9a-f]+) (\d+)x(\d+)", line.strip())
        if not m:
            raise startup.Failure(f"{program}: no settled window (printed {line!r})")
        subprocess.run(["import", "-display", display, "-window", m[1], str(out)], check=True)
    finally:
        p.stdin.close()
        p.wait()


def differing_box(a_path, b_path):
    from PIL import Image, ImageChops, ImageDraw
    a, b = (Image.open(p).convert("RGB") for p in (a_path, b_path))
    if a.size != b.size:
        return f"size {a.size} against {b.size}"
    for image in (a, b):
        ImageDraw.Draw(image).rectangle(NUMBER_BOX, fill=(0, 0, 0))
    return ImageChops.difference(a, b).getbbox()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    programs = [str(pathlib.Path(a).resolve()) for a in sys.argv[1:3]]
    keep = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else None
    for tool in ("Xvfb", "import"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    same = True
    try:
        with startup.display_session("zvscreens") as (work, display):
            shots = keep or work
            shots.mkdir(parents=True, exist_ok=True)
            for side, program in zip("ab", programs):
                home = work / f"{side}-home"
                home.mkdir()
                for kind in ("first", "later"):
                    grab(program, display, home, shots / f"{side}-{kind}.png")
            for kind in ("first", "later"):
                box = differing_box(shots / f"a-{kind}.png", shots / f"b-{kind}.png")
                print(f"{kind} start: " + ("equal" if box is None else f"DIFFER in {box}"))
                same = same and box is None
    except startup.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
