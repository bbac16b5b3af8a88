#!/usr/bin/python3
"""Writes the document and label templates the program carries into resources/templates/.

    /usr/bin/python3 tools/templates/make_templates.py [--review DIR]

With --review it also writes drawings for the review images into DIR: each waybill copy with
its own marks, and each label layout filled with made-up contents (render_docs.sh paints them).
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import cmr  # noqa: E402
import deliverynote  # noqa: E402
import labels  # noqa: E402
import samples  # noqa: E402
import waybill  # noqa: E402

OUT = HERE.parent.parent / "resources" / "templates"
GENERATOR = "tools/templates/make_templates.py"


def templates():
    forms = {"QvWaybill.svg": waybill.make(), "QvCMR.svg": cmr.make(),
             "QvDeliveryNote.svg": deliverynote.make()}
    for name, layout in labels.LAYOUTS.items():
        forms[name] = layout()
    return forms


def review():
    forms = {f"QvWaybill-{i + 1}.svg": waybill.make(i) for i in range(4)}
    for name, layout in labels.LAYOUTS.items():
        forms[name] = layout(samples.WAYBILL)
    return forms


def write(folder, forms):
    folder.mkdir(parents=True, exist_ok=True)
    for name, form in forms.items():
        (folder / name).write_text(form.svg(GENERATOR), encoding="utf-8")
        print(folder / name)


def main():
    write(OUT, templates())
    if len(sys.argv) == 3 and sys.argv[1] == "--review":
        write(pathlib.Path(sys.argv[2]), review())


if __name__ == "__main__":
    main()
