#!/usr/bin/python3
"""Writes the bench's sheet (SHEET.tsv: one row a line, cells separated by tabs, "=" starting a
formula) with openpyxl's write-only mode; prints the seconds of the write (the rows are read
from the file before the clock starts).   openpyxl_write.py SHEET.tsv OUT.xlsx"""
import sys
import time

import openpyxl


def cell(text):
    if text == '' or text.startswith('='):
        return text or None
    try:
        return float(text)
    except ValueError:
        return text


rows = [[cell(c) for c in line.rstrip('\n').split('\t')] for line in open(sys.argv[1])]
t0 = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('S')
for row in rows:
    ws.append(row)
wb.save(sys.argv[2])
print('%.3f' % (time.perf_counter() - t0))
