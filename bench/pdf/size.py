#!/usr/bin/python3
"""PDF size against rsvg-convert: every drawing of the SVG rendering conformance set written
to PDF by our svg2pdf and by `rsvg-convert -f pdf`. Drawings either side refuses are left out;
both files of every other drawing must pass `qpdf --check`.

The drawings are reported in two groups, since the two sides store pictures differently:
vector-only drawings (neither file holds an image) and drawings with images (filters, group
layers and pictures come as images on one side or both). Image bytes (image streams and their
soft masks as stored) are summed apart. Embedded font programs are counted apart too: ours sets
the standard fonts without embedding them, while the peer embeds subsets, so the vector-only
group is also given with font programs left out of both sides.

Prints geometric means of the ratios ours / rsvg-convert (targets: vector-only at most 1,
with images at most 1.5) and the largest of each group.
Usage: size.py BUILD_DIR [SET_DIR]; ZV_BENCH_EVERY=N takes every N-th drawing only;
ZV_BENCH_LIST=FILE writes one line per drawing (sizes, image and font bytes of both sides)."""
import json, math, os, shutil, subprocess, sys, tempfile

build = sys.argv[1]
root = os.path.dirname(os.path.abspath(__file__))
svgset = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "../../../shared/conformance/svg-render")
svg2pdf = os.path.join(build, "tools/svg2pdf/svg2pdf")
qpdf = shutil.which("qpdf")
if not qpdf:
    sys.exit("qpdf is needed to take the files apart")
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(svgset) for f in fs if f.endswith(".svg"))
files = files[:: max(1, int(os.environ.get("ZV_BENCH_EVERY", "1")))]
if not files:
    sys.exit(f"no drawings under {svgset}")


def parts(pdf):
    """(image bytes, font program bytes, image count) of a PDF, stream lengths as stored."""
    run = subprocess.run([qpdf, "--json", "--json-key=qpdf", "--json-stream-data=none", pdf],
                         capture_output=True, text=True)
    if run.returncode not in (0, 3):  # 3: warnings only
        sys.exit(f"qpdf cannot take {pdf} apart: {run.stderr}")
    out = run.stdout
    objects = json.loads(out)["qpdf"][1]

    def length(d):
        n = d.get("/Length", 0)
        if isinstance(n, str):  # "5 0 R"
            n = objects.get("obj:" + n, {}).get("value", 0)
        return int(n)

    fonts = set()
    def walk(v):
        if isinstance(v, dict):
            for k, x in v.items():
                if k in ("/FontFile", "/FontFile2", "/FontFile3") and isinstance(x, str):
                    fonts.add("obj:" + x)
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)
    for o in objects.values():
        walk(o.get("value", o.get("stream", {}).get("dict")))
    image = font = count = 0
    for key, o in objects.items():
        if "stream" not in o:
            continue
        d = o["stream"]["dict"]
        if d.get("/Subtype") == "/Image":
            image += length(d)
            count += 1
        elif key in fonts:
            font += length(d)
    return image, font, count


def gmean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else float("nan")


rows, failed = [], 0
with tempfile.TemporaryDirectory() as tmp:
    ours, peer = os.path.join(tmp, "ours.pdf"), os.path.join(tmp, "peer.pdf")
    for svg in files:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        a = subprocess.run([svg2pdf, svg, ours], capture_output=True, env=env, timeout=60)
        b = subprocess.run(["rsvg-convert", "-f", "pdf", "-o", peer, svg], capture_output=True, timeout=60)
        # svg2pdf exits 3 when it wrote the file with something left out (named on stderr).
        if a.returncode not in (0, 3) or b.returncode or not os.path.exists(ours) or not os.path.exists(peer):
            continue
        for pdf in (ours, peer):
            if subprocess.run([qpdf, "--check", pdf], capture_output=True).returncode not in (0, 3):
                print(f"qpdf refuses {pdf} of {svg}", file=sys.stderr)
                failed += 1
        rows.append((os.path.relpath(svg, svgset), os.path.getsize(ours), os.path.getsize(peer),
                     *parts(ours), *parts(peer)))
        os.remove(ours); os.remove(peer)
if not rows:
    sys.exit("no drawing written by both sides")
if os.environ.get("ZV_BENCH_LIST"):
    with open(os.environ["ZV_BENCH_LIST"], "w") as f:
        f.write("drawing ours peer ours_image ours_font ours_images peer_image peer_font peer_images\n")
        for r in rows:
            f.write(" ".join(str(x) for x in r) + "\n")

vector = [r for r in rows if r[5] == 0 and r[8] == 0]
pictured = [r for r in rows if r[5] or r[8]]
print(f"pdf size: {len(rows)} of {len(files)} drawings written by both sides")


def report(name, group, ratio):
    if not group:
        print(f"{name}: none")
        return
    ratios = [(ratio(r), r[0]) for r in group]
    worst = max(ratios)
    print(f"{name}: {len(group)} drawings, ours / rsvg-convert geometric mean "
          f"{gmean([x for x, _ in ratios]):.2f}, largest {worst[0]:.2f} ({worst[1]})")


report("vector-only", vector, lambda r: r[1] / r[2])
report("vector-only, font programs left out", vector, lambda r: (r[1] - r[4]) / (r[2] - r[7]))
report("with images", pictured, lambda r: r[1] / r[2])
ours_image = sum(r[3] for r in pictured)
peer_image = sum(r[6] for r in pictured)
print(f"image bytes (drawings with images): ours {ours_image} in {sum(r[5] for r in pictured)} "
      f"images, rsvg-convert {peer_image} in {sum(r[8] for r in pictured)} images, "
      f"ratio {ours_image / max(1, peer_image):.2f}")
print(f"the rest of those files: ours {sum(r[1] - r[3] for r in pictured)}, "
      f"rsvg-convert {sum(r[2] - r[6] for r in pictured)} bytes")
report("all drawings", rows, lambda r: r[1] / r[2])
sys.exit(1 if failed else 0)
