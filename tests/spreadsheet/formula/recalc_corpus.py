#!/usr/bin/python3
"""The corpus's workbooks recalculated: each formula's new value against the cached one.

    recalc_corpus.py XLSXCELLS CORPUS_DIR XLSCALC [--write]

For every package whose reference dump holds formulas, `xlsxcells --recalc` dumps the cells
after a recalculation and `xlsxcells --verify` must run through. A formula cell counts when it has
a cached value, calls only built-in functions the engine computes (`xlscalc --functions`) and
none that it treats as volatile, and reads (directly or through other formula cells) no formula cell that does; it
agrees when its new value equals the cached one (numbers to 1e-9 relative, texts,
Booleans and errors exactly). Fails below the floor (the share of the cells not listed), when a
cell differs that recalc_differences.tsv does not list, or when a listed cell agrees (its line
must then go); --write rewrites that list, grouped by the functions of
the cell and of the formula cells it reads, keeping the reason each listed cell has.
Skips (exit 77 with a message) when the corpus is missing, unless CI is set.
"""
import collections
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIST = os.path.join(HERE, 'recalc_differences.tsv')
FLOOR = 1.0  # the share of counted cells not listed that agree
VOLATILE = {'RAND', 'NOW', 'TODAY', 'DATE', 'TIME', 'DAY', 'MONTH', 'YEAR', 'HOUR', 'MINUTE',
            'SECOND'}
FUNC = re.compile(r'((?:_xlfn\.|_xlws\.)?[A-Za-z][A-Za-z0-9._]*)\(')


def computed_functions(xlscalc):
    out = subprocess.run([xlscalc, '--functions'], capture_output=True, text=True, check=True)
    return set(out.stdout.split())


def dump(tool, args, path):
    r = subprocess.run([tool] + args + [path], capture_output=True, text=True, timeout=120)
    return r.returncode, r.stdout, r.stderr


def formula_cells(text):
    """{(sheet, ref): (kind, value, formula)} of the formula cells of a dump."""
    cells, sheet = {}, None
    for line in text.splitlines():
        f = line.split('\t')
        if f[0] == '#sheet':
            sheet = f[1]
        elif not f[0].startswith('#') and len(f) >= 4 and f[3].startswith('='):
            cells[(sheet, f[0])] = (f[1], f[2], f[3])
    return cells


REF = re.compile(r"(?:'((?:[^']|'')+)'|([A-Za-z_][\w.]*))?!?\$?([A-Z]{1,3})\$?([0-9]+)"
                 r"(?::\$?([A-Z]{1,3})\$?([0-9]+))?")


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def split_ref(ref):
    m = re.match(r'([A-Z]+)([0-9]+)$', ref)
    return col_number(m.group(1)), int(m.group(2))


def precedents(sheet, formula, cells):
    """The formula cells of the dump that a formula's A1 references cover (same workbook)."""
    text = re.sub(r'"[^"]*"', '', formula)
    out = set()
    for m in REF.finditer(text):
        quoted, plain, c1, r1, c2, r2 = m.groups()
        start = m.start()
        target = sheet
        if quoted or (plain and text[m.start():].find('!') == len(plain)):
            target = (quoted or plain).replace("''", "'")
        elif plain:
            continue  # a name or function, not a reference
        c1, r1 = col_number(c1), int(r1)
        c2, r2 = (col_number(c2), int(r2)) if c2 else (c1, r1)
        for (s, ref) in cells.get(target, ()):
            c, r = split_ref(ref)
            if c1 <= c <= c2 and r1 <= r <= r2:
                out.add((s, ref))
        del start
    return out


def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] != 'n':
        return a[1] == b[1]
    x, y = float(a[1]), float(b[1])
    return x == y or abs(x - y) <= 1e-9 * max(abs(x), abs(y))


def main():
    tool, corpus, xlscalc = sys.argv[1:4]
    write = '--write' in sys.argv
    expected = os.path.join(corpus, 'expected')
    if not os.path.isdir(expected):
        print('corpus missing: ' + corpus)
        return 1 if os.environ.get('CI') else 77
    table = computed_functions(xlscalc)
    listed = {}  # (file, cell): the reason it differs
    if os.path.exists(LIST):
        for line in open(LIST, encoding='utf-8'):
            if line.strip() and not line.startswith('#'):
                f = line.rstrip('\n').split('\t')
                listed[(f[1], f[2])] = f[5] if len(f) > 5 else ''
    counted = agreed = 0
    differing, failures = [], []
    for ref in sorted(glob.glob(os.path.join(expected, '*.tsv'))):
        want = formula_cells(open(ref, encoding='utf-8').read())
        if not want:
            continue
        name = os.path.basename(ref)[:-4]
        path = os.path.join(corpus, 'files', name)
        rc, out, err = dump(tool, ['--verify'], path)
        if rc != 0:
            failures.append(f'{name}: --verify failed: {err.strip()}')
            continue
        rc, out, err = dump(tool, ['--recalc'], path)
        if rc != 0:
            failures.append(f'{name}: --recalc failed: {err.strip()}')
            continue
        got = formula_cells(out)
        by_sheet = collections.defaultdict(set)
        for key in want:
            by_sheet[key[0]].add(key)
        funcs_of, bad = {}, set()
        for key, (kind, value, formula) in want.items():
            funcs_of[key] = {re.sub(r'^_xl(fn|ws)\.', '', f).upper() for f in FUNC.findall(formula)}
            if funcs_of[key] & VOLATILE or not funcs_of[key] <= table:
                bad.add(key)
        # Cells that read a cell outside the count are out of it too.
        reads = {key: precedents(key[0], f[2], by_sheet) for key, f in want.items()}
        changed = True
        while changed:
            changed = False
            for key, pre in reads.items():
                if key not in bad and pre & bad:
                    bad.add(key)
                    changed = True
        # The functions behind each cell: its own and those of the formula cells it reads.
        behind = {key: set(f) for key, f in funcs_of.items()}
        changed = True
        while changed:
            changed = False
            for key, pre in reads.items():
                for p in pre:
                    if not behind[p] <= behind[key]:
                        behind[key] |= behind[p]
                        changed = True
        for key, (kind, value, formula) in want.items():
            funcs = behind[key]
            if kind == '-' or key in bad:
                continue
            counted += 1
            new = got.get(key)
            if new and same((kind, value), new[:2]):
                agreed += 1
                continue
            cell = f'{key[0]}!{key[1]}'
            differing.append((','.join(sorted(funcs)) or '-', name, cell, f'{kind} {value}',
                              f'{new[0]} {new[1]}' if new else 'missing'))
            if (name, cell) not in listed:
                failures.append(f'{name} {cell} {formula}: {kind} {value} became '
                                f'{differing[-1][4]} (not listed)')
    unlisted = counted - sum(1 for d in differing if (d[1], d[2]) in listed)
    share = min(agreed, unlisted) / unlisted if unlisted else 1.0
    if write:
        with open(LIST, 'w', encoding='utf-8') as f:
            f.write('# Formula cells of the corpus whose recalculated value differs from the cached '
                    'one, by function:\n# FUNCTIONS, FILE, CELL, CACHED, RECALCULATED, REASON\n')
            for d in sorted(differing):
                f.write('\t'.join(d + (listed.get((d[1], d[2]), ''),)) + '\n')
        failures = [x for x in failures if not x.endswith('(not listed)')]
    now = set(listed) - {(d[1], d[2]) for d in differing}
    if not write:
        failures += [f'{n} {c}: listed, agrees now (take it off the list)' for n, c in sorted(now)]
    print(f'{agreed} of {counted} counted formula cells agree after recalculation; of the '
          f'{unlisted} not listed {share:.1%} (floor {FLOOR:.1%}); {len(differing)} differ, '
          f'{len(now)} listed ones now agree')
    for x in failures:
        print(x)
    return 0 if share >= FLOOR and not failures else 1


if __name__ == '__main__':
    sys.exit(main())
