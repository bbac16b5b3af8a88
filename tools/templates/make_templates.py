#!/usr/bin/python3
"""Writes the document and label templates the program carries into resources/templates/.

Run from anywhere: /usr/bin/python3 tools/templates/make_templates.py
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import waybill  # noqa: E402

OUT = HERE.parent.parent / "resources" / "templates"
GENERATOR = "tools/templates/make_templates.py"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    forms = {"QvWaybill.svg": waybill.make()}
    for name, form in forms.items():
        (OUT / name).write_text(form.svg(GENERATOR), encoding="utf-8")
        print(OUT / name)


if __name__ == "__main__":
    main()
