#!/usr/bin/python3
"""Round-trip check of SVG files: read and write each with `svgdump --rewrite`, render the
original and the rewrite with rsvg-convert at the original's size on white, and count the pixels
whose largest channel difference exceeds 8 of 255.

  identical: at most 0.1 % of the pixels differ; minor: at most 2 %; broken: more; failed: the
  rewrite or a render failed.  stable: writing the rewrite once more gives the same bytes.

usage: svg_roundtrip.py SVGDUMP FOLDER [--floor-identical N] [--floor-stable N] [--verbose]
Exit status 1 when a floor is not reached."""
import argparse
import concurrent.futures
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png_rgb(path):
    """Decodes an 8-bit RGB or RGBA PNG (what rsvg-convert writes) into (width, height, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6):
                raise ValueError("unsupported PNG")
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        filt, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b, c = prev[x], prev[x - channels] if x >= channels else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
        prev = line
    return width, height, rows


def render(svg, png, size=None):
    cmd = ["rsvg-convert", "--background-color=white", "-o", png]
    if size:
        cmd += ["-w", str(size[0]), "-h", str(size[1])]
    res = subprocess.run(cmd + [svg], capture_output=True, timeout=60)
    return res.returncode == 0 and os.path.exists(png)


def differing_share(a, b):
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb) or wa * ha == 0:
        return 1.0
    bad = 0
    for la, lb in zip(ra, rb):
        bad += sum(1 for k in range(0, len(la), 3)
                   if max(abs(la[k] - lb[k]), abs(la[k + 1] - lb[k + 1]), abs(la[k + 2] - lb[k + 2])) > 8)
    return bad / (wa * ha)


def judge(svgdump, src, tmp):
    name = os.path.splitext(os.path.basename(src))[0]
    out1, out2 = os.path.join(tmp, name + ".1.svg"), os.path.join(tmp, name + ".2.svg")
    subprocess.run([svgdump, "--rewrite", src, out1], capture_output=True, timeout=60)
    if not os.path.exists(out1):
        return "failed", False, 1.0
    subprocess.run([svgdump, "--rewrite", out1, out2], capture_output=True, timeout=60)
    stable = os.path.exists(out2) and open(out1, "rb").read() == open(out2, "rb").read()
    png0, png1 = os.path.join(tmp, name + ".0.png"), os.path.join(tmp, name + ".1.png")
    if not render(src, png0):
        return "failed", stable, 1.0
    orig = read_png_rgb(png0)
    # At its own size when that is the original's (forcing a size resamples a drawing whose
    # size is not a whole number of pixels, such as 30mm), else forced to the original's.
    rewrite = read_png_rgb(png1) if render(out1, png1) else None
    if rewrite is None or rewrite[:2] != orig[:2]:
        if not render(out1, png1, (orig[0], orig[1])):
            return "failed", stable, 1.0
        rewrite = read_png_rgb(png1)
    share = differing_share(orig, rewrite)
    kind = "identical" if share <= 0.001 else "minor" if share <= 0.02 else "broken"
    return kind, stable, share


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("svgdump")
    ap.add_argument("folder")
    ap.add_argument("--floor-identical", type=int, default=0)
    ap.add_argument("--floor-stable", type=int, default=0)
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    # Under CI (CI set) a missing probe folder or judge fails the test; elsewhere it is skipped.
    missing = 1 if os.environ.get("CI") else 77
    if not os.path.isdir(args.folder):
        print(f"{'missing' if missing == 1 else 'skipped'}: no probe folder {args.folder}")
        return missing
    if subprocess.run(["which", "rsvg-convert"], capture_output=True).returncode != 0:
        print("skipped: rsvg-convert is not installed (librsvg2-bin)")
        return missing
    files = sorted(f for f in os.listdir(args.folder) if f.endswith(".svg"))
    counts = {"identical": 0, "minor": 0, "broken": 0, "failed": 0}
    stable = 0
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda f: judge(args.svgdump, os.path.join(args.folder, f), tmp),
                                    files))
        for f, (kind, st, share) in zip(files, results):
            counts[kind] += 1
            stable += st
            if args.verbose or kind != "identical" or not st:
                print(f"{f}: {kind} {share * 100:.2f}%{'' if st else ' unstable'}")
    print(f"{len(files)} files: {counts['identical']} identical, {counts['minor']} minor, "
          f"{counts['broken']} broken, {counts['failed']} failed; {stable} stable")
    ok = counts["identical"] >= args.floor_identical and stable >= args.floor_stable
    if not ok:
        print(f"below floor: identical {args.floor_identical}, stable {args.floor_stable}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
