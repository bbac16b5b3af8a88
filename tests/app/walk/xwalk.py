#!/usr/bin/python3
"""A clerk's day through the real window system: the program runs on a private X display in
Swedish over a fresh data folder; keys and clicks come from xdotool. A receiver and a goods entry
are added in the register windows; then a waybill, a CMR note and a delivery note are each filled
in (picking from the seek and goods lists), saved as PDF, printed with their labels to a print
server of the walk's own, e-mailed through the program's e-mail window to an SMTP server of the
walk's own, saved, started afresh and reopened from the saved list. The saved files, the PDF texts
(pdftotext), the printed pages, the labels' barcodes (zbarimg) and the mails received (recipient,
PDF attachments) are compared with what was typed; the CMR note's charge totals are read at their
place in the PDF. Closing with unsaved changes must ask first. Besides: receivers imported from a
workbook whose cells hold errors, named by cell in the result; the waybill printed on a queue
whose printer cannot print the paper's top 12.7 mm, its first text below that; numbers that
read two ways ("1.250") refused until typed again; "Avbryt" in the e-mail window while the mail
server is silent, which drops the server before anything is sent.

    xwalk.py PROGRAM TEMPLATE_FOLDER WORK_FOLDER [SHOTS_FOLDER]

Exits 77 (skipped) when a tool is missing, 1 on a finding, 0 when every step held.
"""

import html
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import unicodedata
import xml.etree.ElementTree as ET

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xsession import SKIP, Failure, Session, missing_tools  # noqa: E402

MAIN = "Quenvo Zorvand 5"
PAGES, LABELS = "Dokument", "Etiketter"  # the two print queues
# A third queue whose printer cannot print the paper's top 12.7 mm (36 pt).
MARGIN, MARGIN_PT = "Marginal", 36
# Offset of "Inställningar..." (the page set-up) inside the print window with labels.
PAGE_SETUP = (262, 396)
# Words that Qt's page set-up and the file chooser show in each language, read from their
# screenshots; the other language's words must not show. (The file name's line, filled in,
# reads poorly and is left out.)
QT_WORDS = {
    "sv": {"page setup": ["Papper", "Orientering", "Marginaler", "Liggande"],
           "file chooser": ["Leta i", "Filtyp", "Avbryt"]},
    "en": {"page setup": ["Paper", "Orientation", "Margins", "Landscape"],
           "file chooser": ["Look in", "Files of type", "Cancel"]},
}
SMTP_SERVER = pathlib.Path(__file__).resolve().parents[2] / "platform/mail/smtp_server.py"
SENDER_MAIL = "frakt@norrviks.example"
QV = "{http://www.quenvo.se/svg/qv}"
SVG = "{http://www.w3.org/2000/svg}"

# Offsets inside the e-mail window (fixed size): the recipient field, OK and Avbryt.
MAIL_TO = (300, 42)
MAIL_OK = (40, 458)
MAIL_CANCEL = (125, 458)
# The receivers' import: a workbook LibreOffice saved whose cells hold "=1/0" and "=NA()".
ERROR_BOOK = (pathlib.Path(__file__).resolve().parents[2] /
              "fixtures/app/receivers/receivers-errors.xlsx")

RECEIVER = {"Name": "Byggcenter i Luleå AB", "Address": "Storgatan 45", "Zip": "972 38",
            "City": "Luleå"}
GOODS = {"PackingMark": "Pall", "Items": "2", "PackingType": "EUR-pall",
         "ItemType": "Gipsskivor 13 mm", "ItemNo": "G13", "Weight": "450,5", "Volume": "0,05"}
# Texts 100 to 150 % of their field's width: drawn smaller, whole, in every output.
LONG_REF = "Őrség–Győr rendelés 2026/17"
LONG_CARRIER = "Internationale Speditionsgesellschaft Nordwest GmbH & Co. KG"

# Per kind: the menu key under Dokument > Nytt, the template, the receiver's search field and
# what the pick fills, the goods search field and what the goods pick fills, fields typed by
# hand, and the number of labels (parcels) the document prints.
KINDS = [
    {"name": "waybill", "key": "z", "template": "QvWaybill.svg",
     "seek": "edMotAdr1", "picked": {"edMotAdr1": RECEIVER["Name"], "edMotAdr2": "Storgatan 45",
                                     "edMotPostnummer": "972 38", "edMotOrt": "Luleå"},
     # Picked and typed numbers are shown alike: weights with the settings' 0 decimals, volumes
     # with the first start's 2.
     "goods": "edC1R1", "goods_picked": {"edC1R1": "Pall", "edC2R1": "2", "edC3R1": "EUR-pall",
                                         "edC4R1": "Gipsskivor 13 mm", "edC5R1": "G13",
                                         "edC6R1": "451", "edC7R1": "0,05"},
     "typed": {"edLevAnv1": "Lossning vid port 3", "edC1R2": "Kartong", "edC2R2": "3",
               "edC4R2": "Reservdelar", "edC6R2": "12,5", "edC7R2": "0,4",
               "edAvsRef": LONG_REF, "edTranspFrtg": LONG_CARRIER},
     "shown": {"edC6R2": "13", "edC7R2": "0,40"},
     "totals": ["464", "0,45"],  # 451 + 13 and 0,05 + 0,40: the rows as shown add up
     "labels": 5, "mail_to": "gods@byggcenter-lulea.example"},
    {"name": "cmr", "key": "c", "template": "QvCMR.svg",
     "seek": "ConsigneeAddr1", "picked": {"ConsigneeAddr1": RECEIVER["Name"]},
     "goods": "edC1R1", "goods_picked": {"edC1R1": "Pall", "edC2R1": "2",
                                         "edC4R1": "Gipsskivor 13 mm", "edC6R1": "451"},
     # Charges with thousands spaces read as the goods rows read numbers; the second row
     # ("Avdrag") is taken off whatever its sign, the others add.
     "typed": {"PlaceDel1": "Oslo, Norge", "edC1R2": "Kartong", "edC2R2": "1",
               "Carrier1": LONG_CARRIER, "edChargSend1": "1 250", "edChargSend2": "1 000",
               "edChargCons1": "1 250", "edChargCons2": "-1 000", "edChargCons3": "100"},
     "drawn": {"lblChargeSend": "250", "lblChargeCons": "350"},
     "labels": 3, "mail_to": "Speditör Nord <cmr@speditor-nord.example>"},
    {"name": "deliverynote", "key": "f", "template": "QvDeliveryNote.svg",
     "seek": "edMotAdr1", "picked": {"edMotAdr1": RECEIVER["Name"]},
     "goods": "edC4R1", "goods_picked": {"edC4R1": "Gipsskivor 13 mm", "edC1R1": "Pall",
                                         "edC2R1": "2"},
     "typed": {"edOrderNr": "A-1001", "edC4R2": "Skruv 4x40", "edC2R2": "500",
               "edErRef": LONG_REF},
     "labels": 0, "mail_to": "order@byggcenter-lulea.example"},
]


def same_value(stored, shown):
    """A saved value against what the form shows: texts as they are, numbers by value (saved
    with a point and as few decimals as they need: 0.4 is the 0,40 shown)."""
    if shown in (stored, stored.replace(".", ",")):
        return True
    try:
        return float(stored) == float(shown.replace(",", "."))
    except ValueError:
        return False


class Walk:
    def __init__(self, program, templates, work, shots):
        self.templates = pathlib.Path(templates)
        self.work = pathlib.Path(work)
        self.shots = pathlib.Path(shots) if shots else None
        self.findings = []
        self.s = Session(program, self.work)
        self.data = self.s.home / "Documents/Quenvo/Zorvand5/Data"
        self.mailbox = self.work / "mailbox"

    # -- small steps -------------------------------------------------------------------------
    def check(self, ok, finding):
        if not ok:
            self.findings.append(finding)
            print("FINDING:", finding, flush=True)
        return ok

    def shot(self, name):
        path = self.s.shot(self.work / f"{name}.png")
        if self.shots:
            self.shots.mkdir(parents=True, exist_ok=True)
            shutil.copy(path, self.shots / f"{name}.png")

    def menu(self, *keys):
        """A menu command by its mnemonics: Alt+first key, then the others."""
        self.s.focus(self.main)
        self.s.key(f"alt+{keys[0]}", *keys[1:])
        self.s.settle(0.5)

    def dialog(self, what, action, seconds=30.0):
        """Runs `action`, waits for the window it opens and returns that window's id."""
        before = self.s.visible()
        action()
        return self.s.new_window(before, what, seconds)

    def fields(self, template):
        """Field id -> (x, y, width, height), and drawing rectangles by id, from a template; the
        texts with an id keep their (x, y) among the rectangles."""
        root = ET.parse(self.templates / template).getroot()
        boxes, rects = {}, {}
        for e in root.iter():
            if e.tag == QV + "control":
                boxes[e.get("id")] = tuple(float(e.get(k)) for k in ("x", "y", "width", "height"))
            elif e.tag in (SVG + "rect", SVG + "text") and e.get("id"):
                rects[e.get("id")] = (float(e.get("x")), float(e.get("y")), e.get("fill"))
        return boxes, rects

    def calibrate(self, rects):
        """The page's origin on the screen (1:1 zoom), from two tints the form shows: the goods
        row mark and the topmost address block. Both must agree, so a form still changing or
        another kind's form is not taken."""
        def origin_of(colour):
            x, y, _ = min((r for r in rects.values() if r[2] == "#" + colour.upper()),
                          key=lambda r: (r[1], r[0]))
            at = self.s.find_colour(colour)
            return at and (at[0] - x, at[1] - y)

        def agreed():
            a, b = origin_of("FFF4C8"), origin_of("E3EEFA")
            return a and b and abs(a[0] - b[0]) <= 1.5 and abs(a[1] - b[1]) <= 1.5 and a
        return self.s.wait(agreed, "the form to show", 20)

    def click_field(self, kind, field, double=False):
        x, y, w, h = kind["boxes"][field]
        ox, oy = kind["origin"]
        self.s.click(round(ox + x + min(w / 2, 12)), round(oy + y + h / 2), double=double)

    def type_into(self, kind, field, text):
        self.click_field(kind, field)
        self.s.key("ctrl+a")
        self.s.type(text)

    # -- the walk ----------------------------------------------------------------------------
    def prepare(self, smtp_port):
        """A fresh data folder with the settings a first installation is given, and the mail
        server's address as the options window stores it (no login, so no password)."""
        self.data.mkdir(parents=True)
        (self.data / "SysVar.ini").write_text(
            "[Doc]\nLast=1\nDecimalsWeight=0\n[Sender]\nName=Norrviks Trävaror AB\n"
            "Address=Industrivägen 12\nZip=702 27\nCity=Örebro\n"
            f"[Mail]\nSenderAddress={SENDER_MAIL}\nSendServer=127.0.0.1\n"
            f"SMTP_Port={smtp_port}\nSendAuth=0\n", encoding="utf-8")
        (self.data / "Zorvand.ini").write_text(
            "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n"
            "[Organisationsnummer]\nNummer=556677\n", encoding="utf-8")

    def registers(self):
        # A receiver (Arkiv > Mottagare) and a goods entry (Arkiv > Gods); the receiver's fields
        # are read back after typing (a loaded display now and then drops a letter).
        self.add_entry("m", "receiver", "the receivers window", RECEIVER,
                       ("Name", "Address", "Zip", "City"), self.s.type_checked)
        self.add_entry("g", "goods", "the goods window", GOODS,
                       ("PackingMark", "Items", "PackingType", "ItemType", "ItemNo", "Weight",
                        "Volume"), lambda text: (self.s.key("ctrl+a"), self.s.type(text)))

    def add_entry(self, menu_key, name, window, values, fields, typer):
        """A register window from the Arkiv menu, "Ny" (Insert), the fields typed with Tab
        between them, OK with Enter, the window closed with Escape."""
        reg = self.dialog(window, lambda: self.menu("a", menu_key))
        edit = self.dialog(f"the {name} edit window", lambda: self.s.key("Insert"))
        for i, field in enumerate(fields):
            if i:
                self.s.key("Tab")
            typer(values[field])
        self.shot(f"walk-register-{name}")
        self.s.key("Return")
        self.s.closed(edit, f"the {name} edit window to close")
        self.s.focus(reg)
        self.s.key("Escape")
        self.s.closed(reg, f"{window} to close")

    def fill(self, kind):
        # The receiver from the seek list: a part of the name, Down into the list, Enter picks.
        self.type_into(kind, kind["seek"], "bygg")
        self.s.key("Down", "Return")
        # The goods entry from the goods list the same way.
        self.type_into(kind, kind["goods"], "gips" if kind["goods"] == "edC4R1" else "pall")
        self.s.key("Down", "Return")
        for field, text in kind["typed"].items():
            if text in (LONG_REF, LONG_CARRIER):
                # Read back and typed again while a letter went missing: xdotool types letters
                # outside the keymap by remapping a key, which a loaded display now and then drops.
                self.click_field(kind, field)
                self.s.type_checked(text)
            else:
                self.type_into(kind, field, text)
        # Leave the last field so that its number is formatted as the clerk sees it.
        self.type_into(kind, kind["seek"].replace("1", "2"), "")
        self.shot(f"walk-{kind['name']}-1-filled")

    def saved_fields(self, kind):
        """The fields of the document file saved last for this kind."""
        files = [f for f in self.data.rglob("*.xml") if f.stat().st_mtime >= kind["saving"]]
        if not files:
            return None
        newest = max(files, key=lambda f: f.stat().st_mtime)
        kind["file"] = newest
        text = newest.read_text(encoding="utf-8-sig")
        page = re.search(r"<page1[^>]*>(.*)</page1>", text, re.S)
        return {m.group(1): m.group(3) for m in
                re.finditer(r"<(\w+)(\s[^>]*)?>([^<]*)</\1>", page.group(1))} if page else {}

    def expected(self, kind):
        return {**kind["picked"], **kind["goods_picked"], **kind["typed"],
                **kind.get("shown", {})}

    def pdf_text(self, pdf):
        return self.s.run(["pdftotext", "-layout", str(pdf), "-"])

    def words(self, pdf):
        """The words of the first page of `pdf`: (text, xMin, yMin, xMax, yMax) in points."""
        out = self.s.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", str(pdf), "-"])
        return [(html.unescape(m.group(5)), *map(float, m.group(1, 2, 3, 4))) for m in
                re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                            r'yMax="([\d.]+)">([^<]*)</word>', out)]

    def drawn_totals(self, kind, pdf):
        """The totals the document draws (text objects anchored at their end) read from the PDF
        at their place: the word ending there on that line."""
        words = self.words(pdf)
        for id_, want in kind.get("drawn", {}).items():
            x, y, _ = kind["rects"][id_]
            right, base = x * 0.75, y * 0.75
            got = [w[0] for w in words if abs(w[3] - right) <= 3 and w[2] <= base <= w[4] + 2]
            self.check(got == [want], f"{kind['name']}: {id_} reads {got}, expected {want}")

    def long_texts_inside(self, kind, pdf, offset, scale, what):
        """The long texts come out whole (their words in order on the first page) and inside
        their fields' boxes: a drawing unit is `scale` points from `offset`."""
        out = self.s.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", str(pdf), "-"])
        words = [(html.unescape(m.group(3)), float(m.group(1)), float(m.group(2))) for m in
                 re.finditer(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" '
                             r'yMax="[\d.]+">([^<]*)</word>', out)]
        for field, text in kind["typed"].items():
            if text not in (LONG_REF, LONG_CARRIER):
                continue
            want = text.split()
            at = next((i for i in range(len(words) - len(want) + 1)
                       if [w[0] for w in words[i:i + len(want)]] == want), None)
            if not self.check(at is not None, f"{kind['name']}: {what}: '{text}' is not whole"):
                continue
            x, _, w, _ = kind["boxes"][field]
            left, right = offset + x * scale, offset + (x + w) * scale
            first, last = words[at][1], words[at + len(want) - 1][2]
            self.check(first >= left - 0.5 and last <= right + 0.5,
                       f"{kind['name']}: {what}: '{text}' runs from {first:.1f} to {last:.1f} pt, "
                       f"its box from {left:.1f} to {right:.1f} pt")

    def save_pdf(self, kind, name):
        pdf = self.work / name  # typed without ".pdf": the program adds it
        chooser = self.dialog("the PDF file chooser", lambda: self.menu("d", "p"))
        self.shot(f"walk-{kind['name']}-2-pdf-chooser")
        self.s.key("ctrl+a")
        self.s.type(str(pdf))
        self.s.key("Return")
        self.s.closed(chooser, "the PDF file chooser to close")
        out = pdf.with_name(name + ".pdf")
        self.s.wait(lambda: out.exists() and out.stat().st_size > 0, f"{out} to be written")
        return out

    def print_all(self, kind):
        for q in (PAGES, LABELS):
            (self.work / f"{q}.pdf").unlink(missing_ok=True)
        jobs = {q: self.s.job_count(q) for q in (PAGES, LABELS)}
        win = self.dialog("the print window", lambda: self.menu("d", "u"))
        x, y, _, _ = self.s.geometry(win)
        # The printers: each list opened with a click, the queue chosen by typing its name.
        # Without labels the window shows only its document part, OK higher up.
        for queue, top in ((PAGES, 44), (LABELS, 260))[: 2 if kind["labels"] else 1]:
            self.s.click(x + 150, y + top + 10)
            self.s.type(queue[:3])
            self.s.key("Return")
        self.shot(f"walk-{kind['name']}-3-print")
        self.s.click(x + 40, y + (396 if kind["labels"] else 204))  # OK
        self.s.closed(win, "the print window to close", 120)
        for q in (PAGES, LABELS):
            if q == LABELS and not kind["labels"]:
                continue
            self.s.wait(lambda: self.s.job_count(q) > jobs[q] and self.s.queue_idle(q),
                        f"the job on {q}", 120)
        pages = self.pdf_text(self.work / f"{PAGES}.pdf")
        # The printed form: 95 % inside the 10 pt margins.
        self.long_texts_inside(kind, self.work / f"{PAGES}.pdf", 10, 0.75 * 0.95, "printed")
        for field, text in self.expected(kind).items():
            self.check(text in pages, f"{kind['name']}: the printed pages lack {field} '{text}'")
        if kind["labels"]:
            ids = self.parcel_ids(self.work / f"{LABELS}.pdf")
            self.check(len(ids) == kind["labels"],
                       f"{kind['name']}: {len(ids)} label barcodes read, "
                       f"{kind['labels']} expected: {ids}")
            number = re.search(r"\b\d{10}\b", kind["pdf_text"])
            if kind["name"] == "waybill" and self.check(number, "waybill: no number in the PDF"):
                # Organisation number, the number without its check digit, the parcel.
                want = sorted(f"00556677{number.group(0)[-6:-1]}{p:03d}"
                              for p in range(1, kind["labels"] + 1))
                got = sorted(i[:-1] for i in ids)  # zbar passes the check character on
                self.check(got == want, f"waybill: parcel ids {got}, expected {want}")

    def print_in_printable_area(self, kind):
        """The pages printed on the queue whose printer cannot print the paper's top 36 pt: the
        print server reports that margin, and the job's first text lies below it."""
        job = self.work / f"{MARGIN}.pdf"
        job.unlink(missing_ok=True)
        jobs = self.s.job_count(MARGIN)
        win = self.dialog("the print window", lambda: self.menu("d", "u"))
        x, y, _, _ = self.s.geometry(win)
        self.s.click(x + 150, y + 44 + 10)
        self.s.type(MARGIN[:3])
        self.s.key("Return")
        self.shot(f"walk-{kind['name']}-3-print-margin")
        self.s.click(x + 40, y + 396)  # OK
        self.s.closed(win, "the print window to close", 120)
        self.s.wait(lambda: self.s.job_count(MARGIN) > jobs and self.s.queue_idle(MARGIN),
                    f"the job on {MARGIN}", 120)
        words = self.words(job)
        if not self.check(words, f"{kind['name']}: the job on {MARGIN} holds no text"):
            return
        top = min(w[2] for w in words)
        print(f"{kind['name']}: the first text of the job on {MARGIN} at {top:.1f} pt", flush=True)
        self.check(top >= MARGIN_PT, f"{kind['name']}: on {MARGIN} the first text is at "
                   f"{top:.1f} pt, inside the {MARGIN_PT} pt the printer cannot print")

    def mails(self):
        return sorted((d for d in self.mailbox.glob("msg*") if d.is_dir()),
                      key=lambda d: int(d.name[3:]))

    def send_mail(self, kind):
        """Dokument > E-post: the recipient typed, OK; the window closes once the mail is sent.
        The server must then hold one more mail, to that recipient, whose PDF attachments hold
        every field."""
        before = len(self.mails())
        win = self.dialog("the e-mail window", lambda: self.menu("d", "e"))
        x, y, _, _ = self.s.geometry(win)
        self.s.click(x + MAIL_TO[0], y + MAIL_TO[1])
        self.s.key("ctrl+a")
        self.s.type(kind["mail_to"])
        self.shot(f"walk-{kind['name']}-3-mail")
        before_ok = self.s.visible()
        self.s.click(x + MAIL_OK[0], y + MAIL_OK[1])
        # Sent: the window closes. Refused: an error window comes over it; both are closed.
        def ended():
            v = self.s.visible()
            return v if win not in v or set(v) - set(before_ok) else None
        now = self.s.wait(ended, "the e-mail window to close after sending", 60)
        if win in now:
            self.shot(f"walk-{kind['name']}-mail-error")
            self.check(False, f"{kind['name']}: sending failed: "
                       f"{[t for w, t in now.items() if w not in before_ok]}")
            self.s.key("Return")
            self.s.focus(win)
            self.s.key("Escape")
            self.s.closed(win, "the e-mail window to close")
            return
        self.s.settle()
        mails = self.mails()
        if not self.check(len(mails) == before + 1,
                          f"{kind['name']}: {len(mails) - before} mails received, 1 expected"):
            return
        folder = mails[-1]
        envelope = (folder / "envelope.txt").read_text(encoding="utf-8").splitlines()
        address = re.search(r"[^<\s]+@[^>\s]+", kind["mail_to"]).group(0)
        self.check(f"rcpt {address}" in envelope and f"from {SENDER_MAIL}" in envelope,
                   f"{kind['name']}: mail envelope {envelope}, expected to {address}")
        pdfs = [folder / line.split("\t", 1)[1]
                for line in (folder / "parts.txt").read_text(encoding="utf-8").splitlines()
                if line.startswith("application/pdf\t")]
        if not self.check(pdfs, f"{kind['name']}: the mail has no PDF attachment"):
            return
        text = "".join(self.pdf_text(pdf) for pdf in pdfs)
        for field, typed in self.expected(kind).items():
            self.check(typed in text, f"{kind['name']}: the mailed PDF lacks {field} '{typed}'")

    def parcel_ids(self, pdf):
        out = self.work / "labels"
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir()
        subprocess.run(["pdftoppm", "-r", "300", "-gray", "-png", str(pdf), str(out / "l")],
                       check=True)
        ids = []
        for png in sorted(out.glob("*.png")):
            r = subprocess.run(["zbarimg", "-q", "--raw", str(png)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
            ids += [line for line in r.stdout.split() if line.startswith("00")]
        return ids

    def reopen(self, kind):
        """Nytt, then a double click on the newest saved document (found where the window shows
        them: the tool bar and the list move with the font the desktop gives)."""
        self.click_word(self.main, "Nytt")
        self.s.settle(1)
        self.shot(f"walk-{kind['name']}-5-new")
        self.click_word(self.main, RECEIVER["Name"].split()[0], double=True)
        self.s.settle(1.5)
        self.shot(f"walk-{kind['name']}-6-reopened")
        pdf = self.save_pdf(kind, f"{kind['name']}-reopened")
        text = self.pdf_text(pdf)
        self.check(kind["name"] == "cmr" or kind["number"] in text,
                   f"{kind['name']}: the reopened document is not number {kind['number']}")
        for field, typed in self.expected(kind).items():
            self.check(typed in text, f"{kind['name']}: reopened without {field} '{typed}'")

    def one_kind(self, kind):
        kind["boxes"], kind["rects"] = self.fields(kind["template"])
        self.menu("d", "n", kind["key"])
        self.s.settle(1.5)
        kind["origin"] = self.calibrate(kind["rects"])
        self.fill(kind)
        # Saved as PDF under a name without extension; the text holds every field.
        pdf = self.save_pdf(kind, f"{kind['name']} utan filtyp")
        kind["pdf_text"] = self.pdf_text(pdf)
        self.long_texts_inside(kind, pdf, 0, 0.75, "PDF")
        for field, text in self.expected(kind).items():
            self.check(text in kind["pdf_text"],
                       f"{kind['name']}: the PDF lacks {field} '{text}'")
        for total in kind.get("totals", []):
            self.check(re.search(rf"\b{total}\b", kind["pdf_text"]),
                       f"{kind['name']}: the PDF lacks the total {total}")
        self.drawn_totals(kind, pdf)
        self.print_all(kind)
        if kind["name"] == "waybill":
            self.print_in_printable_area(kind)
        self.send_mail(kind)
        # Saved (the form then starts a new document): the file holds every field as shown,
        # numbers with a point.
        kind["saving"] = time.time() - 1
        self.menu("d", "s")
        self.s.settle(1)
        saved = self.s.wait(lambda: self.saved_fields(kind), f"the saved {kind['name']} file", 10)
        self.shot(f"walk-{kind['name']}-4-saved")
        kind["number"] = re.sub(r"\D", "", kind["file"].stem)
        self.check(kind["number"] and kind["number"] in kind["pdf_text"] or kind["name"] == "cmr",
                   f"{kind['name']}: the PDF lacks the number {kind['number']}")
        for field, text in self.expected(kind).items():
            stored = saved.get(field)
            stored = html.unescape(stored) if stored is not None else None
            self.check(stored is not None and same_value(stored, text),
                       f"{kind['name']}: saved {field} is {stored!r}, typed {text!r}")
        self.reopen(kind)

    def ocr(self, png, win):
        """The text of the window `win` in the screenshot: cut out and enlarged three times, as
        the screen's small letters read poorly."""
        x, y, w, h = self.s.geometry(win)
        big = png.with_name(png.stem + "-ocr.png")
        subprocess.run(["convert", str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-resize",
                        "300%", "-colorspace", "Gray", str(big)], check=True)
        return self.s.run(["tesseract", str(big), "-", "-l", "eng"],
                          env=dict(self.s.env, OMP_THREAD_LIMIT="1"))

    def read_dialog(self, lang, what, win):
        """The dialog's screenshot read as text: its own language's words show, the other's
        do not."""
        self.s.settle(1)
        name = f"walk-qt-{what.replace(' ', '-')}-{lang}"
        self.shot(name)
        text = self.ocr(self.work / f"{name}.png", win)
        other = "en" if lang == "sv" else "sv"
        # The reader may join or split words ("Lookin"): blanks do not count.
        flat = lambda s: re.sub(r"\s+", "", s)
        for word in QT_WORDS[lang][what]:
            self.check(flat(word) in flat(text), f"{lang}: the {what} lacks '{word}': {text!r}")
        for word in set(QT_WORDS[other][what]) - set(QT_WORDS[lang][what]):
            self.check(flat(word) not in flat(text),
                       f"{lang}: the {what} shows '{word}': {text!r}")

    def qt_dialogs(self, lang):
        """Qt's page set-up ("Inställningar..." in the print window) and the file chooser
        ("Spara som PDF") in the program's language."""
        win = self.dialog("the print window", lambda: self.menu("d", "u"))
        x, y, _, _ = self.s.geometry(win)
        setup = self.dialog("the page set-up", lambda: self.s.click(x + PAGE_SETUP[0],
                                                                     y + PAGE_SETUP[1]))
        self.read_dialog(lang, "page setup", setup)
        self.s.key("Escape")
        self.s.closed(setup, "the page set-up to close")
        self.s.focus(win)
        self.s.key("Escape")
        self.s.closed(win, "the print window to close")
        chooser = self.dialog("the PDF file chooser", lambda: self.menu("d", "p"))
        self.read_dialog(lang, "file chooser", chooser)
        self.s.key("Escape")
        self.s.closed(chooser, "the PDF file chooser to close")

    def english_dialogs(self):
        """The language setting, not the system's locale: English set on a Swedish system."""
        sysvar = self.data / "SysVar.ini"
        sysvar.write_text("[International]\nLanguage=0\n" + sysvar.read_text(encoding="utf-8"),
                          encoding="utf-8")
        self.main = self.s.start_program()
        self.s.settle(2)
        self.menu("d", "n", "z")  # a waybill: its print window shows "Inställningar..."
        self.s.settle(1.5)
        self.qt_dialogs("en")
        self.close_program()

    def unsaved_changes_asked(self):
        """A typed change, then Avsluta: the question comes, Avbryt keeps the program open."""
        kind = KINDS[-1]
        self.menu("d", "n", kind["key"])  # the same kind: the reopened note stays
        self.type_into(kind, "edErRef", "ändrad")
        before = self.s.visible()
        self.menu("a", "s")
        try:
            win = self.s.new_window(before, "the question about unsaved changes", 10)
        except Failure:
            self.check(False, "closing with an unsaved change asked nothing")
            return
        self.shot("walk-unsaved-question")
        self.s.key("Escape")  # Avbryt
        self.s.closed(win, "the question to close")
        self.check(self.s.program_running(), "Avbryt on the question closed the program")

    def silent_print_server(self):
        """A print server that takes the connection and never answers, from the start: the
        print window opens at once, says that it asks the server, and Escape closes it while
        the server stays silent."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        held = []

        def take():
            while True:
                try:
                    held.append(listener.accept()[0])  # held open, never answered
                except OSError:
                    return
        threading.Thread(target=take, daemon=True).start()
        cups = self.s.env["CUPS_SERVER"]
        self.s.env["CUPS_SERVER"] = "127.0.0.1:%d" % listener.getsockname()[1]
        try:
            self.main = self.s.start_program()
            self.s.settle(2)
            self.menu("d", "n", "z")
            self.s.settle(1.5)
            win = self.dialog("the print window over a silent print server",
                              lambda: self.menu("d", "u"), 10)
            self.s.wait(lambda: held, "the program to ask the silent print server", 10)
            self.s.settle(1)
            self.shot("walk-print-silent-server")
            self.s.focus(win)
            self.s.key("Escape")
            self.s.closed(win, "the print window to close on Escape, the server silent", 10)
            self.check(self.s.program_running(), "the program ended over a silent print server")
            self.close_program()
        finally:
            self.s.env["CUPS_SERVER"] = cups
            listener.close()
            for c in held:
                c.close()

    def read_field(self, kind, field):
        """The text of a field, read through the clipboard."""
        self.click_field(kind, field)
        self.s.key("ctrl+a", "ctrl+c")
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.s.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return r.stdout.decode("utf-8", "replace")

    def ambiguous_numbers(self):
        """In Swedish "1.250" and "12.500" are a thousands group or a decimal point alike: leaving
        the field brings a message saying how to type it, the field keeps the focus, and the
        number typed again is taken; "12.5" and "0.5" can only be decimal numbers and are read
        (a weight with 0 decimals, a volume with 2)."""
        kind = KINDS[0]
        kind["boxes"], kind["rects"] = self.fields(kind["template"])
        before = self.s.visible()
        self.menu("d", "n", kind["key"])
        try:  # the changed form before it asks whether to keep its changes: "Nej"
            self.s.new_window(before, "the question", 3)
            self.s.key("Tab", "space")
        except Failure:
            pass
        self.s.settle(1.5)
        kind["origin"] = self.calibrate(kind["rects"])
        for field, typed, retyped, shown in (("edC6R1", "1.250", "12.5", "13"),
                                             ("edC7R1", "12.500", "0.5", "0,50")):
            self.type_into(kind, field, typed)
            before = self.s.visible()
            self.s.key("Tab")
            try:
                win = self.s.new_window(before, f"the message on '{typed}'", 10)
            except Failure:
                self.check(False, f"leaving '{typed}' said nothing")
                continue
            name = f"walk-ambiguous-{typed}"
            self.shot(name)
            text = re.sub(r"\s+", " ", self.ocr(self.work / f"{name}.png", win))
            # The two ways to type it: "1250" or "1,25".
            ways = (typed.replace(".", ""), typed.rstrip("0").replace(".", ","))
            self.check(all(w in text for w in ways),
                       f"the message on '{typed}' does not say how to type it {ways}: {text!r}")
            self.s.key("Return")
            self.s.closed(win, "the message to close")
            self.s.focus(self.main)
            self.s.type(retyped)  # over the selected text of the field, which has the focus
            before = self.s.visible()
            self.s.key("Tab")
            self.s.settle(1)
            self.check(not set(self.s.visible()) - set(before),
                       f"'{retyped}' was refused as well")
            got = self.read_field(kind, field)
            self.check(got == shown, f"'{typed}' typed again as '{retyped}' shows {got!r}, "
                       f"expected {shown!r}")
        self.shot("walk-ambiguous-retyped")

    def silent_mail_server(self):
        """A mail server that takes the connection and never says a word: "Avbryt" in the e-mail
        window drops it at once, nothing reaches the server, and the window stays open saying
        that nothing was sent."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        seen = {"data": b""}

        def take():
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            seen["accepted"] = time.monotonic()
            with conn:
                while True:
                    chunk = conn.recv(4096)
                    if not chunk:
                        seen["closed"] = time.monotonic()
                        return
                    seen["data"] += chunk
        threading.Thread(target=take, daemon=True).start()
        sysvar = self.data / "SysVar.ini"
        settings = sysvar.read_text(encoding="utf-8")
        sysvar.write_text(re.sub(r"SMTP_Port=\d+", f"SMTP_Port={listener.getsockname()[1]}",
                                 settings), encoding="utf-8")
        try:
            self.main = self.s.start_program()
            self.s.settle(2)
            self.menu("d", "n", "z")
            self.s.settle(1.5)
            win = self.dialog("the e-mail window", lambda: self.menu("d", "e"))
            x, y, _, _ = self.s.geometry(win)
            self.s.click(x + MAIL_TO[0], y + MAIL_TO[1])
            self.s.key("ctrl+a")
            self.s.type("gods@byggcenter-lulea.example")
            self.s.click(x + MAIL_OK[0], y + MAIL_OK[1])
            self.s.wait(lambda: "accepted" in seen, "the program to call the silent mail server")
            self.s.settle(1)
            self.shot("walk-mail-silent-sending")
            clicked = time.monotonic()
            self.s.click(x + MAIL_CANCEL[0], y + MAIL_CANCEL[1])
            self.s.wait(lambda: "closed" in seen, "Avbryt to drop the silent mail server", 30)
            # Told, not judged: tests bound steps, not time. The stall time is 60 s.
            print(f"Avbryt dropped the silent mail server after {seen['closed'] - clicked:.2f} s",
                  flush=True)
            self.check(seen["data"] == b"", f"the silent server received {seen['data'][:60]!r}")
            self.s.settle(0.5)
            self.shot("walk-mail-silent-cancelled")
            self.check(win in self.s.visible(), "Avbryt during the send closed the window")
            text = self.ocr(self.work / "walk-mail-silent-cancelled.png", win)
            self.check("skickades" in text,
                       f"the e-mail window does not say that nothing was sent: {text!r}")
            self.s.focus(win)
            self.s.key("Escape")
            self.s.closed(win, "the e-mail window to close on Escape")
            self.close_program()
        finally:
            listener.close()
            sysvar.write_text(re.sub(r"SMTP_Port=\d+", re.search(r"SMTP_Port=\d+",
                                                                   settings).group(0),
                                     sysvar.read_text(encoding="utf-8")), encoding="utf-8")

    def click_word(self, win, word, double=False):
        """Clicks the word `word` where the window shows it (found by OCR), the topmost where
        it shows more than once."""
        x, y, w, h = self.s.geometry(win)
        png = self.s.shot(self.work / "click-word.png")
        big = png.with_name("click-word-big.png")
        subprocess.run(["convert", str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-resize",
                        "300%", "-colorspace", "Gray", str(big)], check=True)
        tsv = self.s.run(["tesseract", str(big), "-", "-l", "eng", "tsv"],
                         env=dict(self.s.env, OMP_THREAD_LIMIT="1"))
        def plain(t):  # the reader may drop the dots of "Ö"
            return "".join(c for c in unicodedata.normalize("NFD", t.strip().lower())
                           if not unicodedata.combining(c))
        found = sorted((int(f[7]), int(f[6]), int(f[8]), int(f[9])) for f in
                       (line.split("\t") for line in tsv.splitlines()[1:])
                       if len(f) == 12 and plain(f[11]) == plain(word))
        if not found:
            raise Failure(f"'{word}' is not to be seen in the window")
        top, left, width, height = found[0]
        self.s.click(x + (left + width // 2) // 3, y + (top + height // 2) // 3, double=double)

    def import_error_cells(self):
        """Arkiv > Mottagare, "Importera": a workbook whose cells hold errors ("=1/0" and
        "=NA()") is imported with the values as read, and the result names each such cell."""
        reg = self.dialog("the receivers window", lambda: self.menu("a", "m"))
        imp = self.dialog("the import window", lambda: self.click_word(reg, "Importera"))
        chooser = self.dialog("the workbook chooser", lambda: self.click_word(imp, "Öppna"))
        self.s.key("ctrl+a")
        self.s.type(str(ERROR_BOOK))
        self.s.key("Return")
        self.s.closed(chooser, "the workbook chooser to close")
        self.s.settle(1)
        self.shot("walk-import-errors-preview")
        result = self.dialog("the import's result", lambda: self.click_word(imp, "Spara"))
        self.shot("walk-import-errors-result")
        text = re.sub(r"\s+", " ", self.ocr(self.work / "walk-import-errors-result.png", result))
        for part in ("DIV/", "rad 2", "N/A", "rad 3"):
            self.check(part in text, f"the import's result does not name '{part}': {text!r}")
        self.s.key("Return")
        self.s.closed(result, "the import's result to close")
        self.s.closed(imp, "the import window to close")
        self.s.focus(reg)
        self.s.key("Escape")
        self.s.closed(reg, "the receivers window to close")

    def close_program(self):
        before = self.s.visible()
        self.menu("a", "s")
        try:
            win = self.s.new_window(before, "the question", 5)
            self.s.key("Tab", "space")  # from "Ja" to "Nej": the change is dropped
            self.s.closed(win, "the question to close")
        except Failure:
            pass
        self.s.wait(lambda: not self.s.program_running(), "the program to end", 30)
        self.check(self.s.app.returncode == 0, f"the program ended with {self.s.app.returncode}")

    def step(self, what, action, own_program=False):
        """Runs one step of the walk: a failure is a finding with a screenshot, and a step that
        starts a program of its own does not leave it running."""
        try:
            action()
        except Failure as e:
            self.check(False, f"{what}: {e}")
            self.shot("walk-" + what.replace(" ", "-") + "-failed")
            if own_program and self.s.program_running():
                self.s.stop(self.s.app)

    def run(self):
        with self.s:
            self.prepare(self.s.start_smtp(SMTP_SERVER, self.mailbox))
            self.s.start_display()
            self.s.start_cups([PAGES, LABELS, MARGIN], {MARGIN: MARGIN_PT})
            self.main = self.s.start_program()
            self.shot("walk-0-start")
            self.qt_dialogs("sv")
            self.registers()
            self.step("import", self.import_error_cells)
            for kind in KINDS:
                try:
                    self.one_kind(kind)
                except Failure as e:
                    self.check(False, f"{kind['name']}: {e}")
                    self.shot(f"walk-{kind['name']}-failed")
                    if not self.s.program_running():
                        break
            if self.s.program_running():
                self.unsaved_changes_asked()
                self.step("ambiguous numbers", self.ambiguous_numbers)
                self.close_program()
                self.step("silent print server", self.silent_print_server, own_program=True)
                self.step("silent mail server", self.silent_mail_server, own_program=True)
                self.english_dialogs()
            log = (self.work / "program.log").read_text(errors="replace")
            for line in log.splitlines():
                if "XDG_RUNTIME_DIR" not in line and line.strip():
                    print("program:", line)
        return not self.findings


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    missing = missing_tools()
    if missing:
        print("skipped: missing", ", ".join(missing))
        return SKIP
    work = pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    walk = Walk(sys.argv[1], sys.argv[2], work, sys.argv[4] if len(sys.argv) > 4 else None)
    try:
        ok = walk.run()
    except Failure as e:
        print("FAILED:", e)
        return 1
    print("walk held" if ok else f"{len(walk.findings)} finding(s)")
    return 0 if ok else 1


if __name__ == "__main__":
    started = time.monotonic()
    code = main()
    print(f"({time.monotonic() - started:.0f} s)")
    sys.exit(code)
