#!/usr/bin/python3
"""Makes masks_libreoffice.csv: the text LibreOffice Calc shows for each (format code, value)
pair below. A sheet holds the values with the codes (openpyxl), LibreOffice headless recalculates
it and exports it "as shown" to CSV in the en-US locale. Run once by hand:
    /usr/bin/python3 make_mask_table.py
"""
import csv, os, subprocess, sys, tempfile
import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

N = [0, 1, -1, 0.5, 1234.567, -1234.567, 1234567.891, 0.001234, 12, 2.675, 1.005]
D = [45356.5883015, 45000, 45000.25, 0.5, 0.75, 1.5, 1.75, 1.25, 36526.999]
CASES = {
    "General": [0, 1.5, -2.25, 1234567.891, 0.1, 100],
    "0": [0, 1.5, 2.5, -2.5, 1234.5],
    "0.00": N,
    "#,##0": N,
    "#,##0.00": N,
    "#,##0.00;(#,##0.00)": [1234.5, -1234.5, 0],
    "0.00;-0.00;\"zero\"": [1, -1, 0],
    "0.00;;\"z\"": [-5, 0, 5],
    "0;-0;;@": [0, 3, -3],
    ";;;": [0, 5, -5],
    "#": [0, 5, 0.4, 12.6],
    "#.##": [0, 5, 0.5, 1.234],
    "0.0#": [1.5, 1.25, 1.255, 0],
    "0.###": [1.5, 2, 3.14159],
    "0000": [12, 123456, -12],
    "00.000": [1.5, -1.5],
    "#,##0,": [1234567, 999, 1499],
    "0.0,": [1234567],
    "#,##0,,": [1234567890],
    "0.0,,\"M\"": [1234567890],
    "0%": [0.1234, 1, -0.5],
    "0.0%": [0.1234, 0.00049],
    "0.00E+00": [1234.5, 0.000123, -5, 0, 1e100],
    "0.0E+0": [1234.5, 0.5],
    "##0.0E+0": [1234.5, 12345, 0.00012, 1],
    "0E+0": [1234.5],
    "0.00E-00": [1234.5, 0.00123],
    "[Red]0.00;[Blue]-0.00": [2, -2],
    "[Red]0.00": [-2, 2],
    "[>100]\"big\";[<0]\"neg\";0": [150, -5, 50],
    "[>=10]0.0;0.00": [10, 5],
    "[<=5]\"low\";\"high\"": [3, 7],
    "\"$\"#,##0.00": [1234.5, -1234.5],
    "$#,##0.00": [1234.5, -1234.5],
    "[$$-409]#,##0.00": [1234.5],
    "0.00 [$kr-41D]": [5, -5],
    "[$-409]0.00": [5],
    "# ?/?": [1.5, 0.25, 3, 2.333, -1.75],
    "# ??/??": [1.5, 0.3333, 3.14159, 0],
    "?/8": [0.5, 1.3],
    "# ?/4": [2.6],
    "0 \"items\"": [3, -3],
    "\"Total: \"0.00": [1.5],
    "0_);(0)": [5, -5],
    "\\$0.00": [5],
    "yyyy-mm-dd": D,
    "d/m/yyyy": [45356.5883015],
    "m/d/yy": [45356.5883015, 45000],
    "dd.mm.yyyy": [45000],
    "dddd d mmmm": [45356.5883015],
    "ddd dd mmm yy": [45356.5883015],
    "mmm d, yyyy": [45000, 45356.5883015],
    "mmmmm": [45356.5883015],
    "mmmm yyyy": [45000],
    "h:mm": [45356.5883015, 0.5, 0.75, 0.999],
    "hh:mm:ss": [45356.5883015, 0.25, 0.0000115741],
    "h:mm AM/PM": [45356.5883015, 0.5, 0, 0.25, 0.75],
    "hh:mm:ss AM/PM": [0.000011574, 0.9],
    "h:mm A/P": [0.25, 0.75],
    "h:mm am/pm": [0.25, 0.75],
    "mm:ss.00": [45356.5883015],
    "mm:ss.0": [0.0001],
    "[h]:mm:ss": [1.5, 1.25, 0.5, 2.0416666],
    "[h]:mm": [1.75, 1.5, 0.01],
    "[mm]:ss": [0.5, 1.001],
    "[ss]": [0.5, 0.01],
    "[h]": [1.75, 1.2],
    "[$-409][h]:mm:ss": [1.5],
    "yyyy-mm-dd hh:mm": [45356.5883015, 45000.999999],
    "d-mmm": [45000],
    "dd/mm/yyyy hh:mm:ss": [45356.5883015],
    "0.00*x": [5],
    "* #,##0": [5],
}


def main():
    rows = [(code, v) for code, values in CASES.items() for v in values]
    with tempfile.TemporaryDirectory() as tmp:
        wb = openpyxl.Workbook()
        ws = wb.active
        for i, (code, v) in enumerate(rows, start=1):
            ws.cell(row=i, column=1, value=code)
            c = ws.cell(row=i, column=2, value=v)
            c.number_format = code
        src = os.path.join(tmp, "masks.xlsx")
        wb.save(src)
        env = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        profile = "file://" + os.path.join(tmp, "profile")
        # Token 9 (true): save cell contents as shown.
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,true",
                        "--outdir", tmp, src], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "masks.csv"), encoding="utf-8", newline="") as f:
            shown = list(csv.reader(f))
    out = os.path.join(HERE, "masks_libreoffice.csv")
    with open(out, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["code", "value", "text"])
        for (code, v), line in zip(rows, shown):
            assert line[0] == code, (line, code)
            w.writerow([code, repr(float(v)), line[1]])
    print(f"{len(rows)} pairs written to {out}")


if __name__ == "__main__":
    sys.exit(main())
