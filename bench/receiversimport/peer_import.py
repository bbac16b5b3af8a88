# The peer of the receivers-import benchmark: openpyxl in read-only mode walks the first sheet
# and sqlite3 inserts one receiver per row whose first cell is not blank (from the second row
# on), in one transaction, into a fresh copy of the Receivers table. Prints the medians of
# RUNS runs (wall ms, CPU ms) and the result as the benchmark checks it.
import os
import sqlite3
import statistics
import sys
import tempfile
import time

import openpyxl

book, schema_db, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
FIELDS = ["Name", "Address", "Zip", "City", "Country", "DeliveryNotes1", "DeliveryNotes2",
          "DestCity", "GAN", "PhoneFax", "PallNr"]
with sqlite3.connect(schema_db) as src:
    create = src.execute("select sql from sqlite_master where name = 'Receivers'").fetchone()[0]


def text(v):
    if v is None:
        return ""
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def run(path):
    con = sqlite3.connect(path)
    con.execute(create)
    wb = openpyxl.load_workbook(book, read_only=True)
    sql = "insert into Receivers (%s, Avisering) values (%s, 1)" % (
        ", ".join(FIELDS), ", ".join("?" * len(FIELDS)))
    with con:
        for row in wb.worksheets[0].iter_rows(min_row=2, max_col=11, values_only=True):
            values = [text(v) for v in row] + [""] * (11 - len(row))
            if values[0].strip():
                con.execute(sql, values)
    wb.close()
    count, chars = con.execute(
        "select count(*), sum(%s) from Receivers" %
        " + ".join("length(cast(%s as blob))" % f for f in FIELDS)).fetchone()
    con.close()
    return "%d rows, %d bytes" % (count, chars)


wall, cpu, result = [], [], None
with tempfile.TemporaryDirectory() as tmp:
    for i in range(runs):
        path = os.path.join(tmp, "r%d.db" % i)
        w0, c0 = time.perf_counter(), time.process_time()
        result = run(path)
        cpu.append((time.process_time() - c0) * 1e3)
        wall.append((time.perf_counter() - w0) * 1e3)
print("%.3f %.3f %s" % (statistics.median(wall), statistics.median(cpu), result))
