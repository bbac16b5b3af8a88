"""The five address-label layouts: texts and Code 39 barcodes that the label printing fills by
id, one label per parcel. Sizes are the label's in millimetres at 96 units per inch.

A barcode's narrow bar is one drawing unit or more when its box is at least as wide as the
symbol's modules with quiet zones (13 per character + 58 for Code 39), and one unit is 0.26 mm,
so the boxes below hold 20 characters of data (a parcel id "00" + 18 digits) at 0.25 mm or more.
"""

from svgform import GRID, Form

HEAVY = "#000000"


def caption(f, x, y, text, **kw):
    f.text(x, y, text, size=7, fill="#404040", **kw)


def weight_pictogram(f, x, y, side=44):
    """A square that the printing blackens for parcels over 15 kg, with a white X over 25 kg."""
    f.group(id="grpWeight", qv_localId="grpWeight")
    f.rect(x, y, side, side, qv_localId="rectBox", fill="#FFFFFF", stroke=HEAVY, sw=2)
    t = side * 0.12
    f.polygon([(x + t, y), (x, y + t), (x + side - t, y + side), (x + side, y + side - t)],
              qv_localId="polyX1", fill="#FFFFFF", visibility="hidden")
    f.polygon([(x + side - t, y), (x + side, y + t), (x + t, y + side), (x, y + side - t)],
              qv_localId="polyX2", fill="#FFFFFF", visibility="hidden")
    f.end_group()


def label_066_034(samples=None):
    f = Form(250, 130, "Address label 66 x 34 mm", samples)
    caption(f, 6, 12, "Från:")
    f.slot(30, 12, "edAvsAdr1", size=8)
    f.line(4, 18, 246, 18, stroke=GRID, sw=0.5)
    caption(f, 6, 28, "Till:")
    f.slot(6, 42, "edMotAdr1", size=12, bold=True)
    f.slot(6, 57, "edMotAdr2", size=10)
    f.slot(6, 74, "edMotPostnummer", size=12, bold=True)
    f.slot(62, 74, "edMotOrt", size=12, bold=True)
    f.line(4, 84, 246, 84, stroke=GRID, sw=0.5)
    caption(f, 6, 96, "Kolli")
    f.slot(6, 116, "xedKolli", size=13, bold=True)
    caption(f, 130, 96, "Vikt kg")
    f.slot(130, 116, "edWeight", size=13, bold=True)
    return f


def ste_top(f):
    """Sender, receiver and parcel block of the 100 x 152 mm labels."""
    caption(f, 12, 16, "Från / From")
    f.slot(12, 31, "edAvsAdr1", size=11, bold=True)
    f.slot(12, 45, "edAvsAdr2")
    f.slot(12, 59, "edAvsOrt")
    f.slot(12, 73, "edAvsTfn")
    caption(f, 268, 16, "Datum / Date")
    f.slot(268, 31, "edUtskriftDat")
    f.line(6, 82, 372, 82, sw=1.5)
    caption(f, 12, 96, "Till / To")
    f.slot(12, 116, "edMotAdr1", size=16, bold=True)
    f.slot(12, 136, "edMotAdr2", size=14)
    f.slot(12, 160, "edMotPostnummer", size=18, bold=True)
    f.slot(100, 160, "edMotOrt", size=18, bold=True)
    f.slot(12, 178, "edLevAnv1", size=9)
    f.slot(12, 190, "edLevAnv2", size=9)
    f.line(6, 198, 372, 198, sw=1.5)
    caption(f, 12, 212, "Fraktsedelnr")
    f.slot(12, 230, "edZorvNr", size=13, bold=True)
    caption(f, 170, 212, "Kolli")
    f.slot(170, 232, "xedKolli", size=16, bold=True)
    caption(f, 170, 246, "Vikt kg (kolli / totalt)")
    f.slot(170, 260, "edWeight", size=11, bold=True)
    weight_pictogram(f, 318, 208)
    f.line(6, 268, 372, 268, sw=1.5)


def label_100_152(samples=None):
    f = Form(378, 574, "Transport label 100 x 152 mm with parcel id and postcode barcodes",
             samples)
    ste_top(f)
    caption(f, 12, 282, "Postnummer (420)")
    f.barcode("barSTE_Postnummer", 12, 290, 240, 70)
    f.slot(266, 334, "sedSTE_Postnumm", size=20, bold=True)
    f.line(6, 386, 372, 386, sw=1.5)
    caption(f, 12, 400, "Kolli-id SSCC (00)")
    f.barcode("barSTE_KolliNr", 14, 408, 350, 120)
    f.slot(189, 550, "sedSTE_KolliNr", size=14, bold=True, anchor="middle")
    return f


def label_100_152_zorvnr(samples=None):
    f = Form(378, 574, "Transport label 100 x 152 mm with waybill number and postcode", samples)
    ste_top(f)
    caption(f, 12, 282, "Postnummer")
    f.slot(12, 330, "sedSTE_Postnumm", size=34, bold=True)
    f.line(6, 386, 372, 386, sw=1.5)
    caption(f, 12, 400, "Fraktsedelnummer")
    f.slot(189, 480, "sedSTE_ZorvNr", size=30, bold=True, anchor="middle")
    return f


def label_105_297(samples=None):
    """Two-part label: the parcel label, a tear-off advice part and a stub."""
    f = Form(410, 1060, "Two-part transport label 105 x 297 mm", samples)
    # Part 1: the parcel label.
    caption(f, 12, 16, "Från / From")
    f.slot(12, 31, "edAvsAdr1", size=11, bold=True)
    f.slot(12, 45, "edAvsAdr2")
    f.slot(12, 59, "edAvsOrt")
    f.slot(12, 73, "edAvsTfn")
    caption(f, 290, 16, "Datum")
    f.slot(290, 31, "edUtskriftDat")
    f.line(6, 82, 404, 82, sw=1.5)
    caption(f, 12, 96, "Till / To")
    f.slot(12, 116, "edMotAdr1", size=16, bold=True)
    f.slot(12, 136, "edMotAdr2", size=14)
    f.slot(12, 160, "edMotPostnummer", size=18, bold=True)
    f.slot(100, 160, "edMotOrt", size=18, bold=True)
    f.slot(12, 178, "edLevAnv1", size=9)
    f.slot(12, 190, "edLevAnv2", size=9)
    f.line(6, 198, 404, 198, sw=1.5)
    caption(f, 12, 212, "Fraktsedelnr")
    f.slot(12, 230, "edZorvNr_1", size=13, bold=True)
    caption(f, 12, 246, "Mottagarens ref.")
    f.slot(12, 260, "edMotRef_1")
    caption(f, 180, 212, "Kolli")
    f.slot(180, 232, "xedKolli_1", size=16, bold=True)
    caption(f, 180, 246, "Vikt kg (kolli / totalt)")
    f.slot(180, 260, "edWeight_1", size=11, bold=True)
    weight_pictogram(f, 350, 208)
    f.line(6, 268, 404, 268, sw=1.5)
    caption(f, 12, 282, "Postnummer (420)")
    f.barcode("barSTE_Postnummer", 12, 290, 240, 64)
    f.slot(12, 372, "sedSTE_Postnumm", size=12, bold=True)
    f.line(6, 382, 404, 382, sw=1.5)
    caption(f, 12, 396, "Kolli-id SSCC (00)")
    f.barcode("barSTE_KolliNr", 20, 404, 370, 110)
    f.slot(205, 534, "sedSTE_KolliNr1", size=14, bold=True, anchor="middle")
    f.line(0, 552, 410, 552, sw=1, stroke_dasharray="6 4")
    # Part 2: the advice part with cash on delivery and the waybill and customer barcodes.
    caption(f, 12, 568, "Från")
    f.slot(12, 582, "edAvsAdr1_2", size=10, bold=True)
    f.slot(12, 595, "edAvsAdr2_2", size=9)
    f.slot(12, 608, "edAvsOrt_2", size=9)
    caption(f, 210, 568, "Till")
    f.slot(210, 582, "edMotAdr1_2", size=10, bold=True)
    f.slot(210, 595, "edMotAdr2_2", size=9)
    f.slot(210, 608, "edMotPostnr_2", size=9)
    f.slot(260, 608, "edMotOrt_2", size=9)
    f.line(6, 616, 404, 616, stroke=GRID, sw=0.75)
    caption(f, 12, 630, "Efterkrav kr")
    f.slot(12, 646, "edEfterkravKr", size=12, bold=True)
    caption(f, 120, 630, "Bank-/Plusgiro")
    f.slot(120, 646, "edGironr", size=11)
    caption(f, 260, 630, "Mottagarens ref.")
    f.slot(260, 646, "edMotRef_2", size=10)
    caption(f, 12, 666, "Kolli")
    f.slot(12, 684, "xedKolli_2", size=13, bold=True)
    caption(f, 120, 666, "Vikt kg")
    f.slot(120, 684, "edWeight_2", size=11, bold=True)
    caption(f, 260, 666, "Kolli-id")
    f.slot(260, 684, "sedSTE_KolliNr2", size=9)
    f.line(6, 694, 404, 694, stroke=GRID, sw=0.75)
    caption(f, 12, 708, "Fraktsedelnummer (93)")
    f.barcode("barSTE_Zorvnr", 12, 714, 300, 60)
    f.slot(12, 790, "edZorvNr_2", size=11, bold=True)
    caption(f, 12, 808, "Avsändarens kundnummer (96)")
    f.barcode("barSTE_AvsGAN", 10, 814, 390, 60)
    f.slot(12, 890, "edAvsGAN", size=11, bold=True)
    f.line(0, 904, 410, 904, sw=1, stroke_dasharray="6 4")
    # Part 3: the stub kept by the sender.
    caption(f, 12, 922, "Mottagare")
    f.slot(12, 940, "edMotAdr1_3", size=12, bold=True)
    caption(f, 12, 962, "Fraktsedelnr")
    f.slot(12, 980, "edZorvNr_3", size=12, bold=True)
    return f


def label_130_100(samples=None):
    f = Form(495, 370, "Address label 130 x 100 mm with waybill number barcode", samples)
    caption(f, 10, 14, "Avsändare")
    f.slot(10, 29, "edAvsAdr1", size=11, bold=True)
    f.slot(10, 43, "edAvsAdr2")
    f.slot(10, 57, "edAvsAdr3")
    caption(f, 10, 74, "Kundnummer")
    f.slot(70, 74, "edAvsGAN")
    caption(f, 10, 92, "Transportör")
    f.slot(70, 92, "edTranspFrtg")
    caption(f, 255, 14, "Fraktsedelnummer")
    f.slot(255, 30, "edZorvNr", size=13, bold=True)
    f.barcode("barNr", 255, 36, 230, 50)
    caption(f, 255, 98, "Kolli")
    f.slot(255, 114, "xedKolli", size=14, bold=True)
    caption(f, 375, 98, "Vikt kg")
    f.slot(375, 114, "edWeight", size=14, bold=True)
    f.line(5, 122, 490, 122, sw=1.5)
    caption(f, 10, 136, "Mottagare")
    f.slot(10, 158, "edMotAdr1", size=18, bold=True)
    f.slot(10, 180, "edMotAdr2", size=14)
    f.slot(10, 206, "edMotPostnummer", size=20, bold=True)
    f.slot(100, 206, "edMotOrt", size=20, bold=True)
    caption(f, 10, 224, "Kundnummer")
    f.slot(70, 224, "edMotGAN")
    caption(f, 250, 224, "Avisering")
    f.slot(300, 224, "edAvisering")
    f.line(5, 232, 490, 232, sw=1.5)
    caption(f, 10, 246, "Bestämmelseort")
    f.slot(10, 274, "edBestOrt", size=22, bold=True)
    f.line(360, 232, 360, 286, sw=1.5)
    caption(f, 366, 246, "Terminalkod")
    f.slot(366, 278, "_edBestOrtKod", size=28, bold=True)
    f.line(5, 286, 490, 286, sw=1.5)
    caption(f, 10, 300, "Leveransanvisningar")
    f.slot(10, 318, "edLevAnv1")
    f.slot(10, 334, "edLevAnv2")
    return f


LAYOUTS = {
    "Label066034E.svg": label_066_034,
    "Label100152STE.svg": label_100_152,
    "Label100152STEZorvNr.svg": label_100_152_zorvnr,
    "Label105297STE.svg": label_105_297,
    "Label130100E.svg": label_130_100,
}
