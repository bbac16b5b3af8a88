"""The delivery note (följesedel): one page with delivery address, buyer, 21 goods rows and the
sender's letterhead, which the document writes into drawing texts from the settings."""

from svgform import A4_H, A4_W, GRID, NBSP, Form

L, M, R = 56.0, 400.0, 744.0
# Goods columns left to right, lined up with the floating goods list of layout B: goods type,
# packing mark, count.
COLS = [(4, 460), (1, 148), (2, 80)]
ROWS, ROW_H = 21, 24.0
BTN_X, BTN_W = 748.0, 40.0


def box(f, x, y, w, h, caption):
    f.rect(x, y, w, h)
    f.text(x + 3, y + 8, caption, size=6.5)


def boxed_field(f, id, x, y, w, caption, h=30, size=11):
    box(f, x, y, w, h, caption)
    f.field(id, x + 3, y + 11, w - 6, size=size)


def header(f):
    f.image("imgLogo", 18, 18, 90, 90)
    f.text(125, 50, NBSP, size=22, bold=True, id="lblftglogo", raw=True)
    f.text(R, 46, "FÖLJESEDEL", size=22, bold=True, anchor="end")
    box(f, 480, 60, 132, 34, "Följesedelnummer")
    f.text(484, 86, "1000", size=14, bold=True, id="lblNummer")
    boxed_field(f, "edDatum", 612, 60, R - 612, "Datum", h=34)


def addresses(f, top):
    f.rect(L - 3, top - 3, R - L + 6, 112, id="rectReceiver", fill="#E3EEFA", stroke="none")
    for x, caption, ids in ((L, "Leveransadress", ("edMotAdr1", "edMotAdr2", "edMotPostnummer",
                                                   "edMotOrt")),
                            (M, "Köpare", ("edBuyer", "edBestAdr1", "edBestPostnr",
                                           "edBestOrt"))):
        box(f, x, top, M - L, 72, caption)
        f.field(ids[0], x + 3, top + 12, M - L - 6)
        f.field(ids[1], x + 3, top + 31, M - L - 6)
        f.field(ids[2], x + 3, top + 50, 64)
        f.field(ids[3], x + 71, top + 50, M - L - 74)
    f.rect(L - 3, top + 69, M - L + 3, 36, id="rectSender", fill="#E3EEFA", stroke="none")
    boxed_field(f, "edAvsAdr1", L, top + 72, (M - L) / 2, "Vår referens")
    boxed_field(f, "edErRef", L + (M - L) / 2, top + 72, (M - L) / 2, "Er referens")
    boxed_field(f, "edOrderNr", M, top + 72, (R - M) / 2, "Ordernummer")
    boxed_field(f, "edLevSatt", M + (R - M) / 2, top + 72, (R - M) / 2, "Leveranssätt")
    f.button("btnSaveReceiver", BTN_X, top + 12, BTN_W, "Spara")
    f.button("btnSaveSender", BTN_X, top + 83, BTN_W, "Spara")
    return top + 102


def goods(f, top):
    head = 22.0
    rows_top = top + head
    bottom = rows_top + ROWS * ROW_H
    f.rect(L - 3, rows_top + 4 - 5, R - L + 6, ROW_H + 2, id="rectGoods", fill="#FFF4C8",
           stroke="none")
    f.rect(L, top, R - L, bottom - top, sw=1)
    f.line(L, rows_top, R, rows_top)
    x = L
    for (col, width), caption in zip(COLS, ("Artikel / benämning", "Märkning", "Antal")):
        if x > L:
            f.line(x, top, x, bottom, stroke=GRID, sw=0.5)
        if col == 2:
            f.text(x + width - 4, top + 15, caption, size=8, bold=True, anchor="end")
        else:
            f.text(x + 4, top + 15, caption, size=8, bold=True)
        x += width
    for r in range(1, ROWS + 1):
        y = rows_top + (r - 1) * ROW_H
        if r > 1:
            f.line(L, y, R, y, stroke=GRID, sw=0.4)
        x = L
        for col, width in COLS:
            f.field(f"edC{col}R{r}", x + 2, y + 4, width - 4)
            x += width
    f.button("btnSaveGoods", BTN_X, rows_top + 4, BTN_W, "Spara")
    return bottom


def receipt(f, top):
    box(f, L, top, M - L, 60, "Godset mottaget (datum)")
    box(f, M, top, R - M, 60, "Mottagarens underskrift och namnförtydligande")
    return top + 60


def letterhead(f, top):
    """The sender's block, filled from the settings when a note is started."""
    f.line(L, top, R, top, sw=1)
    y = top + 16
    f.text(L, y, NBSP, size=9, bold=True, id="lblftgadr1", raw=True)
    f.text(L, y + 13, NBSP, size=9, id="lblftgadr2", raw=True)
    f.text(L, y + 26, NBSP, size=9, id="lblftgadr3", raw=True)
    for i, (caption, id) in enumerate((("Telefon", "lblftgtelefon"), ("Fax", "lblftgfax"),
                                        ("E-post", "lblftgepost"))):
        f.text(M, y + 13 * i, caption, size=8, fill="#404040")
        f.text(M + 50, y + 13 * i, NBSP, size=9, id=id, raw=True)


def make():
    f = Form(A4_W, A4_H, "Delivery note (följesedel), A4 at 96 units per inch")
    f.button("btnSaveTemplate", 552, 0.5, 92, "Spara som mall")
    f.button("btnEditDoc", 648, 0.5, 96, "Ändra dokument")
    header(f)
    y = addresses(f, 116.0)
    y = goods(f, y + 12)
    y = receipt(f, y + 12)
    box(f, L, y + 12, R - L, 1028 - y - 12, "Meddelande")
    f.field("memMeddelande", L + 3, y + 24, R - L - 6, 1028 - y - 39, kind="TMemo")
    letterhead(f, 1040.0)
    return f
