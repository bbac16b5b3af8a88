# Prints the seconds openpyxl's read_string_table takes over the package's shared strings, the
# number of strings and their total length in bytes of UTF-8.
import sys
import time
import zipfile

from openpyxl.reader.strings import read_string_table

with zipfile.ZipFile(sys.argv[1]) as z:
    t0 = time.perf_counter()
    with z.open("xl/sharedStrings.xml") as f:
        strings = read_string_table(f)
    t = time.perf_counter() - t0
print(t, len(strings), sum(len(str(s).encode("utf-8")) for s in strings))
