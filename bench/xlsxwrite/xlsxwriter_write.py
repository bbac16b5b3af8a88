#!/usr/bin/python3
"""Writes the bench's sheet (SHEET.tsv: one row a line, cells separated by tabs, "=" starting a
formula) with XlsxWriter in constant_memory mode (rows streamed to the file in order); prints the
seconds of the write (the rows are read from the file before the clock starts).
   xlsxwriter_write.py SHEET.tsv OUT.xlsx"""
import sys
import time

import xlsxwriter

from sheet_rows import read_rows


rows = read_rows(sys.argv[1])
t0 = time.perf_counter()
wb = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True, 'strings_to_numbers': False,
                                       'strings_to_formulas': False, 'strings_to_urls': False})
ws = wb.add_worksheet('S')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, float):
            ws.write_number(r, c, v)
        elif v.startswith('='):
            ws.write_formula(r, c, v)
        else:
            ws.write_string(r, c, v)
wb.close()
print('%.3f' % (time.perf_counter() - t0))
