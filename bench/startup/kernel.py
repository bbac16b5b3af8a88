#!/usr/bin/python3
"""The kernel's share of one start to the settled window: system calls by thread and by call,
the paths the file-name calls ask for, and page faults by the mapping they land in.

    kernel.py PROGRAM PEER [first|later]

Each side runs once under `strace -f` (the calls are counted, not timed: strace slows every
call) and, where perf works, once under `perf record -e page-faults -c 1 -d` (every fault with
its address, placed in the mapping that holds it: the main heap, other anonymous memory, or a
file). Both on a private Xvfb display as startup.py runs them. Counts, not times: the CPU
figures come from startup.py, and the time a call costs from `perf trace -s` if needed.
"""

import collections
import pathlib
import re
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import startup  # noqa: E402

CALL = re.compile(r"^(\d+)\s+(?:<\.\.\. )?([a-z_0-9]+)[( ]")
PATH_CALLS = ("openat", "newfstatat", "statx", "access", "readlink", "stat", "lstat")
# Folders folded into one line when counting the paths asked for.
FOLD = re.compile(r"^(/usr/share/fonts|/usr/share/fontconfig|/etc/fonts|/usr/share/icons/[^/]+"
                  r"|/usr/lib/x86_64-linux-gnu/qt6/plugins/[^/]+|/usr/share/X11/locale"
                  r"|/usr/lib/x86_64-linux-gnu|/lib/x86_64-linux-gnu)/.*")
MAP = re.compile(r"PERF_RECORD_MMAP2? -?\d+/\d+: \[(0x[0-9a-f]+)\((0x[0-9a-f]+)\) @ \S+"
                 r"(?: [^\]]*)?\]: \S+ (.*)$")
FAULT = re.compile(r"^\s*(\d+)\s+([0-9a-f]+)\s*$")


def run(argv, display, home, later, wrap):
    if later:
        startup.start_once(argv, display, home)
    startup.start_once(argv, display, home, wrap)


def syscalls(trace, home):
    by_thread = collections.defaultdict(collections.Counter)
    paths = collections.Counter()
    for line in trace.read_text(errors="replace").splitlines():
        m = CALL.match(line)
        if not m or "resumed>" in line or m[2] in ("exited", "killed"):
            continue
        by_thread[int(m[1])][m[2]] += 1
        if m[2] in PATH_CALLS:
            p = re.search(r'"([^"]*)"', line)
            if p and p[1]:
                path = p[1].replace(str(home), "HOME")
                paths[FOLD.sub(r"\1/*", path)] += 1
    return by_thread, paths


def faults(data, home):
    text = subprocess.run(["perf", "script", "-i", str(data), "--show-mmap-events", "-F",
                           "tid,addr"], capture_output=True, text=True).stdout
    maps, where = [], collections.Counter()
    for line in text.splitlines():
        m = MAP.search(line)
        if m:
            start = int(m[1], 16)
            maps.append((start, start + int(m[2], 16), m[3].strip()))
            continue
        m = FAULT.match(line)
        if not m:
            continue
        addr = int(m[2], 16)
        name = next((n for s, e, n in reversed(maps) if s <= addr < e), "anonymous")
        if name == "[heap]":
            where["main heap"] += 1
        elif "memfd:xorg" in name:
            where["window's backing store (X shared memory)"] += 1
        elif name.startswith("//anon") or name == "anonymous":
            where["anonymous (thread arenas, large blocks, stacks)"] += 1
        else:
            where[name.replace(str(home), "HOME").split("/")[-1]] += 1
    return where


def show(title, ours, peer, limit=25):
    print(f"\n{title}")
    print(f"{'':56}{'ours':>8}{'peer':>8}")
    keys = sorted(set(ours) | set(peer), key=lambda k: -(ours.get(k, 0) + peer.get(k, 0)))
    for k in keys[:limit]:
        print(f"  {k[:54]:54}{ours.get(k, 0):8}{peer.get(k, 0):8}")
    print(f"  {'all':54}{sum(ours.values()):8}{sum(peer.values()):8}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sides = {"ours": str(pathlib.Path(sys.argv[1]).resolve()),
             "peer": str(pathlib.Path(sys.argv[2]).resolve())}
    later = len(sys.argv) > 3 and sys.argv[3] == "later"
    for tool in ("Xvfb", "strace"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    perf = shutil.which("perf") is not None
    calls, paths, pages = {}, {}, {}
    try:
        with startup.display_session("zvkernel") as (work, display):
            for name, exe in sides.items():
                home = work / f"{name}-strace"
                trace = work / f"{name}.strace"
                run([exe], display, home, later, ["strace", "-f", "-o", str(trace)])
                threads, paths[name] = syscalls(trace, home)
                # Threads in the order they first called: the main thread first.
                calls[name] = {f"thread {i}": c for i, (_, c) in enumerate(threads.items())}
                if perf:
                    home = work / f"{name}-perf"
                    data = work / f"{name}.perf"
                    run([exe], display, home, later,
                        ["perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d", "-o",
                         str(data)])
                    pages[name] = faults(data, home)
    except startup.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    kind = "later" if later else "first"
    show(f"system calls of a {kind} start, by thread",
         {t: sum(c.values()) for t, c in calls["ours"].items()},
         {t: sum(c.values()) for t, c in calls["peer"].items()})
    total = {n: sum((collections.Counter(c) for c in calls[n].values()), collections.Counter())
             for n in sides}
    show("system calls by call", total["ours"], total["peer"])
    show("paths asked for by file-name calls", paths["ours"], paths["peer"])
    if pages:
        show("page faults by mapping", pages["ours"], pages["peer"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
