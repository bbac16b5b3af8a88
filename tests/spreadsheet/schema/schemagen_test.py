#!/usr/bin/python3
"""The schema generator's own checks.

    schemagen_test.py SCHEMAGEN.py BUILD_DIR

- a table error stops the generator with FILE:LINE of the faulty entry;
- the generated unit compiles (the build did) and a build after no change regenerates nothing.
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # (table text of a family, expected line, expected words)
    ('[[class]]\nname = "TCT_A"\nattributes = [\n  { name = "x", kind = "integer" },\n]\n', 4,
     "unknown kind"),
    ('[[class]]\nname = "TCT_A"\n\n[[class]]\nname = "TCT_B"\nchildren = [\n'
     '  { name = "a", class = "TCT_A" },\n  { name = "b", class = "TCT_Nope" },\n]\n', 8,
     "unknown class TCT_Nope"),
    ('[[enum]]\nname = "TST_X"\nvalues = ["a", "a"]\n', 2, "twice"),
    ('[[class]]\nname = "TCT_A"\nchildren = [\n  { name = "a", class = "TCT_A" },\n]\n', 2,
     "holds itself"),
    ('[[class]\nname = "TCT_A"\n', 1, "error"),
    ('[[class]]\nname = "TCT_A"\nchildren = [\n  { name = "x", form = "mixed", kinds = [\n'
     '    { name = "a", class = "TCT_No" }] },\n]\n', 4, "needs a name and a known class"),
    ('[[class]]\nname = "TCT_A"\nchildren = [\n  { class = "TEG_No", form = "group" },\n]\n', 4,
     "unknown class"),
    ('[[enum]]\nname = "TST_X"\nvalues = ["a"]\nidents = { b = "stxB" }\n', 2, "not a value"),
    ('[[class]]\nname = "TCT_A"\n\n[[class]]\nname = "TCT_B"\nchoice = "clear"\nchildren = [\n'
     '  { name = "a", class = "TCT_A", form = "lazy" },\n  { name = "b", class = "TCT_A" },\n]\n', 9,
     "alternatives of a choice are lazy"),
    ('[[class]]\nname = "TCT_A"\nattributes = [\n  { name = "x", kind = "int", model = true },\n]\n',
     4, "model needs a class model"),
]


def main(argv):
    gen, build = argv[1], argv[2]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "unit.toml"), "w") as f:
            f.write('[unit]\nnamespace = "t"\nprefix = "T"\nfamilies = ["F"]\n\n'
                    '[namespaces]\nmain = { uris = ["urn:t"] }\n')
        for text, line, words in CASES:
            with open(os.path.join(tmp, "F.toml"), "w") as f:
                f.write(text)
            r = subprocess.run([sys.executable, gen, os.path.join(tmp, "unit.toml"),
                                os.path.join(tmp, "out")], capture_output=True, text=True)
            want = f"F.toml:{line}: error:"
            if r.returncode != 1 or want not in r.stderr or words not in r.stderr:
                print(f"expected '{want} ... {words}', got rc {r.returncode}: {r.stderr!r}")
                failed = True
    r = subprocess.run(["ninja", "-C", build, "-n", "zv_schema_sml", "zv_schema_docprops",
                        "zv_schema_dml", "zv_schema_drawing"],
                       capture_output=True, text=True)
    if "Generating" in r.stdout:
        print("a build without changes would regenerate:\n" + r.stdout)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
