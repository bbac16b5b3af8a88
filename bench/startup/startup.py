#!/usr/bin/python3
"""Start-up to a settled main window: the program against two minimal Qt window programs.

    startup.py PROGRAM PEER [FORM] [RUNS]

PEER shows an empty titled main window; FORM the same window holding one label and one line
edit, so that it sets up fonts and draws text as the program does (the peer the CPU target is
set against). Each figure is printed with both peers' beside it.

Both run on a private Xvfb display (started in a temporary folder, stopped by its process id)
with ZV_SETTLED set: each prints "settled <window id> <size>" once its main window has been
painted and its event loop has nothing pending, then waits for stdin to end. A run counts only
when that line came and xwininfo finds the window mapped at that size. Timed per run: wall time
from the start to the line, CPU time (user + system) and page faults of the process up to the
line (it stops there). First start: a fresh HOME and XDG folders, so the program makes its data
folder, tables and templates (checked). Later start: a HOME the program has started in before.
The sides alternate; medians of RUNS (default 7) and the ratios ours / peer are printed (with
"summary:" rows for bench/run.sh), and the sync calls of a first start are counted with strace
where it is installed.
"""

import contextlib
import os
import pathlib
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = "1920x1200x24"
TIMEOUT = 60.0


class Failure(Exception):
    pass


def start_display(work):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten",
                             "tcp"], pass_fds=(w,), cwd=work, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number


def stop_display(xvfb):
    """Stops the Xvfb that start_display began, if any."""
    if not xvfb:
        return
    xvfb.send_signal(signal.SIGTERM)
    try:
        xvfb.wait(10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


@contextlib.contextmanager
def display_session(prefix):
    """A temporary folder and a private Xvfb display started in it, as (work, display); the
    display is stopped and the folder removed when the block ends, however it ends."""
    work = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
    xvfb = None
    try:
        xvfb, display = start_display(work)
        yield work, display
    finally:
        stop_display(xvfb)
        shutil.rmtree(work, ignore_errors=True)


def environment(display, home):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "DBUS_"))}
    env.update(DISPLAY=display, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               XDG_RUNTIME_DIR=str(home / "run"), QT_QPA_PLATFORM="xcb", LANG="sv_SE.UTF-8",
               LC_ALL="sv_SE.UTF-8", ZV_SETTLED="1")
    (home / "run").mkdir(mode=0o700, parents=True, exist_ok=True)
    return env


def start_once(argv, display, home, wrap=()):
    """One start to the settled window: (wall s, cpu s, faults); checks the window."""
    env = environment(display, home)
    t0 = time.perf_counter()
    p = subprocess.Popen(list(wrap) + argv, env=env, cwd=home, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = read_line(p)
        wall = time.perf_counter() - t0
        m = re.fullmatch(r"settled (0x[0-9a-f]+) (\d+)x(\d+)", line.strip())
        if not m:
            raise Failure(f"{argv[0]}: no settled window (printed {line!r})")
        info = subprocess.run(["xwininfo", "-id", m[1]], env=env, capture_output=True,
                              text=True).stdout
        if ("Map State: IsViewable" not in info or f"Width: {m[2]}" not in info
                or f"Height: {m[3]}" not in info):
            raise Failure(f"{argv[0]}: window {m[1]} is not shown:\n{info}")
    finally:
        p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise Failure(f"{argv[0]}: ended with {p.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def read_line(p):
    import selectors
    sel = selectors.DefaultSelector()
    sel.register(p.stdout, selectors.EVENT_READ)
    if not sel.select(TIMEOUT):
        p.kill()
        p.wait()
        raise Failure(f"{p.args[0]}: no settled window within {TIMEOUT:.0f} s")
    return p.stdout.readline()


def check_first_start(home):
    data = home / "Documents/Quenvo/Zorvand5/Data"
    for f in ("Receivers.dat", "Zorvand/Doc.dat", "CMR/Doc.dat", "Eget/Doc.dat", "QvWaybill.svg",
              "Zorvand.ini"):
        if not (data / f).is_file():
            raise Failure(f"the first start did not make {f}")


def count_syncs(program, display, work):
    if not shutil.which("strace"):
        return None
    home = work / "strace-home"
    out = work / "strace.txt"
    start_once([program], display, home, ["strace", "-f", "-c", "-o", str(out)])
    calls = {}
    for line in out.read_text().splitlines():
        cols = line.split()
        if cols and cols[-1] in ("fsync", "fdatasync", "syncfs", "sync", "sync_file_range"):
            calls[cols[-1]] = int(cols[3])
    return calls


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, peer = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    rest = sys.argv[3:]
    form = str(pathlib.Path(rest.pop(0)).resolve()) if rest and not rest[0].isdigit() else None
    runs = int(rest[0]) if rest else 7
    for tool in ("Xvfb", "xwininfo"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    try:
        with display_session("zvstartup") as (work, display):
            sides = {"ours": program, "peer": peer}
            if form:
                sides["form"] = form
            later = {name: work / f"{name}-later" for name in sides}
            for name, exe in sides.items():  # the later starts' homes, and warm caches
                start_once([exe], display, later[name])
            check_first_start(later["ours"])
            results = {(kind, name): [] for kind in ("first", "later") for name in sides}
            for i in range(runs):
                for name, exe in sides.items():
                    home = work / f"{name}-first-{i}"
                    results["first", name].append(start_once([exe], display, home))
                    if name == "ours":
                        check_first_start(home)
                    shutil.rmtree(home)
                    results["later", name].append(start_once([exe], display, later[name]))
            report(results, runs, list(sides))
            syncs = count_syncs(program, display, work)
            if syncs is not None:
                print("sync calls of a first start (strace):",
                      ", ".join(f"{k} {v}" for k, v in sorted(syncs.items())) or "none")
    except Failure as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    return 0


NAMES = {"ours": "ours", "peer": "empty window", "form": "label and edit"}


def report(results, runs, names):
    print(f"start-up to a settled window, medians of {runs} (load {os.getloadavg()[0]:.1f}; "
          "peers: an empty main window, and one holding a label and a line edit)")
    summary = []
    for kind in ("first", "later"):
        print(f"{kind + ' start':24}{'wall ms':>10}{'CPU ms':>10}{'faults':>10}")
        med = {}
        for name in names:
            rows = results[kind, name]
            med[name] = [statistics.median(r[k] for r in rows) for k in range(3)]
            w, c, f = med[name]
            print(f"{'  ' + NAMES[name]:24}{w * 1e3:10.1f}{c * 1e3:10.1f}{f:10.0f}")
        for peer in names[1:]:
            ratio = [o / p if p else float("inf") for o, p in zip(med["ours"], med[peer])]
            target = ("   (targets: wall <= 2, CPU <= 2.5)"
                      if kind == "first" and peer == names[-1] else "")
            print(f"{'  ours / ' + NAMES[peer]:24}{ratio[0]:10.2f}{ratio[1]:10.2f}"
                  f"{ratio[2]:10.2f}{target}")
            # Rows for bench/run.sh's table; every run was checked (each window shown at its size).
            item = f"{kind} start" + ("" if peer == "peer" else " (label and edit window)")
            for measure, r in (("wall", ratio[0]), ("cpu", ratio[1])):
                summary.append(f"summary: startup {item}: ours/peer {measure} {r:.3f}"
                               "  checked: equal")
    for line in summary:
        print(line)


if __name__ == "__main__":
    sys.exit(main())
