#!/usr/bin/python3
"""Read, recalculate, write: each corpus workbook whose reference dump holds formulas is read,
recalculated and written by `xlsxcopy --recalc`, and the written file is judged:
- it passes `unzip -t`;
- its xlsxcells dump equals the dump of the original recalculated in memory (`xlsxcells
  --recalc`): the write keeps every value the recalculation made; and it differs from the
  original's dump only in formula cells (ss_recalc_corpus holds those to the listed
  differences);
- openpyxl (data_only) loads it without a warning the original did not give, and reads every
  formula cell's value as the recalculation made it (numbers exactly);
- LibreOffice headless converts every Nth written file (--lo-every, 0 for none) to csv.
KNOWN lists files that fail a check, by reason; the run fails when one of them passes.
Skips (exit 77 with a message) when the corpus is missing, unless CI is set.

usage: recalc_roundtrip.py XLSXCOPY XLSXCELLS CORPUS_DIR [--lo-every N]"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

# file -> why its written file fails a check.
KNOWN = {}


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=180, **kw)


def parse_dump(text):
    """{(sheet, ref): (kind, value, formula)} of every cell of a dump."""
    cells, sheet = {}, None
    for line in text.splitlines():
        f = line.split('\t')
        if f[0] == '#sheet':
            sheet = f[1]
        elif not f[0].startswith('#') and len(f) >= 3:
            cells[(sheet, f[0])] = (f[1], f[2], f[3] if len(f) > 3 else '')
    return cells


def load_warnings(path):
    """openpyxl's data_only workbook and the texts of the warnings it gave, or the error."""
    import openpyxl
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            wb = openpyxl.load_workbook(path, data_only=True)
        except Exception as e:  # noqa: BLE001 - any failure to load is the finding
            return None, {'load failed: %s' % e}
    return wb, {str(w.message) for w in caught}


def array_cells(path):
    """{(sheet, ref)} of the cells inside the areas of the original's array formulas."""
    import openpyxl
    from openpyxl.utils.cell import range_boundaries, get_column_letter
    out = set()
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')
        wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for attrs in getattr(ws, 'formula_attributes', {}).values():
            if attrs.get('t') != 'array' or 'ref' not in attrs:
                continue
            c1, r1, c2, r2 = range_boundaries(attrs['ref'])
            out |= {(ws.title, '%s%d' % (get_column_letter(c), r))
                    for c in range(c1, c2 + 1) for r in range(r1, r2 + 1)}
    return out


def same_value(kind, text, value):
    import datetime
    from openpyxl.utils.datetime import to_excel
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        value = to_excel(value)  # a number shown in a date format
    if kind == 'n':
        return isinstance(value, (int, float)) and not isinstance(value, bool) and \
            float(text) == float(value)
    if kind == 'b':
        return isinstance(value, bool) and value == (text in ('1', 'TRUE', 'true'))
    if kind in ('s', 'e'):
        return value == text or (value is None and text == '')
    return True


def judge(copy, cells, path, tmp):
    """The first failed check of one file, or None."""
    out = os.path.join(tmp, 'out.xlsx')
    r = run([copy, '--recalc', path, out])
    if r.returncode != 0:
        return 'xlsxcopy --recalc failed: ' + r.stderr.strip()[:200]
    if run(['unzip', '-tq', out]).returncode != 0:
        return 'unzip -t failed'
    before, recalculated, written = (run([cells] + a) for a in (
        [path], ['--recalc', path], [out]))
    if written.returncode != 0 or recalculated.returncode != 0:
        return 'xlsxcells failed: ' + (written.stderr + recalculated.stderr).strip()[:200]
    want, got, orig = (parse_dump(x.stdout) for x in (recalculated, written, before))
    if got != want:
        diff = sorted(k for k in set(got) | set(want) if got.get(k) != want.get(k))
        k = diff[0]
        return 'dump differs from the recalculated one at %d cells, first %s!%s: %s, want %s' % (
            len(diff), k[0], k[1], got.get(k), want.get(k))
    arrays = None
    for k in sorted(set(got) | set(orig)):
        if got.get(k) != orig.get(k) and not (got.get(k) or orig.get(k))[2].startswith('='):
            arrays = array_cells(path) if arrays is None else arrays
            if k not in arrays:
                return 'a cell that holds no formula changed: %s!%s' % k
    wb, said = load_warnings(out)
    if wb is None:
        return ', '.join(said)
    _, said_before = load_warnings(path)
    new = said - said_before
    if new:
        return 'openpyxl warns: ' + '; '.join(sorted(new))[:200]
    for (sheet, ref), (kind, value, formula) in want.items():
        if not formula.startswith('=') or kind == '-' or sheet not in wb.sheetnames:
            continue
        ws = wb[sheet]
        if not hasattr(ws, 'cell'):
            continue
        if not same_value(kind, value, ws[ref].value):
            return 'openpyxl reads %s!%s as %r, want %s %s' % (sheet, ref, ws[ref].value, kind,
                                                              value)
    shutil.copy(out, os.path.join(tmp, 'lo', os.path.basename(path)))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('copy')
    ap.add_argument('cells')
    ap.add_argument('corpus')
    ap.add_argument('--lo-every', type=int, default=5)
    a = ap.parse_args()
    expected = os.path.join(a.corpus, 'expected')
    if not os.path.isdir(expected):
        print('corpus missing: ' + a.corpus)
        return 1 if os.environ.get('CI') else 77
    names = []
    for ref in sorted(glob.glob(os.path.join(expected, '*.tsv'))):
        with open(ref, encoding='utf-8') as f:
            if any(len(line.split('\t')) > 3 and line.split('\t')[3].startswith('=')
                   for line in f):
                names.append(os.path.basename(ref)[:-4])
    failures, passed, lo_files = [], 0, []
    with tempfile.TemporaryDirectory() as tmp:
        os.mkdir(os.path.join(tmp, 'lo'))
        for i, name in enumerate(names):
            fault = judge(a.copy, a.cells, os.path.join(a.corpus, 'files', name), tmp)
            if name in KNOWN:
                if fault is None:
                    failures.append('%s passes now: remove it from KNOWN' % name)
                continue
            if fault:
                failures.append('%s: %s' % (name, fault))
                continue
            passed += 1
            if a.lo_every and i % a.lo_every == 0:
                lo_files.append(os.path.join(tmp, 'lo', name))
        converted = 0
        if lo_files and shutil.which('soffice'):
            csv = os.path.join(tmp, 'csv')
            run(['soffice', '--headless', '-env:UserInstallation=file://' + tmp + '/profile',
                 '--convert-to', 'csv', '--outdir', csv] + lo_files,
                env=dict(os.environ, LC_ALL='C.UTF-8'))
            for f in lo_files:
                if os.path.exists(os.path.join(csv, os.path.basename(f)[:-5] + '.csv')):
                    converted += 1
                else:
                    failures.append('%s: LibreOffice did not convert the written file' %
                                    os.path.basename(f))
    print('%d of %d recalculated and written workbooks pass (%d known); LibreOffice converted '
          '%d of %d' % (passed, len(names), len(KNOWN), converted, len(lo_files)))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
