"""Drawing helpers for the form templates: each call appends one element of our SVG dialect.

Lengths are drawing units at 96 per inch; text is Arial (Helvetica on printers without it).
"""

from xml.sax.saxutils import escape, quoteattr

A4_W = 793.7  # 210 mm
A4_H = 1122.5  # 297 mm
MM = 96 / 25.4

FONT = "Arial"
LINE = "#000000"
GRID = "#808080"
FIELD_FILL = "#EEF3FA"  # placeholder tint: shows where a field lies in the editor and images
NBSP = "&#160;"  # a blank that the reader keeps: label texts print nothing until filled

# A 1 x 1 transparent PNG: an image object exists only with image data.
EMPTY_PNG = ("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR4nGNg"
             "AAIAAAUAAXpeqz8AAAAASUVORK5CYII=")


def num(v):
    """A length as the shortest text: 12, 12.5, 90.7."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


class Form:
    def __init__(self, width, height, title, samples=None):
        self.width, self.height, self.title = width, height, title
        self.parts = []
        self.depth = 1
        self.samples = samples  # id -> text: a filled-in copy for the review images

    def slot(self, x, y, id, size=10, bold=False, anchor=None, **kw):
        """A text the program fills by id; it prints nothing until it is filled."""
        sample = self.samples.get(id) if self.samples else None
        self.text(x, y, escape(sample) if sample else NBSP, size=size, id=id, bold=bold,
                  anchor=anchor, raw=True, **kw)

    def _add(self, text):
        self.parts.append("  " * self.depth + text)

    def attrs(self, **kw):
        out = []
        for k, v in kw.items():
            if v is None:
                continue
            k = {"cls": "class", "qv_localId": "qv:localId", "font_family": "font-family",
                 "font_size": "font-size", "font_weight": "font-weight",
                 "text_anchor": "text-anchor", "stroke_width": "stroke-width",
                 "stroke_dasharray": "stroke-dasharray", "fill_opacity": "fill-opacity"}.get(k, k)
            out.append(f"{k}={quoteattr(num(v) if isinstance(v, float) else str(v))}")
        return " ".join(out)

    def comment(self, text):
        self._add(f"<!-- {text} -->")

    def group(self, id=None, **kw):
        self._add(f"<g {self.attrs(id=id, **kw)}>".replace("<g >", "<g>"))
        self.depth += 1

    def end_group(self):
        self.depth -= 1
        self._add("</g>")

    def rect(self, x, y, w, h, id=None, fill="none", stroke=LINE, sw=0.75, **kw):
        self._add(f"<rect {self.attrs(id=id, x=float(x), y=float(y), width=float(w), height=float(h), fill=fill, stroke=stroke, stroke_width=float(sw) if stroke != 'none' else None, **kw)}/>")

    def line(self, x1, y1, x2, y2, id=None, stroke=LINE, sw=0.75, **kw):
        self._add(f"<line {self.attrs(id=id, x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), stroke=stroke, stroke_width=float(sw), **kw)}/>")

    def polygon(self, points, id=None, fill=LINE, stroke="none", **kw):
        pts = " ".join(f"{num(x)},{num(y)}" for x, y in points)
        self._add(f"<polygon {self.attrs(id=id, points=pts, fill=fill, stroke=stroke, **kw)}/>")

    def text(self, x, y, s, size=7, id=None, bold=False, anchor=None, fill=LINE, raw=False, **kw):
        body = s if raw else escape(s)
        self._add(f"<text {self.attrs(id=id, x=float(x), y=float(y), font_family=FONT, font_size=float(size), font_weight='bold' if bold else None, text_anchor=anchor, fill=fill, **kw)}>{body}</text>")

    def lines(self, x, y, rows, size=7, id=None, bold=False, step=None, **kw):
        """A text of several lines, one span per line."""
        step = step or size * 1.2
        spans = "".join(f"<tspan x={quoteattr(num(x))} y={quoteattr(num(y + i * step))}>{escape(r)}</tspan>"
                        for i, r in enumerate(rows))
        self._add(f"<text {self.attrs(id=id, x=float(x), y=float(y), font_family=FONT, font_size=float(size), font_weight='bold' if bold else None, fill=LINE, **kw)}>{spans}</text>")

    def field(self, id, x, y, w, h=16, kind="TEdit", size=11, values=None, **kw):
        """A fill-in field: the document view puts a live control of class `kind` here."""
        self._add(f"<qv:control {self.attrs(id=id, x=float(x), y=float(y), width=float(w), height=float(h), font_family=FONT, font_size=float(size), fill=FIELD_FILL, value=kind, values=values, **kw)}/>")

    def button(self, id, x, y, w, caption, h=16):
        self._add(f"<qv:control {self.attrs(id=id, x=float(x), y=float(y), width=float(w), height=float(h), font_family=FONT, font_size=9.0, fill='#D8D8D8', value='TButton', values=f'Text = {chr(39)}{caption}{chr(39)}')}/>")

    def barcode(self, id, x, y, w, h, value=""):
        """A Code 39 barcode (type 4) that the label printing fills."""
        if self.samples and id in self.samples:
            value = self.samples[id]
        self._add(f"<qv:ctrlBarCode {self.attrs(id=id, x=float(x), y=float(y), width=float(w), height=float(h), type=4, value=value, font_family=FONT, font_size=9.0)}/>")

    def image(self, id, x, y, w, h):
        self._add(f"<image {self.attrs(id=id, x=float(x), y=float(y), width=float(w), height=float(h), href=EMPTY_PNG)}/>")

    def svg(self, generator):
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                f"<!-- {escape(self.title)}. Generated by {generator}; change that script, not this file. -->\n"
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" '
                f'width="{num(self.width)}" height="{num(self.height)}" '
                f'viewBox="0 0 {num(self.width)} {num(self.height)}">\n')
        return head + "\n".join(self.parts) + "\n</svg>\n"
