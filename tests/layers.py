#!/usr/bin/python3
"""The folders of the libraries and the program stand on one another in one order: a file
includes headers of its own folder and of the folders below it, never of one above it.

    layers.py SOURCE_DIR

The order: platform/ below the two libraries, graphics/ and spreadsheet/ beside each other
(neither includes the other), app/ on top; inside each, its folders in the ranks below (a folder
includes those of lower rank; folders of one rank may include each other). Reads every
#include "..." and #include <...> of platform/, graphics/, spreadsheet/ and app/ (*.h, *.cpp; a
quoted relative one such as "../shell/X.h" resolved from the including file's folder first, as
the compiler does) and, for an included "ui_NAME.h", the custom widget headers of
resources/ui/NAME.ui (the generated header includes them for the source). Prints each include
that points upwards or sideways, and each folder without a place in the order, and exits 1;
exits 0 when there is none. Before the tree, it checks itself on a small tree with such
includes."""

import pathlib
import posixpath
import re
import sys
import tempfile

# The libraries in their order; two of one rank may not include each other.
LIBRARIES = {"platform": 0, "graphics": 1, "spreadsheet": 1, "app": 2}

# The folders of each library, lower rank first. A sub-folder belongs to its folder (qt/ to the
# folder it renders for, dml/drawing to dml), but for the schema units of spreadsheet/schema/,
# which stand on the model or below it.
RANKS = {
    "platform": {"rtl": 0, "xml": 1, "zip": 1, "db": 1, "mail": 1, "gui": 1},
    "graphics": {
        "foundation": 0,
        "model": 1,
        "formula": 2,
        "css": 3,
        "svg": 4,
        "render": 5,
        "pdf": 6,
        "controls": 7,
        "editor": 8,
        "services": 9,
    },
    "spreadsheet": {
        "foundation": 0,
        "schema/docprops": 1,
        "schema/sml": 1,
        "schema/xlink": 1,
        "model": 2,
        "cells": 3,
        "formula": 4,
        "richtext": 4,
        "schema/dml": 5,
        "schema/chart": 6,
        "schema/pivot": 6,
        "io": 7,
        "api": 8,
    },
    # The data module finds its folder through the settings, and the options window makes a
    # new database: settings and data include each other.
    "app": {
        "common": 0,
        "settings": 1,
        "data": 1,
        "registers": 2,
        "documents": 3,
        "print": 4,
        "shell": 5,
    },
}

# Folders of one library's rank that still may not include each other.
APART = {("platform", "xml"), ("platform", "zip"), ("platform", "db"), ("platform", "mail"),
         ("platform", "gui")}

# Includes the order still allows against its ranks, with the reason: each a debt to pay.
KNOWN = {}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"]+)"|<([^>]+)>)', re.M)
UI_HEADER = re.compile(r"<header>([^<]+)</header>")


def place(path):
    """'spreadsheet/schema/dml/x.h' -> ('spreadsheet', 'schema/dml'), 'app/common/X.h' ->
    ('app', 'common'); None for a path outside the libraries and the program."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] not in LIBRARIES:
        return None
    if parts[0] == "spreadsheet" and parts[1] == "schema" and len(parts) > 3:
        return parts[0], "schema/" + parts[2]
    return parts[0], parts[1]


def resolve(root, rel, target, quoted):
    """The include as a path from root: a quoted name found beside the including file (the
    compiler looks there first) or one that climbs ("../shell/M.h") is taken from the file's
    folder, any other from the root (the include path)."""
    if not quoted:
        return target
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


def upward(here, there):
    """Why a file of folder HERE may not include a header of folder THERE, or None."""
    (lib, folder), (tlib, tfolder) = here, there
    if (lib, folder) == (tlib, tfolder):
        return None
    if lib != tlib:
        if LIBRARIES[tlib] < LIBRARIES[lib]:
            return None
        return "which stands beside it" if LIBRARIES[tlib] == LIBRARIES[lib] else \
            "which stands above it"
    mine, theirs = RANKS[lib][folder], RANKS[tlib][tfolder]
    if theirs < mine:
        return None
    if theirs == mine and (lib, folder) not in APART:
        return None
    return "which stands above it" if theirs > mine else "which stands beside it"


def problems(root, known=KNOWN):
    """Every upward, sideways or unknown include under root, as lines of text."""
    found = []
    for top in LIBRARIES:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            rel = source.relative_to(root).as_posix()
            here = place(rel)
            if here is None or here[1] not in RANKS[here[0]]:
                found.append(f"{rel}: folder {'/'.join(rel.split('/')[:2])}/ has no place in "
                             f"the order")
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for m in INCLUDE.finditer(text):
                line_no = text.count("\n", 0, m.start()) + 1
                target = m.group(1) or m.group(2)
                targets = [resolve(root, rel, target, m.group(1) is not None)]
                ui = re.fullmatch(r"ui_(\w+)\.h", target)
                if ui:
                    targets = ui_headers(root, ui.group(1))
                for t in targets:
                    there = place(t)
                    if there is None:
                        continue
                    if there[1] not in RANKS[there[0]]:
                        found.append(f"{rel}:{line_no}: includes {t} of a folder outside the "
                                     f"order")
                        continue
                    why = upward(here, there)
                    if why and (here, there) not in known:
                        via = f" (through {target})" if ui else ""
                        found.append(f"{rel}:{line_no}: {'/'.join(here)}/ includes {t}{via}, "
                                     f"{why}")
    return found


def self_check():
    """The check finds an upward include in angle brackets, one that climbs by a relative path,
    one through a window layout, one from the workbook model into the cell store above it,
    one between the two libraries, one from a library into the program, one between two
    platform folders, and a new folder; it passes what points down."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        files = {
            "app/common/A.h": '#include "app/common/B.h"\n#include <app/shell/frmMain.h>\n'
                              '#include <vector>\n#include "platform/rtl/Utf8.h"\n',
            "app/data/D.cpp": '#include "app/settings/S.h"\n#include "app/shell/M.h"\n',
            "app/common/R.h": '#include "B.h"\n#include "../common/B.h"\n#include "../shell/M.h"\n',
            "app/print/P.cpp": '#include "ui_frmX.h"\n',
            "app/extra/E.cpp": "",
            "resources/ui/frmX.ui": "<ui><header>app/shell/Box.h</header></ui>",
            "spreadsheet/model/W.h": '#include "spreadsheet/foundation/F.h"\n'
                                     '#include "spreadsheet/cells/XLSCellMMU5.h"\n',
            "spreadsheet/cells/C.cpp": '#include "spreadsheet/model/W.h"\n'
                                       '#include <graphics/model/G.h>\n',
            "spreadsheet/schema/pivot/P.h": '#include "spreadsheet/schema/dml/D.h"\n'
                                            '#include "spreadsheet/io/X.h"\n',
            "graphics/render/Q.cpp": '#include "graphics/render/qt/QC.h"\n'
                                     '#include "app/common/A.h"\n',
            "platform/zip/Z.cpp": '#include "platform/rtl/U.h"\n#include "platform/db/T.h"\n',
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        got = problems(root, {})
        wanted = ["app/common/A.h:2:", "app/common/R.h:3:", "app/data/D.cpp:2:", "app/extra/E.cpp:",
                  "app/print/P.cpp:1:", "graphics/render/Q.cpp:2:", "platform/zip/Z.cpp:2:",
                  "spreadsheet/cells/C.cpp:2:", "spreadsheet/model/W.h:2:",
                  "spreadsheet/schema/pivot/P.h:2:"]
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
    print("platform/, graphics/, spreadsheet/, app/: every include points to the folder itself or "
          "one below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
