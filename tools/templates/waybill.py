"""The domestic waybill (fraktsedel): four copies on one drawing, told apart by the marks that
the document shows per copy (left margin id and text, receipts, stamp and codes)."""

from svgform import A4_H, A4_W, GRID, NBSP, Form

L, R = 90.7, 751.7  # content edges; the left strip holds the copy mark, the right one buttons
MID = 421.0
COLS = [158, 43, 45, 187, 66, 82, 80]  # line up with the floating goods list
ROWS, ROW_H = 20, 20.0
BTN_X, BTN_W = 755.0, 36.0


def col_x(c):
    """Left edge of goods column c (1-based)."""
    return L + sum(COLS[: c - 1])


def box(f, x, y, w, h, caption):
    f.rect(x, y, w, h)
    f.text(x + 3, y + 8, caption, size=6.5)


def boxed_field(f, id, x, y, w, caption, h=30, size=11):
    box(f, x, y, w, h, caption)
    f.field(id, x + 3, y + 11, w - 6, size=size)


def check(f, id, x, y, caption):
    f.field(id, x, y, 12, 12, kind="TCheckBox")
    f.text(x + 16, y + 10, caption, size=8)


def header(f, copy):
    f.text(130, 46, "FRAKTSEDEL", size=24, bold=True)
    f.text(131, 62, "Inrikes transport", size=9)
    f.text(131, 78, "Blad", size=9)
    f.text(155, 78, str((copy or 0) + 1), size=9, id="lblPage")
    f.text(131, 100, "EJ GENOMSKRIVNING", size=9, bold=True, **Marks(copy)("lblTiEjGenomskrivning"))
    boxed_field(f, "edZorvNr", MID, 18, 190, "Fraktsedelnummer", h=32, size=14)
    boxed_field(f, "edUtskriftDat", MID + 190, 18, R - MID - 190, "Datum", h=32)
    boxed_field(f, "edAvsRef", MID, 50, 165, "Avsändarens referens")
    boxed_field(f, "edMotRef", MID + 165, 50, R - MID - 165, "Mottagarens referens")
    boxed_field(f, "edTranspFrtg", MID, 80, R - MID, "Transportföretag")


def margin_strip(f, copy):
    mark, text, _ = COPIES[copy or 0]
    f.image("imgLogo", 18, 18, 68, 68)
    f.text(52, 160, mark, size=30, bold=True, anchor="middle", id="lblLMargId")
    f.lines(22, 185, text, size=8.5, id="lblLMargText")


def parties(f):
    top = 116.0
    # Screen-only tints behind the blocks the register buttons belong to.
    f.rect(L - 3, top - 3, MID - L + 3, 102, id="rectSender", fill="#E3EEFA", stroke="none")
    f.rect(L - 3, top + 97, MID - L + 3, 102, id="rectReceiver", fill="#E3EEFA", stroke="none")
    for y, who, p in ((top, "Avsändare", "edAvs"), (top + 96, "Mottagare", "edMot")):
        box(f, L, y, MID - L, 66, who + " (namn, adress, postnummer och ort)")
        f.field(p + "Adr1", L + 3, y + 11, MID - L - 6)
        f.field(p + "Adr2", L + 3, y + 29, MID - L - 6)
        f.field(p + "Postnummer", L + 3, y + 47, 60)
        f.field(p + "Ort", L + 67, y + 47, MID - L - 70)
        w = (MID - L) / 3
        boxed_field(f, p + "Tfn", L, y + 66, w, "Telefon")
        boxed_field(f, p + "GAN", L + w, y + 66, w, "Kundnummer")
        boxed_field(f, p + ("PallregNr" if p == "edAvs" else "RegNr"), L + 2 * w, y + 66, w,
                    "Pallreg.nr")
    f.button("btnSaveSender", BTN_X, top + 11, BTN_W, "Spara")
    f.button("btnSaveReceiver", BTN_X, top + 107, BTN_W, "Spara")


def delivery(f):
    top = 116.0
    boxed_field(f, "edBestOrt", MID, top, R - MID, "Bestämmelseort")
    box(f, MID, top + 30, R - MID, 36, "Fraktbetalare")
    check(f, "cbAvsBet", MID + 6, top + 46, "Avsändaren")
    check(f, "cbMotBet", MID + 116, top + 46, "Mottagaren")
    check(f, "cbAnnanBet", MID + 226, top + 46, "Annan")
    box(f, MID, top + 66, R - MID, 30, "Avisering")
    check(f, "cbAvisTfn", MID + 6, top + 80, "Tfn")
    check(f, "cbAvisFax", MID + 50, top + 80, "Fax")
    f.field("edAvisering", MID + 94, top + 77, R - MID - 97)
    box(f, MID, top + 96, R - MID, 66, "Leveransadress / leveransanvisningar")
    f.field("edLevAnv1", MID + 3, top + 107, R - MID - 6)
    f.field("edLevAnv2", MID + 3, top + 125, R - MID - 6)
    box(f, MID, top + 162, R - MID, 30, "Efterkrav")
    f.text(MID + 4, top + 186, "Belopp kr", size=7)
    f.field("edEfterkravKr", MID + 42, top + 173, 100)
    f.text(MID + 152, top + 186, "Bank-/Plusgiro", size=7)
    f.field("edGironr", MID + 206, top + 173, R - MID - 209)


GOODS_TOP = 314.0
HEAD_H = 28.0


def row_y(r):
    return GOODS_TOP + HEAD_H + (r - 1) * ROW_H


def goods(f):
    bottom = row_y(ROWS + 1)
    # Screen-only marks under the table: the row being edited and the dangerous-goods area.
    f.rect(L - 3, row_y(1) - 3.5, R - L + 6, ROW_H + 7, id="rectGoods", fill="#FFF4C8",
           stroke="none")
    f.rect(L, row_y(10), R - L, bottom - row_y(10), id="rectDangerous", fill="#FBE3E0",
           stroke="none", visibility="hidden")
    captions = [["Godsmärkning"], ["Antal", "kolli"], ["Kolli-", "slag"],
                ["Varuslag / innehåll"], ["Varunr"], ["Bruttovikt", "kg"], ["Volym", "m³"]]
    f.rect(L, GOODS_TOP, R - L, bottom - GOODS_TOP, sw=1)
    f.line(L, GOODS_TOP + HEAD_H, R, GOODS_TOP + HEAD_H)
    for c in range(1, 8):
        x = col_x(c)
        if c > 1:
            f.line(x, GOODS_TOP, x, bottom, stroke=GRID, sw=0.5)
        f.lines(x + 3, GOODS_TOP + (11 if len(captions[c - 1]) > 1 else 17), captions[c - 1],
                size=7.5, bold=True)
    for r in range(2, ROWS + 1):
        f.line(L, row_y(r), R, row_y(r), stroke=GRID, sw=0.4)
    for r in range(1, ROWS + 1):
        for c in range(1, 8):
            f.field(f"edC{c}R{r}", col_x(c) + 2, row_y(r) + 1.5, COLS[c - 1] - 4)
    f.button("btnSaveGoods", BTN_X, row_y(1) + 1.5, BTN_W, "Spara")
    dangerous(f)
    totals(f, bottom)


def dangerous(f):
    top = row_y(10)
    f.text(L + 4, top + 12, "Farligt gods: UN-nummer, officiell transportbenämning, klass, "
           "förpackningsgrupp, antal och slag av kolli, mängd", size=8, bold=True,
           id="lblFarligt", visibility="hidden")
    f.field("memFarligt", L + 3, top + 16, R - L - 6, row_y(ROWS + 1) - top - 19, kind="TMemo",
            size=16, visibility="hidden")
    f.button("btnSaveDangerous", BTN_X, top + 16, BTN_W, "Spara")


def totals(f, y):
    f.rect(L, y, R - L, 22, sw=1)
    f.text(col_x(2) - 6, y + 15, "Summa", size=9, bold=True, anchor="end")
    for c, id in ((2, "fmCount"), (6, "fmWeight"), (7, "fmVolume")):
        f.text(col_x(c + 1) - 4, y + 15, "0", size=11, bold=True, anchor="end", id=id)


# The copies in printing order: left-margin id and text, and the marks each shows.
COPIES = [
    ("Ti", ["Transport-", "instruktion", "(registrerings-", "underlag)"],
     {"lblStamp", "lblKoder", "lblTiA_Arrow", "lblTiEjGenomskrivning", "lineTiA_H1",
      "lineTiA_H2", "polyTiArrowCode"}),
    ("Tu", ["Transport-", "företagets", "utlämnings-", "kvitto"],
     {"lblA_Viktigt", "lblTuM_Kvittens", "lblTuM_Datum", "lblTuM_Namnteckning",
      "lblTuM_AviserasNamn", "lblTuM_AviserasDatum", "lblTuM_AviserasKlocka",
      "lblTuM_AviserasSign", "lblTuM_Mottagen", "lineTuM_Mid", "lineTuM_H1", "lineTuM_H2"}),
    ("M", ["Mottagarens", "blad"],
     {"lblTuM_Kvittens", "lblTuM_Datum", "lblTuM_Namnteckning", "lblTuM_AviserasNamn",
      "lblTuM_AviserasDatum", "lblTuM_AviserasKlocka", "lblTuM_AviserasSign",
      "lblTuM_Mottagen", "lblM_Kontant", "lineTuM_Mid", "lineTuM_H1", "lineTuM_H2"}),
    ("A", ["Avsändarens", "blad"],
     {"lblStamp", "lblKoder", "lblTiA_Arrow", "lineTiA_H1", "lineTiA_H2", "polyTiArrowCode"}),
]


class Marks:
    """Visibility of the copy marks: all hidden in the template, the copy's own shown in a
    review image of one copy."""

    def __init__(self, copy):
        self.shown = COPIES[copy][2] if copy is not None else set()

    def __call__(self, id):
        return {"id": id, "visibility": None if id in self.shown else "hidden"}


def copy_marks(f, top, copy):
    """The part of the sheet that differs between the four copies."""
    h = 150.0
    f.rect(L, top, R - L, h)
    m = Marks(copy)
    # Transport instruction and sender's copy: signature, stamp and service codes.
    f.text(L + 4, top + 10, "Avsändarens underskrift och stämpel", size=7, **m("lblStamp"))
    f.line(L + 10, top + 100, MID - 10, top + 100, **m("lineTiA_H1"))
    f.text(MID + 4, top + 10, "Koder för tilläggstjänster (fylls i av transportföretaget)",
           size=7, **m("lblKoder"))
    f.line(MID + 10, top + 60, R - 10, top + 60, **m("lineTiA_H2"))
    f.polygon([(MID + 12, top + 112), (MID + 40, top + 112), (MID + 40, top + 104),
               (MID + 56, top + 118), (MID + 40, top + 132), (MID + 40, top + 124),
               (MID + 12, top + 124)], **m("polyTiArrowCode"))
    f.text(MID + 64, top + 122, "Transportföretaget registrerar sändningen med dessa koder",
           size=7.5, bold=True, **m("lblTiA_Arrow"))
    # Carrier's delivery receipt and receiver's copy: receipt and notification.
    f.line(MID, top, MID, top + h, **m("lineTuM_Mid"))
    f.text(L + 4, top + 12, "KVITTENS", size=9, bold=True, **m("lblTuM_Kvittens"))
    f.text(L + 4, top + 26, "Ovanstående gods mottaget i gott skick", size=8,
           **m("lblTuM_Mottagen"))
    f.line(L + 10, top + 96, MID - 10, top + 96, **m("lineTuM_H1"))
    f.text(L + 10, top + 106, "Datum", size=7, **m("lblTuM_Datum"))
    f.text(L + 90, top + 106, "Mottagarens namnteckning och namnförtydligande", size=7,
           **m("lblTuM_Namnteckning"))
    f.text(MID + 4, top + 12, "Aviserad", size=9, bold=True, **m("lblTuM_AviserasNamn"))
    f.line(MID + 10, top + 60, R - 10, top + 60, **m("lineTuM_H2"))
    f.text(MID + 10, top + 70, "Datum", size=7, **m("lblTuM_AviserasDatum"))
    f.text(MID + 110, top + 70, "Klockan", size=7, **m("lblTuM_AviserasKlocka"))
    f.text(MID + 210, top + 70, "Sign.", size=7, **m("lblTuM_AviserasSign"))
    f.text(L + 4, top + 136, "VIKTIGT! Anteckna synlig skada eller minskning på kvittot vid "
           "utlämningen.", size=7.5, bold=True, **m("lblA_Viktigt"))
    f.text(MID + 10, top + 122, "Kontant betalt kr ..............................", size=9,
           bold=True, **m("lblM_Kontant"))


def footer(f, top):
    box(f, L, top, MID - L, 44, "Transportföretagets anteckningar")
    box(f, MID, top, R - MID, 44, "Mottaget för transport (datum, sign.)")
    f.lines(L, top + 60, [
        "Transporten utförs enligt Allmänna bestämmelser för transport- och logistikföretags "
        "uppdrag (NSAB 2015) och transportföretagets villkor.",
        "Avsändaren ansvarar för att uppgifterna är riktiga och att farligt gods är deklarerat "
        "enligt ADR-S."], size=7)


def make(copy=None):
    """The template; with a copy index (0 to 3) a review drawing of that copy."""
    f = Form(A4_W, A4_H, "Waybill (fraktsedel), A4 at 96 units per inch")
    f.button("btnSaveTemplate", 560, 0.5, 92, "Spara som mall")
    f.button("btnEditDoc", 656, 0.5, 96, "Ändra dokument")
    margin_strip(f, copy)
    header(f, copy)
    parties(f)
    delivery(f)
    goods(f)
    copy_marks(f, row_y(ROWS + 1) + 30, copy)
    footer(f, row_y(ROWS + 1) + 190)
    return f
