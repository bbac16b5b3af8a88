#!/usr/bin/python3
"""Makes columns_openpyxl.txt: the letters openpyxl gives each column 1..16384, one per line,
checked to read back to the same number. Run once by hand: /usr/bin/python3 make_columns_table.py
"""
import os
from openpyxl.utils import get_column_letter, column_index_from_string

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "columns_openpyxl.txt")
with open(out, "w") as f:
    for n in range(1, 16385):
        s = get_column_letter(n)
        assert column_index_from_string(s) == n
        f.write(s + "\n")
