#!/usr/bin/python3
"""Round-trip measure of a folder of real drawings (searched recursively for .svg files).

Each file is read and written with `svgdump --rewrite`, the rewrite is written once more, and the
original and the first rewrite are rendered by rsvg-convert on white at the original's size:

  identical  at most 0.1 % of the pixels differ (largest channel difference above 8 of 255)
  minor      at most 2 %
  damaged    more than 2 %
  emptied    the rewrite is missing, cannot be rendered, or renders blank where the original
             does not
  unstable   (counted apart) writing the rewrite once more does not give the same bytes
  skipped    rsvg-convert cannot render the original itself (or takes over a minute)

usage: svg_corpus.py SVGDUMP FOLDER [--jobs N] [--worst N] [--list FILE] [--keep DIR] [--exclude NAME]
--list writes one line per file (class, share, stability, path) for comparing two runs;
--keep keeps the rewrites and renders of the damaged, emptied and unstable files in DIR;
--exclude (repeatable) leaves out the subfolders of that name, to measure one part of a corpus."""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg_roundtrip import read_png_rgb, render  # noqa: E402

try:
    import numpy
except ImportError:  # the pure decoder of svg_roundtrip is enough, only slower
    numpy = None


def pixels(path):
    width, height, rows = read_png_rgb(path)
    if numpy is not None:
        return width, height, numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 3)
    return width, height, rows


def share_differing(a, b):
    if a[:2] != b[:2] or a[0] * a[1] == 0:
        return 1.0
    if numpy is not None:
        diff = numpy.abs(a[2].astype(numpy.int16) - b[2].astype(numpy.int16)).max(axis=2)
        return float((diff > 8).sum()) / (a[0] * a[1])
    bad = 0
    for la, lb in zip(a[2], b[2]):
        bad += sum(1 for k in range(0, len(la), 3)
                   if max(abs(la[k] - lb[k]), abs(la[k + 1] - lb[k + 1]), abs(la[k + 2] - lb[k + 2])) > 8)
    return bad / (a[0] * a[1])


def blank(img):
    if numpy is not None:
        return bool((img[2] >= 247).all())
    return all(v >= 247 for row in img[2] for v in row)


def judge(svgdump, src, tmp):
    base = os.path.join(tmp, str(abs(hash(src))))
    out1, out2, png0, png1 = base + ".1.svg", base + ".2.svg", base + ".0.png", base + ".1.png"
    try:
        subprocess.run([svgdump, "--rewrite", src, out1], capture_output=True, timeout=120)
        if os.path.exists(out1):
            subprocess.run([svgdump, "--rewrite", out1, out2], capture_output=True, timeout=120)
        stable = os.path.exists(out2) and open(out1, "rb").read() == open(out2, "rb").read()
        try:
            if not render(src, png0):
                return "skipped", stable, 0.0
        except subprocess.TimeoutExpired:  # the judge itself gives up on the original
            return "skipped", stable, 0.0
        orig = pixels(png0)
        if not os.path.exists(out1):
            return "emptied", stable, 1.0
        rewrite = pixels(png1) if render(out1, png1) else None
        if rewrite is None or rewrite[:2] != orig[:2]:
            rewrite = pixels(png1) if render(out1, png1, (orig[0], orig[1])) else None
        if rewrite is None or (blank(rewrite) and not blank(orig)):
            return "emptied", stable, 1.0
        share = share_differing(orig, rewrite)
        return ("identical" if share <= 0.001 else "minor" if share <= 0.02 else "damaged"), stable, share
    except (subprocess.TimeoutExpired, ValueError, OSError) as e:
        print(f"{src}: {e}", file=sys.stderr)
        return "emptied", False, 1.0


def keep(svgdump, src, kind, stable, folder):
    """Copies the original, both rewrites and both renders of a file worth looking at."""
    name = os.path.splitext(os.path.basename(src))[0]
    dst = os.path.join(folder, f"{kind}{'' if stable else '-unstable'}-{name}")
    shutil.copy(src, dst + ".0.svg")
    subprocess.run([svgdump, "--rewrite", src, dst + ".1.svg"], capture_output=True, timeout=120)
    subprocess.run([svgdump, "--rewrite", dst + ".1.svg", dst + ".2.svg"], capture_output=True, timeout=120)
    render(src, dst + ".0.png")
    render(dst + ".1.svg", dst + ".1.png")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("svgdump")
    ap.add_argument("folder")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--worst", type=int, default=25)
    ap.add_argument("--list")
    ap.add_argument("--keep")
    ap.add_argument("--exclude", action="append", default=[])
    args = ap.parse_args()
    files = []
    for d, dirs, names in os.walk(args.folder):
        dirs[:] = [x for x in dirs if x not in args.exclude]
        files += [os.path.join(d, f) for f in names if f.endswith(".svg")]
    files.sort()
    if not files:
        print(f"no .svg files under {args.folder}")
        return 2
    svgdump = os.path.abspath(args.svgdump)
    with tempfile.TemporaryDirectory(prefix=f"svgcorpus{os.getpid()}") as tmp:
        with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
            results = list(pool.map(judge, [svgdump] * len(files), files, [tmp] * len(files), chunksize=4))
    counts = {k: 0 for k in ("identical", "minor", "damaged", "emptied", "skipped")}
    unstable = []
    for f, (kind, stable, share) in zip(files, results):
        counts[kind] += 1
        if not stable and kind != "skipped":
            unstable.append(f)
    if args.list:
        with open(args.list, "w") as out:
            for f, (kind, stable, share) in zip(files, results):
                out.write(f"{kind}\t{share * 100:.2f}\t{'stable' if stable else 'unstable'}\t{f}\n")
    judged = len(files) - counts["skipped"]
    bad = sorted(((share, f, kind) for f, (kind, _, share) in zip(files, results)
                  if kind in ("damaged", "emptied")), reverse=True)
    for share, f, kind in bad[:args.worst]:
        print(f"{kind:8} {share * 100:6.2f}%  {os.path.relpath(f, args.folder)}")
    for f in unstable[:args.worst]:
        print(f"unstable          {os.path.relpath(f, args.folder)}")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        for f, (kind, stable, _) in zip(files, results):
            if kind in ("damaged", "emptied") or (not stable and kind != "skipped"):
                keep(svgdump, f, kind, stable, args.keep)
    good = counts["identical"] + counts["minor"]
    print(f"{judged} judged ({counts['skipped']} skipped: the judge cannot render them): "
          f"{counts['identical']} identical, {counts['minor']} minor, {counts['damaged']} damaged, "
          f"{counts['emptied']} emptied; {len(unstable)} unstable; "
          f"{100.0 * good / max(judged, 1):.1f} % identical or minor, "
          f"{100.0 * (judged - len(unstable)) / max(judged, 1):.1f} % stable")
    return 0


if __name__ == "__main__":
    sys.exit(main())
