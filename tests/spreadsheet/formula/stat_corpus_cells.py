#!/usr/bin/python3
"""The statistical cells of the corpus's workbook of the 2010 functions, recalculated.

    stat_corpus_cells.py XLSXCELLS CORPUS_DIR

Every formula cell that calls a distribution, a statistical test, a covariance or a regression
function must reproduce its cached value after `xlsxcells --recalc` (numbers to 1e-9 relative,
other values exactly). Skips (exit 77 with a message) when the corpus is missing, unless CI is set.
"""
import os
import re
import subprocess
import sys

BOOK = 'c-TryToLoad__LO__xlsx__functions-excel-2010.xlsx'
STATISTICAL = re.compile(
    r'\b(?:_xlfn\.)?(BETA\.DIST|BETA\.INV|BINOM\.DIST|BINOM\.INV|CHISQ\.DIST(?:\.RT)?|'
    r'CHISQ\.INV(?:\.RT)?|CHISQ\.TEST|CONFIDENCE\.NORM|CONFIDENCE\.T|COVARIANCE\.[PS]|'
    r'ERFC?\.PRECISE|EXPON\.DIST|F\.DIST(?:\.RT)?|F\.INV(?:\.RT)?|F\.TEST|GAMMA\.DIST|GAMMA\.INV|'
    r'GAMMALN\.PRECISE|HYPGEOM\.DIST|LOGNORM\.DIST|LOGNORM\.INV|NEGBINOM\.DIST|NORM\.S?\.DIST|'
    r'NORM\.S?\.INV|POISSON\.DIST|T\.DIST(?:\.2T|\.RT)?|T\.INV(?:\.2T)?|T\.TEST|WEIBULL\.DIST|'
    r'Z\.TEST|CORREL|PEARSON|RSQ|COVAR|FORECAST|INTERCEPT|SLOPE|STEYX|LINEST|LOGEST|TREND|GROWTH|'
    r'MDETERM|MINVERSE|MMULT)\(')


def cells(text):
    """{(sheet, ref): (kind, value, formula)} of the formula cells of a dump."""
    out, sheet = {}, None
    for line in text.splitlines():
        f = line.split('\t')
        if f[0] == '#sheet':
            sheet = f[1]
        elif len(f) >= 4 and f[3].startswith('='):
            out[(sheet, f[0])] = (f[1], f[2], f[3])
    return out


def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] != 'n':
        return a[1] == b[1]
    x, y = float(a[1]), float(b[1])
    return x == y or abs(x - y) <= 1e-9 * max(abs(x), abs(y))


def main():
    xlsxcells, corpus = sys.argv[1], sys.argv[2]
    book = os.path.join(corpus, 'files', BOOK)
    if not os.path.exists(book):
        print(f'corpus missing: {book}')
        return 1 if os.environ.get('CI') else 77
    with open(os.path.join(corpus, 'expected', BOOK + '.tsv'), encoding='utf-8') as f:
        cached = cells(f.read())
    run = subprocess.run([xlsxcells, '--recalc', book], capture_output=True, text=True,
                         check=True, timeout=120)
    new = cells(run.stdout)
    counted, differ = 0, []
    for key, (kind, value, formula) in sorted(cached.items()):
        if not STATISTICAL.search(formula):
            continue
        counted += 1
        got = new.get(key, ('x', 'missing', ''))
        if not same(got[:2], (kind, value)):
            differ.append(f'{key[0]}!{key[1]} {formula}: {got[0]} {got[1]}, cached {kind} {value}')
    for d in differ:
        print(d)
    print(f'{counted - len(differ)} of {counted} statistical cells reproduce their cached values')
    return 1 if differ or counted == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
