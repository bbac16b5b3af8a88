#!/usr/bin/python3
"""Instructions of one start to the settled window, by cost centre: the program and the minimal
window under callgrind, all threads together.

    callgrind.py PROGRAM PEER [first|later] [KEEP_DIR]

Each side runs once under valgrind's callgrind on a private Xvfb display with ZV_SETTLED set, as
startup.py runs them (a fresh HOME for a first start; for a later start a HOME the side has
started in before), and stops once it has printed its settled line. The instructions (Ir) of
the whole process and of the cost centres below are printed for both sides with their ratio;
a centre is the inclusive count of the functions named (the largest when several match). The
callgrind files are kept in KEEP_DIR when given. Instructions are the figure to trust on a
loaded machine; startup.py gives the times.
"""

import pathlib
import re
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import startup  # noqa: E402

# (caption, function names whose inclusive counts make the centre). Centres overlap: the font
# engines are counted inside the window, the controls and the paint that made them.
CENTRES = [
    ("loader (start-up relocations)", ["_dl_start"]),
    ("lazy binding", ["_dl_runtime_resolve_xsave", "_dl_runtime_resolve_xsavec"]),
    ("application object", ["QApplication::QApplication(int&, char**, int)"]),
    ("fontconfig set-up (FcInit)", ["FcInitLoadConfigAndFonts"]),
    ("Qt's font database", ["QFontconfigDatabase::populateFontDatabase()"]),
    ("font fallbacks", ["QFontconfigDatabase::fallbacksForFamily("]),
    ("font engines", ["QFontconfigDatabase::fontEngine(QFontDef const&, void*)"]),
    ("  of which fontconfig matching", ["QFontconfigDatabase::setupFontEngine("]),
    ("main window", ["TfrmMain::TfrmMain("]),
    ("  fill-in controls", ["TQvSVGImage::InsertControls()"]),
    ("  line edits made", ["QLineEdit::QLineEdit(QString const&, QWidget*)"]),
    ("windows shown", ["QWidget::setVisible(bool)"]),
    ("painting (all widgets)", ["QWidgetRepaintManager::paintAndFlush()"]),
    ("  the drawing", ["TQvSVGImage::paintEvent(QPaintEvent*)"]),
    ("    text measuring", ["TQvGDIFmx::TextSize("]),
    ("    strokes", ["QPainter::strokePath(QPainterPath const&, QPen const&)"]),
    ("  line edits", ["QLineEdit::paintEvent(QPaintEvent*)"]),
    ("data folder made or checked", ["MakeDataFolder("]),
    ("database opened", ["TDM1::OpenSound("]),
]

LINE = re.compile(r"^\s*([\d,]+)\s+\([^)]*\)\s+\*?\s*(.*)$")


def run_side(program, display, home, out, later):
    if later:
        startup.start_once([program], display, home)
    env = startup.environment(display, home)
    p = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program],
                         env=env, cwd=home, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    try:
        line = startup.read_line(p)
        if not line.startswith("settled "):
            raise startup.Failure(f"{program}: no settled window under callgrind ({line!r})")
    finally:
        p.stdin.close()
    if p.wait() != 0:
        raise startup.Failure(f"{program}: ended with {p.returncode} under callgrind")


def inclusive(out):
    """{function name: inclusive Ir} and the program's total, from callgrind_annotate."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(out)],
                          capture_output=True, text=True, check=True).stdout
    counts, total = {}, 0
    for line in text.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        value, rest = int(m[1].replace(",", "")), m[2]
        if rest.startswith("PROGRAM TOTALS"):
            total = value
            continue
        name = rest.split(":", 1)[1] if ":" in rest else rest
        name = re.sub(r" \[[^\]]*\]$", "", name)
        if re.search(r"'\d+$", name):  # a recursive entry, counted in its outer one
            continue
        counts[name] = max(counts.get(name, 0), value)
    return counts, total


def centre(counts, names):
    return max((v for n, v in counts.items() for want in names if n.startswith(want)),
               default=0)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, peer = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    kind = sys.argv[3] if len(sys.argv) > 3 else "first"
    keep = pathlib.Path(sys.argv[4]) if len(sys.argv) > 4 else None
    if kind not in ("first", "later"):
        sys.exit(__doc__)
    for tool in ("Xvfb", "valgrind", "callgrind_annotate"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    startup.TIMEOUT = 900.0  # callgrind runs some fifty times slower
    try:
        with startup.display_session("zvcallgrind") as (work, display):
            results = {}
            for name, exe in (("ours", program), ("peer", peer)):
                out = (keep or work) / f"callgrind.{kind}.{name}"
                out.parent.mkdir(parents=True, exist_ok=True)
                run_side(exe, display, work / f"{name}-home", out, kind == "later")
                results[name] = inclusive(out)
            (ours, ours_total), (peer_counts, peer_total) = results["ours"], results["peer"]
            print(f"instructions (Ir) of a {kind} start to the settled window, all threads")
            print(f"{'':34}{'ours':>14}{'peer':>14}")
            print(f"{'whole process':34}{ours_total:14,}{peer_total:14,}"
                  f"   ratio {ours_total / peer_total:.2f}")
            for caption, names in CENTRES:
                a, b = centre(ours, names), centre(peer_counts, names)
                if a or b:
                    print(f"{caption:34}{a:14,}{b:14,}")
    except startup.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
