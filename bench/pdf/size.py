#!/usr/bin/python3
"""PDF size against rsvg-convert: every drawing of the SVG rendering conformance set written
to PDF by our svg2pdf and by `rsvg-convert -f pdf`. Drawings either side refuses are left out;
both files of every other drawing must pass `qpdf --check` (when installed). Prints the
geometric mean of the size ratios (ours / rsvg-convert; target at most 1) and the largest.
Usage: size.py BUILD_DIR [SET_DIR]; ZV_BENCH_EVERY=N takes every N-th drawing only."""
import math, os, shutil, subprocess, sys, tempfile

build = sys.argv[1]
root = os.path.dirname(os.path.abspath(__file__))
svgset = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "../../../shared/conformance/svg-render")
svg2pdf = os.path.join(build, "tools/svg2pdf/svg2pdf")
qpdf = shutil.which("qpdf")
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(svgset) for f in fs if f.endswith(".svg"))
files = files[:: max(1, int(os.environ.get("ZV_BENCH_EVERY", "1")))]
if not files:
    sys.exit(f"no drawings under {svgset}")
ratios, failed = [], 0
with tempfile.TemporaryDirectory() as tmp:
    ours, peer = os.path.join(tmp, "ours.pdf"), os.path.join(tmp, "peer.pdf")
    for svg in files:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        a = subprocess.run([svg2pdf, svg, ours], capture_output=True, env=env, timeout=60)
        b = subprocess.run(["rsvg-convert", "-f", "pdf", "-o", peer, svg], capture_output=True, timeout=60)
        if a.returncode or b.returncode or not os.path.exists(ours) or not os.path.exists(peer):
            continue
        for pdf in (ours, peer) if qpdf else ():
            if subprocess.run([qpdf, "--check", pdf], capture_output=True).returncode not in (0, 3):
                print(f"qpdf refuses {pdf} of {svg}", file=sys.stderr)
                failed += 1
        ratios.append((os.path.getsize(ours) / os.path.getsize(peer), os.path.relpath(svg, svgset)))
        os.remove(ours); os.remove(peer)
if not ratios:
    sys.exit("no drawing written by both sides")
mean = math.exp(sum(math.log(r) for r, _ in ratios) / len(ratios))
worst = max(ratios)
print(f"pdf size: {len(ratios)} of {len(files)} drawings written by both sides")
print(f"ratio ours / rsvg-convert: geometric mean {mean:.2f}, largest {worst[0]:.2f} ({worst[1]})")
sys.exit(1 if failed else 0)
