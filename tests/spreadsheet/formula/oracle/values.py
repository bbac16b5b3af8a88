#!/usr/bin/python3
"""values.py DIR CASES.tsv...: the recalculated values of each case's workbook in DIR, read with
openpyxl (data_only), printed as 'KEY<TAB>KIND<TAB>VALUE' in the form tools/xlscalc prints."""
import datetime
import pathlib
import sys

import openpyxl
from openpyxl.utils.cell import range_boundaries, get_column_letter
from openpyxl.utils.datetime import to_excel

from cases import read_cases

ERRORS = {'#NULL!', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#N/A'}


def escape(text):
    return (text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')
            .replace('\r', '\\r'))


def number(v):
    r = repr(float(v))
    return r[:-2] if r.endswith('.0') else r


def kind_value(v):
    if v is None:  # a formula cell whose cached value is the empty text
        return 's', ''
    if isinstance(v, bool):
        return 'b', 'TRUE' if v else 'FALSE'
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        return 'n', number(to_excel(v))  # a number the office formatted as a date or time
    if isinstance(v, (int, float)):
        return 'n', number(v)
    if v in ERRORS or (isinstance(v, str) and v.startswith('#') and v.endswith(('!', '?', 'A'))):
        return 'e', v
    return 's', escape(str(v))


def main():
    folder = pathlib.Path(sys.argv[1])
    for path in sys.argv[2:]:
        family = pathlib.Path(path).stem
        for cid, _, _, area in read_cases(path):
            f = folder / f'{family}--{cid}.xlsx'
            if not f.exists():
                print(f'{family}/{cid}\tx\tno recalculated file')
                continue
            ws = openpyxl.load_workbook(f, data_only=True)['Sheet1']
            if ':' in area:
                c1, r1, c2, r2 = range_boundaries(area)
                for r in range(r1, r2 + 1):
                    for c in range(c1, c2 + 1):
                        ref = f'{get_column_letter(c)}{r}'
                        k, v = kind_value(ws[ref].value)
                        print(f'{family}/{cid}@{ref}\t{k}\t{v}')
            else:
                k, v = kind_value(ws[area or 'Z99'].value)
                print(f'{family}/{cid}\t{k}\t{v}')


if __name__ == '__main__':
    main()
