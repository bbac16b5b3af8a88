#!/usr/bin/python3
"""Blurred objects against rsvg-convert: a drawing of 200 objects 1,000 units a side, each with
the same Gaussian blur, written to PDF by our svg2pdf and by `rsvg-convert -f pdf`, and to PNG
by our svgrender and by `rsvg-convert`. Each side runs once as a fresh process (the peer takes
about 100 s and 3 GB for the PDF); CPU time (user and system) and peak memory are printed with
the ratios ours / rsvg-convert. The sides must agree: both PDFs pass `qpdf --check`, and the pages (rasterised by
pdftoppm) and the images are compared by ImageMagick's PSNR, at least KFloor dB.
Usage: blur.py BUILD_DIR [OBJECTS]"""
import os, subprocess, sys, tempfile

KFloor = 25.0  # dB: both sides show the same soft shapes; blurs differ in their kernels
build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
svg2pdf = os.path.join(build, "tools/svg2pdf/svg2pdf")
svgrender = os.path.join(build, "tools/svgrender/svgrender")


def drawing(path):
    """COUNT squares of 1,000 units in a grid of 20 columns, 100 units apart, each coloured by its
    place, all under one blur of 8 units; the drawing's size in units."""
    width, height = 1000 + 100 * 19 + 200, 1200 + 100 * ((count + 19) // 20)
    with open(path, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">\n'
                '<filter id="b"><feGaussianBlur stdDeviation="8"/></filter>\n')
        for i in range(count):
            x, y = 100 + 100 * (i % 20), 100 + 100 * (i // 20)
            colour = f"#{(40 + 10 * (i % 20)) % 256:02x}{(200 - 15 * (i // 20)) % 256:02x}{(37 * i) % 256:02x}"
            f.write(f'<rect x="{x}" y="{y}" width="1000" height="1000" fill="{colour}" '
                    f'fill-opacity="0.3" filter="url(#b)"/>\n')
        f.write("</svg>\n")
    return width, height


def measured(command, runs=1):
    cpu, peak = [], []
    for _ in range(runs):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        p = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        err = p.stderr.read()
        _, status, usage = os.wait4(p.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        if code not in (0, 3):
            sys.exit(f"{command[0]} failed ({code}): {err.decode(errors='replace')}")
        cpu.append(usage.ru_utime + usage.ru_stime)
        peak.append(usage.ru_maxrss / 1024)
    return sorted(cpu)[runs // 2], sorted(peak)[runs // 2]


def psnr(a, b, size):
    """PSNR of two images compared at SIZE on white, in dB (inf when equal)."""
    flat = []
    for image in (a, b):
        out = image + ".flat.png"
        subprocess.run(["convert", image, "-resize", f"{size}!", "-background", "white",
                        "-flatten", out], check=True)
        flat.append(out)
    run = subprocess.run(["compare", "-metric", "PSNR", *flat, "null:"], capture_output=True,
                         text=True)
    text = run.stderr.split()[0] if run.stderr.split() else "0"
    return float("inf") if text == "inf" else float(text)


def row(name, ours, peer, agree):
    print(f"{name}: ours {ours[0]:.2f} s CPU, {ours[1]:.0f} MB peak; rsvg-convert "
          f"{peer[0]:.2f} s, {peer[1]:.0f} MB")
    checked = "equal" if agree else "DIFFER"
    print(f"summary: pdf {name}: ours/peer cpu {ours[0] / peer[0]:.3f}  checked: {checked}")
    print(f"summary: pdf {name}: ours/peer peak {ours[1] / peer[1]:.3f}  checked: {checked}")


with tempfile.TemporaryDirectory() as tmp:
    svg = os.path.join(tmp, "blur.svg")
    width, height = drawing(svg)
    files = {k: os.path.join(tmp, k) for k in ("ours.pdf", "peer.pdf", "ours.png", "peer.png")}
    ours = measured([svg2pdf, svg, files["ours.pdf"]])
    peer = measured(["rsvg-convert", "-f", "pdf", "-o", files["peer.pdf"], svg])
    ok = all(subprocess.run(["qpdf", "--check", files[k]], capture_output=True).returncode in (0, 3)
             for k in ("ours.pdf", "peer.pdf"))
    for k in ("ours", "peer"):
        subprocess.run(["pdftoppm", "-r", "24", "-png", "-singlefile", files[k + ".pdf"],
                        os.path.join(tmp, k + "-page")], check=True)
    size = f"{width // 10}x{height // 10}"
    pages = psnr(os.path.join(tmp, "ours-page.png"), os.path.join(tmp, "peer-page.png"), size)
    print(f"{count} blurred objects, PDF pages compared at 24 dpi: PSNR {pages:.1f} dB")
    row(f"{count} blurred objects to PDF", ours, peer, ok and pages >= KFloor)
    ours = measured([svgrender, svg, files["ours.png"]])
    peer = measured(["rsvg-convert", "-o", files["peer.png"], svg])
    images = psnr(files["ours.png"], files["peer.png"], size)
    print(f"{count} blurred objects, images compared: PSNR {images:.1f} dB")
    row(f"{count} blurred objects to PNG", ours, peer, images >= KFloor)
    sys.exit(0 if ok and pages >= KFloor and images >= KFloor else 1)
