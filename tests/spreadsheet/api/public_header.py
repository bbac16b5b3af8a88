#!/usr/bin/python3
"""The spreadsheet component's header stays narrow: the model behind it is included by the
sources that need it, not by every reader of workbooks.

    public_header.py SOURCE_DIR

Follows every #include "..." of spreadsheet/api/Tabulon5.h that names a file of the tree, and of
those files in turn, and fails when more project headers come in than LIMIT (a new one is named
so it can be moved behind a forward declaration, or LIMIT raised on purpose). It also fails when
a file of app/ includes anything of spreadsheet/ other than the component's header. Before the
tree, it checks itself on a small tree."""

import pathlib
import re
import sys
import tempfile

HEADER = "spreadsheet/api/Tabulon5.h"
# The project headers the component's header pulls in today: the workbook and worksheet, the
# structure-edit options and cell areas they take, the model's small utility headers and the
# two runtime headers (format settings, streams).
LIMIT = 8

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def pulled_in(root, header):
    """Every project header header includes, directly or through others (header not counted)."""
    seen = set()
    todo = [header]
    while todo:
        path = root / todo.pop()
        if not path.is_file():
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target not in seen and target != header and (root / target).is_file():
                seen.add(target)
                todo.append(target)
    return sorted(seen)


def app_includes(root):
    """Includes of spreadsheet/ headers other than the component's in app/, as lines of text."""
    found = []
    for source in sorted((root / "app").rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            if target.startswith("spreadsheet/") and target != HEADER:
                line_no = text.count("\n", 0, m.start()) + 1
                rel = source.relative_to(root).as_posix()
                found.append(f"{rel}:{line_no}: includes {target}; the program reads workbooks "
                             f"through {HEADER} only")
    return found


def self_check():
    """A chain of includes is followed once around a cycle; missing and system files are not
    counted; an app file reaching past the component is found."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        files = {
            HEADER: '#include "a/A.h"\n#include <vector>\n#include "gen/Missing.h"\n',
            "a/A.h": '#include "a/B.h"\n',
            "a/B.h": f'#include "a/A.h"\n#include "{HEADER}"\n',
            "a/C.h": "",
            "app/x/R.cpp": f'#include "{HEADER}"\n#include "spreadsheet/model/M.h"\n',
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        got = pulled_in(root, HEADER)
        reach = app_includes(root)
        if got != ["a/A.h", "a/B.h"] or len(reach) != 1 or not reach[0].startswith("app/x/R.cpp:2:"):
            print("self-check failed:", got, reach)
            return False
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not self_check():
        return 1
    root = pathlib.Path(sys.argv[1])
    if not (root / HEADER).is_file():
        print(f"{HEADER} not found under {root}")
        return 1
    headers = pulled_in(root, HEADER)
    reach = app_includes(root)
    print(f"{HEADER} pulls in {len(headers)} project headers (at most {LIMIT}):")
    for h in headers:
        print("  " + h)
    for line in reach:
        print(line)
    if len(headers) > LIMIT:
        print(f"{len(headers)} > {LIMIT}: declare what the new header brought in, or include it "
              "in the sources that need it")
        return 1
    return 1 if reach else 0


if __name__ == "__main__":
    sys.exit(main())
