#!/usr/bin/python3
"""The program's folders stand on one another in one order: a file of app/ includes headers of
its own folder and of the folders before it, never of one after it.

    app_layers.py SOURCE_DIR

Reads every #include "app/..." of app/**/*.{h,cpp} (a relative one such as "../shell/X.h"
resolved from the including file's folder first, as the compiler does) and, for an included "ui_NAME.h", the custom
widget headers of resources/ui/NAME.ui (the generated header includes them for the source).
Prints each include that points upwards and exits 1; exits 0 when there is none. Before the
tree, it checks itself on a small tree with upward includes (one by a relative path) and one
unknown folder."""

import pathlib
import posixpath
import re
import sys
import tempfile

# Lower rank first. Folders of one rank may include each other: the data module finds its
# folder through the settings, and the options window makes a new database.
RANKS = {
    "common": 0,
    "settings": 1,
    "data": 1,
    "registers": 2,
    "documents": 3,
    "print": 4,
    "shell": 5,
}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
UI_HEADER = re.compile(r"<header>([^<]+)</header>")


def folder_of(path):
    """'app/X/...' -> 'X', anything else -> None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "app" else None


def resolve(root, rel, target):
    """The include as a path from root: a name found beside the including file (the compiler
    looks there first) or one that climbs ("../shell/M.h") is taken from the file's folder, any
    other from the root (the include path)."""
    here = posixpath.dirname(rel)
    beside = posixpath.normpath(posixpath.join(here, target))
    if target.startswith(("./", "../")) or (root / beside).is_file():
        return beside
    return target


def ui_headers(root, name):
    ui = root / "resources" / "ui" / (name + ".ui")
    if not ui.is_file():
        return []
    return UI_HEADER.findall(ui.read_text(encoding="utf-8"))


def problems(root):
    """Every upward or unknown include under root/app, as lines of text."""
    found = []
    app = root / "app"
    for source in sorted(app.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        rel = source.relative_to(root).as_posix()
        here = folder_of(rel)
        if here not in RANKS:
            found.append(f"{rel}: folder app/{here}/ has no place in the order")
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        for line_no, target in ((text.count("\n", 0, m.start()) + 1, m.group(1))
                                for m in INCLUDE.finditer(text)):
            targets = [resolve(root, rel, target)]
            ui = re.fullmatch(r"ui_(\w+)\.h", target)
            if ui:
                targets = ui_headers(root, ui.group(1))
            for t in targets:
                there = folder_of(t)
                if there is None:
                    continue
                if there not in RANKS:
                    found.append(f"{rel}:{line_no}: includes {t} of a folder outside the order")
                elif RANKS[there] > RANKS[here]:
                    via = f" (through {target})" if ui else ""
                    found.append(f"{rel}:{line_no}: app/{here}/ includes {t}{via}, "
                                 f"which stands above it")
    return found


def self_check():
    """The check finds an upward include, one that climbs by a relative path, one through a
    window layout, and a new folder."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        files = {
            "app/common/A.h": '#include "app/common/B.h"\n',
            "app/data/D.cpp": '#include "app/settings/S.h"\n#include "app/shell/M.h"\n',
            "app/common/R.h": '#include "B.h"\n#include "../common/B.h"\n#include "../shell/M.h"\n',
            "app/print/P.cpp": '#include "ui_frmX.h"\n',
            "app/extra/E.cpp": "",
            "resources/ui/frmX.ui": "<ui><header>app/shell/Box.h</header></ui>",
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        got = problems(root)
        wanted = ["app/common/R.h:3:", "app/data/D.cpp:2:", "app/extra/E.cpp:",
                  "app/print/P.cpp:1:"]
        if len(got) != len(wanted) or any(not g.startswith(w) for g, w in zip(sorted(got), wanted)):
            print("self-check failed:", *got, sep="\n  ")
            return False
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not self_check():
        return 1
    found = problems(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    if found:
        return 1
    print("app/: every include points to the folder itself or one below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
