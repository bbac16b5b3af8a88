#!/usr/bin/python3
"""book.py XLSFMLA OUTDIR CASES.tsv...: writes one workbook per case with openpyxl: the inputs,
the defined names and the formula (in the package form the formula tool gives, '_xlfn.'
prefixes included) in its cell or as an array formula over its area; formula inputs in their
cells and hidden rows marked. Files are named
FAMILY--ID.xlsx."""
import pathlib
import subprocess
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

from cases import read_cases, split_inputs

ERRORS = {'#NULL!', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#N/A'}


def package_form(xlsfmla, text, sheets):
    args = [xlsfmla, '--sheets', ','.join(sheets), 'text', text.lstrip('=')]
    out = subprocess.run(args, capture_output=True, text=True)
    if out.returncode != 0:
        return text.lstrip('=')
    return out.stdout.rstrip('\n')


def value_of(text):
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1].replace('""', '"')
    if text in ('TRUE', 'FALSE'):
        return text == 'TRUE'
    if text in ERRORS:
        return text
    return float(text)


def write_case(xlsfmla, outdir, family, case):
    cid, inputs, formula, area = case
    wb = openpyxl.Workbook()
    wb.active.title = 'Sheet1'
    sheets = ['Sheet1']
    names, formulas, hidden = [], [], []
    for item in split_inputs(inputs):
        ref, _, value = item.partition('=')
        if ref.startswith('@'):
            names.append((ref[1:], value))
            continue
        if ref == 'hide':
            first, _, last = value.partition(':')
            hidden.extend(range(int(first), int(last or first) + 1))
            continue
        if value.startswith('='):
            formulas.append((ref, value[1:]))
            continue
        if value == '':  # an empty cell
            continue
        sheet = 'Sheet1'
        if '!' in ref:
            sheet, ref = ref.rsplit('!', 1)
            if sheet not in sheets:
                wb.create_sheet(sheet)
                sheets.append(sheet)
        value = value_of(value)
        # LibreOffice reads a stored empty text as a blank cell; a formula giving the empty
        # text keeps it a text.
        wb[sheet][ref] = '=""' if value == '' else value
    if 'Sheet2' not in sheets:
        wb.create_sheet('Sheet2')
        sheets.append('Sheet2')
    for name, text in names:
        defined = DefinedName(name, attr_text=package_form(xlsfmla, text, sheets))
        try:
            wb.defined_names[name] = defined
        except AttributeError:  # openpyxl before 3.1 keeps a list
            wb.defined_names.append(defined)
    text = '=' + package_form(xlsfmla, formula, sheets)
    ws = wb['Sheet1']
    for ref, ftext in formulas:
        sheet = 'Sheet1'
        if '!' in ref:
            sheet, ref = ref.rsplit('!', 1)
        wb[sheet][ref] = '=' + package_form(xlsfmla, ftext, sheets)
    for row in hidden:
        ws.row_dimensions[row].hidden = True
    if ':' in area:
        # openpyxl 3.0 writes an array formula from the anchor's formula attributes.
        anchor = area.split(':')[0]
        ws[anchor] = text
        ws.formula_attributes[anchor] = {'t': 'array', 'ref': area}
    else:
        ws[area or 'Z99'] = text
    wb.save(outdir / f'{family}--{cid}.xlsx')


def main():
    xlsfmla, outdir = sys.argv[1], pathlib.Path(sys.argv[2])
    outdir.mkdir(parents=True, exist_ok=True)
    for path in sys.argv[3:]:
        family = pathlib.Path(path).stem
        for case in read_cases(path):
            write_case(xlsfmla, outdir, family, case)


if __name__ == '__main__':
    main()
