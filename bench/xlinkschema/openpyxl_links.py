# Prints the seconds openpyxl takes to load the package with its external links kept and to save
# it into the folder given second, then the cached cells it read and how many of them are texts.
import os
import sys
import time

import openpyxl

t0 = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], keep_links=True)
read = time.perf_counter() - t0
cells = texts = 0
for link in wb._external_links:
    for data in link.externalBook.sheetDataSet.sheetData:
        for row in data.row:
            for c in row.cell:
                cells += 1
                texts += c.t == "str"
t0 = time.perf_counter()
wb.save(os.path.join(sys.argv[2], "openpyxl.xlsx"))
write = time.perf_counter() - t0
print(read, write, cells, texts)
