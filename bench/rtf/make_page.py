#!/usr/bin/python3
# Writes the benchmark's page: 2,000 formatted paragraphs and 200 tables (LibreOffice turns it
# into RTF of about 10 MB).  make_page.py OUT.html
import sys

words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
styles = ["<b>%s</b>", "<i>%s</i>", "<u>%s</u>", "<s>%s</s>", '<span style="color:#c00000">%s</span>',
          '<span style="font-size:10.5pt">%s</span>', "x<sup>%s</sup>", "H<sub>%s</sub>", "%s é € ł Ж"]
out = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Bench</title></head><body>']
for p in range(2000):
    spans = []
    for s in range(80):
        text = " ".join(words[(p + s + k) % len(words)] for k in range(4))
        spans.append(styles[(p + s) % len(styles)] % text)
    out.append("<p>Paragraph %d: %s</p>" % (p, " ".join(spans)))
    if p % 10 == 9:
        rows = "".join("<tr>%s</tr>" % "".join("<td>Cell %d.%d.%d</td>" % (p, r, c) for c in range(3))
                       for r in range(3))
        out.append('<table border="1">%s</table>' % rows)
out.append("</body></html>")
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(out))
