#!/usr/bin/python3
"""Asks the spreadsheet (LibreOffice Calc, headless) for the answers of formulas.

    calc_answers.py formulas.txt > answers.tsv

formulas.txt holds one formula per line, without the leading "=" ('#' starts a comment line).
Each line of the output is: formula TAB answer, where a number is written with up to 15
significant digits, a text in double quotes, a truth value as TRUE or FALSE and an error as its
name ("#NUM!"). Calc's own code Err:502 ("invalid argument") is what a file exchanged with other
spreadsheets stores as #NUM!, and is written so. The table the tests read is this output.
"""
import csv
import html
import os
import subprocess
import sys
import tempfile

FODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="T">
"""
FODS_TAIL = "</table:table></office:spreadsheet></office:body></office:document>\n"


def cell_formula(formula):
    # Formulas of the table, in the OpenFormula syntax of the file: functions as written,
    # argument separator ';'. The formulas use ',' only between arguments.
    out, in_text = [], False
    for c in formula:
        if c == '"':
            in_text = not in_text
        out.append(";" if c == "," and not in_text else c)
    return "of:=" + "".join(out)


def answer(formula_cell, text_cell, kind_cell):
    if text_cell.startswith("Err:502"):
        return "#NUM!"
    return text_cell


def main():
    formulas = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8")
                if l.strip() and not l.startswith("#")]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "answers.fods")
        with open(src, "w", encoding="utf-8") as f:
            f.write(FODS_HEAD)
            for fm in formulas:
                f.write('<table:table-row><table:table-cell table:formula="%s"/>'
                        '<table:table-cell table:formula="%s"/></table:table-row>\n'
                        % (html.escape(cell_formula(fm)),
                           html.escape(cell_formula("TYPE(" + fm + ")"))))
            f.write(FODS_TAIL)
        env = dict(os.environ, HOME=tmp)
        subprocess.run(["soffice", "--headless", "--norestore", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,true,true,false,false,false",
                        "--outdir", tmp, src], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "answers.csv"), encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter="\t"))
    for fm, row in zip(formulas, rows):
        value, kind = row[0], row[1] if len(row) > 1 else ""
        if value.startswith("Err:502"):
            value = "#NUM!"
        elif kind == "2" and not value.startswith("#"):
            value = '"%s"' % value
        print("%s\t%s" % (fm, value))


if __name__ == "__main__":
    main()
