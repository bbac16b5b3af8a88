"""The CMR international consignment note: the numbered boxes of the standard form, each with
its caption in two languages ("lbl" + box key + "R1" above, "R2" below), five copies told apart
by the copy caption."""

from svgform import A4_H, A4_W, GRID, NBSP, Form

L, M, R = 68.0, 400.0, 732.0
COLS = [115, 102, 95, 101, 83, 85, 83]  # line up with the floating goods list
ROWS, ROW_H = 6, 22.0
BTN_X, BTN_W = 738.0, 46.0

# Box key: (Swedish caption, English caption). The language workbook may replace them.
CAPTIONS = {
    "1": ("Avsändare (namn, adress, land)", "Sender (name, address, country)"),
    "2": ("Mottagare (namn, adress, land)", "Consignee (name, address, country)"),
    "3": ("Plats för godsets avlämnande (ort, land)",
          "Place of delivery of the goods (place, country)"),
    "4": ("Ort och dag för godsets mottagande (ort, land, datum)",
          "Place and date of taking over the goods (place, country, date)"),
    "5": ("Bifogade dokument", "Documents attached"),
    "6": ("Märkning och nummer", "Marks and Nos"),
    "6A": ("Klass", "Class"),
    "6B": ("Siffra", "Number"),
    "6C": ("Bokstav", "Letter"),
    "6D": ("(ADR)", "(ADR)"),
    "7": ("Antal kolli", "Number of packages"),
    "8": ("Emballage", "Method of packing"),
    "9": ("Varuslag", "Nature of the goods"),
    "10": ("Statistiknummer", "Statistical number"),
    "11": ("Bruttovikt kg", "Gross weight kg"),
    "12": ("Volym m³", "Volume m³"),
    "13": ("Avsändarens instruktioner", "Sender's instructions"),
    "14": ("Betalningsinstruktioner", "Instructions as to payment for carriage"),
    "15": ("Efterkrav", "Cash on delivery"),
    "16": ("Fraktförare (namn, adress, land)", "Carrier (name, address, country)"),
    "17": ("Efterföljande fraktförare (namn, adress, land)",
           "Successive carriers (name, address, country)"),
    "18": ("Fraktförarens reservationer och anmärkningar",
           "Carrier's reservations and observations"),
    "19": ("Att betalas av", "To be paid by"),
    "19A": ("Avsändaren", "Sender"),
    "19B": ("Valuta", "Currency"),
    "19C": ("Mottagaren", "Consignee"),
    "19D": ("Fraktbelopp", "Carriage charges"),
    "19E": ("Avdrag", "Deductions"),
    "19F": ("Tillägg", "Supplementary charges"),
    "19G": ("Övrigt", "Miscellaneous"),
    "19H": ("Att betala", "Total to be paid"),
    "20": ("Särskilda överenskommelser", "Special agreements"),
    "21": ("Upprättad i", "Established in"),
    "21A": ("den", "on"),
    "22": ("Avsändarens underskrift och stämpel", "Signature and stamp of the sender"),
    "23": ("Fraktförarens underskrift och stämpel", "Signature and stamp of the carrier"),
    "24": ("Godset mottaget", "Goods received"),
    "24A": ("Ort", "Place"),
    "24B": ("den", "on"),
}


def caption(f, key, x, y, number=True, size=6.5):
    """The box number and the caption of box `key` in both languages, top line at y."""
    dx = 0
    if number:
        f.text(x, y + 4, key, size=9, bold=True)
        dx = 5 + 5.5 * len(key)
    sv, en = CAPTIONS[key]
    f.text(x + dx, y, sv, size=size, id=f"lbl{key}R1")
    f.text(x + dx, y + size + 1.5, en, size=size, id=f"lbl{key}R2", fill="#404040")


def box(f, key, x, y, w, h):
    f.rect(x, y, w, h)
    caption(f, key, x + 3, y + 7)


def fields(f, ids, x, y, w):
    for i, id in enumerate(ids):
        f.field(id, x + 3, y + 18 + 18 * i, w - 6)


def header(f):
    f.text(125, 58, "CMR", size=30, bold=True)
    f.text(205, 46, "INTERNATIONELL FRAKTSEDEL", size=12, bold=True, id="lblHeadingR1")
    f.text(205, 61, "INTERNATIONAL CONSIGNMENT NOTE", size=12, id="lblHeadingR2")
    f.text(125, 84, "Denna transport är, oavsett andra villkor, underkastad konventionen om "
           "fraktavtalet vid internationell godsbefordran på väg (CMR).", size=7,
           id="lblHeadingAR1")
    f.text(125, 95, "This carriage is subject, notwithstanding any clause to the contrary, to "
           "the Convention on the Contract for the International Carriage of goods by road "
           "(CMR).", size=7, id="lblHeadingAR2", fill="#404040")
    f.text(590, 57, "1.", size=22, bold=True, anchor="end", id="lblPageNo")
    f.text(596, 48, "1 Original", size=11, bold=True, id="lblPageNameR1")
    f.text(596, 62, "1 Original", size=11, id="lblPageNameR2")
    f.image("imgLogo", 18, 18, 90, 90)


def parties(f, top):
    f.rect(L - 3, top - 3, M - L + 3, 98, id="rectSender", fill="#E3EEFA", stroke="none")
    f.rect(L - 3, top + 89, M - L + 3, 98, id="rectReceiver", fill="#E3EEFA", stroke="none")
    box(f, "1", L, top, M - L, 92)
    fields(f, ["SenderAddr1", "SenderAddr2", "SenderAddr3", "SenderAddr4"], L, top, M - L)
    box(f, "2", L, top + 92, M - L, 92)
    fields(f, ["ConsigneeAddr1", "ConsigneeAddr2", "ConsigneeAddr3", "ConsigneeAddr4"], L,
           top + 92, M - L)
    box(f, "3", L, top + 184, M - L, 74)
    fields(f, ["PlaceDel1", "Note1", "Note2"], L, top + 184, M - L)
    box(f, "4", L, top + 258, M - L, 56)
    fields(f, ["PlaceTakeOver1", "DateTakeOver1"], L, top + 258, M - L)
    box(f, "5", L, top + 314, M - L, 56)
    fields(f, ["Documents1", "Documents2"], L, top + 314, M - L)
    box(f, "16", M, top, R - M, 92)
    fields(f, ["Carrier1", "Carrier2", "Carrier3", "Carrier4"], M, top, R - M)
    box(f, "17", M, top + 92, R - M, 92)
    fields(f, ["SuccCarrier1", "SuccCarrier2", "SuccCarrier3"], M, top + 92, R - M)
    box(f, "18", M, top + 184, R - M, 186)
    fields(f, ["Reservations1", "Reservations2", "Reservations3"], M, top + 184, R - M)
    f.button("btnSaveSender", BTN_X, top + 18, BTN_W, "Spara")
    f.button("btnSaveReceiver", BTN_X, top + 110, BTN_W, "Spara")


def col_x(c):
    return L + sum(COLS[: c - 1])


def goods(f, top):
    head = 34.0
    rows_top = top + head
    bottom = rows_top + ROWS * ROW_H + 22
    # Where the document puts the mark when the first row is entered: the edit's y - 5.
    f.rect(L - 3, rows_top + 3 - 5, R - L + 6, ROW_H + 4, id="rectGoods", fill="#FFF4C8",
           stroke="none")
    f.rect(L, top, R - L, bottom - top, sw=1)
    f.line(L, rows_top, R, rows_top)
    for c in range(1, 8):
        x = col_x(c)
        if c > 1:
            f.line(x, top, x, rows_top + ROWS * ROW_H, stroke=GRID, sw=0.5)
        caption(f, str(c + 5), x + 3, top + 8)
    for r in range(1, ROWS + 1):
        y = rows_top + (r - 1) * ROW_H
        if r > 1:
            f.line(L, y, R, y, stroke=GRID, sw=0.4)
        for c in range(1, 8):
            f.field(f"edC{c}R{r}", col_x(c) + 2, y + 3, COLS[c - 1] - 4)
    # The dangerous-goods classification line of box 9.
    adr = rows_top + ROWS * ROW_H
    f.line(L, adr, R, adr)
    x = col_x(4) + 3
    for key in ("6A", "6B", "6C", "6D"):
        caption(f, key, x, adr + 8, number=False)
        x += 70
    f.button("btnSaveGoods", BTN_X, rows_top + 3, BTN_W, "Spara")
    return bottom


def charges(f, top):
    """Box 19: the charges paid by the sender and by the consignee, with their sums."""
    x_sender, x_currency, x_cons = M + 126, M + 214, M + 250
    head, row = 26.0, 20.0
    box(f, "19", M, top, R - M, head + 5 * row)
    caption(f, "19A", x_sender + 3, top + 7, number=False)
    caption(f, "19B", x_currency + 3, top + 7, number=False)
    caption(f, "19C", x_cons + 3, top + 7, number=False)
    for x in (x_sender, x_currency, x_cons):
        f.line(x, top, x, top + head + 5 * row, stroke=GRID, sw=0.5)
    for i, key in enumerate(("19D", "19E", "19F", "19G", "19H")):
        y = top + head + i * row
        f.line(M, y, R, y, stroke=GRID if i else "#000000", sw=0.4 if i else 0.75)
        caption(f, key, M + 3, y + 8, number=False)
        if i < 4:
            f.field(f"edChargSend{i + 1}", x_sender + 2, y + 2, x_currency - x_sender - 4)
            f.field(f"edChargCons{i + 1}", x_cons + 2, y + 2, R - x_cons - 4)
    y = top + head + 4 * row
    f.text(x_currency - 4, y + 15, "0", size=11, bold=True, anchor="end", id="lblChargeSend")
    f.text(R - 4, y + 15, "0", size=11, bold=True, anchor="end", id="lblChargeCons")
    return top + head + 5 * row


def instructions(f, top, bottom):
    box(f, "13", L, top, M - L, 74)
    f.button("btnSaveDangerous", BTN_X, top + 18, BTN_W, "Spara")
    fields(f, ["SendersInst1", "SendersInst2", "SendersInst3"], L, top, M - L)
    half = (M - L) / 2
    box(f, "14", L, top + 74, half, bottom - top - 74)
    f.field("cbFranco", L + 6, top + 90, 12, 12, kind="TCheckBox")
    f.text(L + 22, top + 100, "Fraktfritt / Carriage paid", size=7.5)
    f.field("cbUnfranco", L + 6, top + 106, 12, 12, kind="TCheckBox")
    f.text(L + 22, top + 116, "Ofranko / Carriage forward", size=7.5)
    box(f, "15", L + half, top + 74, half, bottom - top - 74)
    f.field("CashOnDelivery1", L + half + 3, top + 92, half - 6)


def closing(f, top):
    box(f, "20", L, top, M - L, 56)
    fields(f, ["SpecAgreements1", "SpecAgreements2"], L, top, M - L)
    box(f, "21", M, top, R - M, 56)
    f.field("EstablishedIn", M + 3, top + 18, R - M - 6)
    caption(f, "21A", M + 3, top + 42, number=False)
    f.field("EstablishedOn", M + 40, top + 37, 120)
    w = (R - L) / 3
    y = top + 56
    for i, key in enumerate(("22", "23", "24")):
        box(f, key, L + i * w, y, w, 100)
    caption(f, "24A", L + 2 * w + 3, y + 30, number=False)
    caption(f, "24B", L + 2 * w + 3, y + 52, number=False)
    return y + 100


def make():
    f = Form(A4_W, A4_H, "CMR international consignment note, A4 at 96 units per inch")
    f.button("btnSaveTemplate", 540, 0.5, 92, "Spara som mall")
    f.button("btnEditDoc", 636, 0.5, 96, "Ändra dokument")
    header(f)
    top = 116.0
    parties(f, top)
    g = goods(f, top + 370)
    c = charges(f, g)
    instructions(f, g, c)
    closing(f, c)
    return f
