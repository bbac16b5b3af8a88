#!/usr/bin/python3
"""The corpus's formula cells of the text, date, rounding and financial functions against the
values the producing program cached.

    corpus_families.py XLSCALC CORPUS_DIR

Every formula cell of the files below that calls one of these functions, and whose references
all point at cells holding plain values, becomes a case for xlscalc (the referenced cells its
inputs); its value must equal the cached one (numbers to 1e-9 relative, errors and texts
exactly), or stand in corpus_families.tsv with its reason. A listed cell that starts to agree
fails too, so the list stays true. Skips (exit 77 with a message) when the corpus or openpyxl is
missing, unless CI is set.
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ['c-TryToLoad__LO__xlsx__ceiling-floor.xlsx',
         'c-TryToLoad__LO__xlsx__functions-excel-2010.xlsx']
FUNCTIONS = set('''VALUE TEXT FIND FINDB SEARCH SEARCHB REPLACE REPLACEB SUBSTITUTE CLEAN PHONETIC
ROMAN CONCATENATE DATE TIME DAY MONTH YEAR WEEKDAY HOUR MINUTE SECOND DAYS360 EDATE EOMONTH
YEARFRAC WORKDAY NETWORKDAYS WORKDAY.INTL NETWORKDAYS.INTL FACT TRUNC ROUNDDOWN ROUNDUP COMBIN
PERMUT FLOOR CEILING CEILING.PRECISE FLOOR.PRECISE ISO.CEILING ODD POWER RADIANS DEGREES QUOTIENT
NPV PV FV NPER PMT RATE MIRR IRR SLN SYD DDB IPMT PPMT VDB DB ISPMT ACCRINT XIRR XNPV'''.split())
REF = re.compile(r"(?:(?:'([^']+)'|([A-Za-z_][A-Za-z0-9_.]*))!)?(?<![A-Za-z_.])\$?([A-Z]{1,3})\$?(\d+)"
                 r"(?::\$?([A-Z]{1,3})\$?(\d+))?(?![\d(A-Za-z_])")
CALL = re.compile(r'(?:_xlfn\.)?([A-Z][A-Z0-9.]*)\(')


def skip(message):
    if os.environ.get('CI'):
        print(message)
        sys.exit(1)
    print(f'skipped: {message}')
    sys.exit(77)


def plain(v):
    """A date or time as the serial the file holds."""
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        from openpyxl.utils.datetime import to_excel
        return to_excel(v)
    return v


def literal(v):
    v = plain(v)
    if isinstance(v, bool):
        return 'TRUE' if v else 'FALSE'
    if isinstance(v, (int, float)):
        return repr(float(v)) if isinstance(v, float) else str(v)
    if isinstance(v, str) and v.startswith('#'):
        return v
    if isinstance(v, str):
        return '"' + v.replace('"', '""') + '"'
    return None


def cases(path):
    """[(key, inputs, formula, cached)] of one file."""
    import openpyxl
    from openpyxl.utils import column_index_from_string, get_column_letter
    wb = openpyxl.load_workbook(path)
    wv = openpyxl.load_workbook(path, data_only=True)
    out = []
    for ws in wb:
        for row in ws.iter_rows():
            for c in row:
                f = c.value
                if not isinstance(f, str) or not f.startswith('='):
                    continue
                names = set(CALL.findall(f))
                if not names or not names <= FUNCTIONS:
                    continue
                inputs, ok = [], True
                for m in REF.finditer(f):
                    sheet = m.group(1) or m.group(2)
                    if sheet and sheet not in wb.sheetnames:
                        ok = False
                        continue
                    src, prefix = (wb[sheet], f"'{sheet}'!") if sheet else (ws, '')
                    c1, r1 = column_index_from_string(m.group(3)), int(m.group(4))
                    c2 = column_index_from_string(m.group(5)) if m.group(5) else c1
                    r2 = int(m.group(6)) if m.group(6) else r1
                    if (c2 - c1 + 1) * (r2 - r1 + 1) > 400:
                        ok = False
                        continue
                    for r in range(r1, r2 + 1):
                        for col in range(c1, c2 + 1):
                            ref = f'{get_column_letter(col)}{r}'
                            v = src[ref].value
                            if isinstance(v, str) and v.startswith('='):
                                v = wv[src.title][ref].value  # a formula's cached value
                            lit = literal(v) if v is not None else None
                            if v is not None and lit is None:
                                ok = False
                            elif lit is not None:
                                inputs.append(f'{prefix}{ref}={lit}')
                cached = wv[ws.title][c.coordinate].value
                if ok and cached is not None:
                    key = f'{os.path.basename(path)}!{ws.title}!{c.coordinate}'
                    out.append((key, ';'.join(dict.fromkeys(inputs)), f[1:].replace('_xlfn.', ''), cached))
    return out


def agrees(kind, value, cached):
    cached = plain(cached)
    if isinstance(cached, bool):
        return kind == 'b' and value == ('TRUE' if cached else 'FALSE')
    if isinstance(cached, (int, float)):
        if kind != 'n':
            return False
        x = float(value)
        return abs(x - cached) <= 1e-9 * max(1.0, abs(cached))
    if isinstance(cached, str) and cached.startswith('#'):
        return kind == 'e' and value == cached
    return kind == 's' and value == str(cached)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    xlscalc, corpus = sys.argv[1], sys.argv[2]
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        skip('openpyxl is not installed')
    paths = [os.path.join(corpus, 'files', f) for f in FILES]
    if not all(os.path.exists(p) for p in paths):
        skip(f'corpus files missing under {corpus}')
    listed = {}
    with open(os.path.join(HERE, 'corpus_families.tsv'), encoding='utf-8') as fh:
        for line in fh:
            if line.strip() and not line.startswith('#'):
                key, reason = line.rstrip('\n').split('\t', 1)
                listed[key] = reason
    all_cases = [c for p in paths for c in cases(p)]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'cases.tsv')
        with open(src, 'w', encoding='utf-8') as fh:
            for i, (_, inputs, formula, _) in enumerate(all_cases):
                fh.write(f'c{i}\t{inputs}\t{formula}\n')
        res = subprocess.run([xlscalc, src], capture_output=True, text=True, check=True).stdout
    values = {}
    for line in res.splitlines():
        key, kind, value = (line.split('\t') + ['', ''])[:3]
        values[key] = (kind, value)
    bad = 0
    for i, (key, _, formula, cached) in enumerate(all_cases):
        kind, value = values.get(f'c{i}', ('x', 'no result'))
        ok = agrees(kind, value, cached)
        if ok and key in listed:
            print(f'now agrees, remove from the list: {key}')
            bad += 1
        elif not ok and key not in listed:
            print(f'{key}\t={formula}\tours {kind} {value}\tcached {cached!r}')
            bad += 1
    print(f'{len(all_cases)} cells, {len(all_cases) - len(listed)} agree, {len(listed)} listed')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
