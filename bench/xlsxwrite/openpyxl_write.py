#!/usr/bin/python3
"""Writes the bench's sheet (SHEET.tsv: one row a line, cells separated by tabs, "=" starting a
formula) with openpyxl's write-only mode; prints the seconds of the write (the rows are read
from the file before the clock starts).   openpyxl_write.py SHEET.tsv OUT.xlsx"""
import sys
import time

import openpyxl

from sheet_rows import read_rows


rows = read_rows(sys.argv[1])
t0 = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('S')
for row in rows:
    ws.append(row)
wb.save(sys.argv[2])
print('%.3f' % (time.perf_counter() - t0))
