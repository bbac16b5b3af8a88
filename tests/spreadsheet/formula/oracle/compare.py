#!/usr/bin/python3
"""The formula oracle's judge.

compare.py golden XLSCALC          our values of every case file against the committed goldens
                                   (LibreOffice's agreed answers) and the listed differences;
                                   fails on any other value, a case without an answer, or an
                                   agreement share of the values not listed below the floor.
compare.py oracle XLSCALC XLSFMLA [FAMILY...]
                                   LibreOffice recalculates every case (book.py, recalc.sh,
                                   values.py), our values are judged against its (numbers to
                                   1e-12 relative, texts and errors exactly), HyperFormula gives a
                                   third answer on each disagreement when it is installed
                                   (hyperformula.js); the goldens are rewritten with the agreed
                                   answers, and a disagreement not listed with its reason in
                                   differences.tsv fails. With families (case file
                                   names without .tsv) only their cases run.
compare.py golden XLSCALC --locale sv_SE.UTF-8
                                   the same cases rewritten in that locale's form (svse.py) give
                                   the same values.
"""
import pathlib
import subprocess
import sys
import tempfile

from cases import read_cases, read_results, xlscalc_results

HERE = pathlib.Path(__file__).resolve().parent
CASES = sorted((HERE / 'cases').glob('*.tsv'))
GOLDEN = HERE / 'golden'
DIFFERENCES = HERE / 'differences.tsv'
FLOOR = 1.0  # the share of values not listed that agree with LibreOffice


def ours(xlscalc, locale=None, cases=CASES):
    """{family/key: (kind, value)} from xlscalc over the case files."""
    res = {}
    with tempfile.TemporaryDirectory() as tmp:
        for path in cases:
            src = path
            if locale:
                src = pathlib.Path(tmp) / path.name
                subprocess.run([sys.executable, str(HERE / 'svse.py'), str(path), str(src)],
                               check=True)
            args = [xlscalc] + (['--locale', locale] if locale else []) + [str(src)]
            out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
            for key, value in xlscalc_results(out).items():
                res[f'{path.stem}/{key}'] = value
    return res


def short(value):
    text = f'{value[0]}\t{value[1]}'
    return text if len(text) <= 60 else text[:57] + '...'


# LibreOffice's own habits, which the judge reads its answers through (differences.tsv holds our
# rules only):
# - it stores the Boolean results of an array formula as the numbers 1 and 0, so an array cell
#   it answers 0 or 1 where ours is a Boolean reads as FALSE or TRUE;
# - it stops solving RATE some 1e-11 from the exact rate, where ours solves to the last digits of
#   a double, so the values of a RATE case agree to 1e-10 relative instead of 1e-12.
TOLERANCE = {'RATE': 1e-10}


def formulas(cases=CASES):
    """{family/id: formula} of the case files."""
    return {f'{p.stem}/{c[0]}': c[2] for p in cases for c in read_cases(p)}


def tolerance(key, texts):
    """The relative tolerance of a numeric value of the case KEY (texts: formulas())."""
    text = texts.get(key.split('@')[0], '')
    return TOLERANCE.get(text.split('(')[0].strip().upper(), 1e-12)


def as_read(key, mine, lo):
    """LibreOffice's answer LO to KEY read through its habit with the Booleans of arrays."""
    if '@' in key and mine[0] == 'b' and lo[0] == 'n' and lo[1] in ('0', '1'):
        return 'b', 'TRUE' if lo[1] == '1' else 'FALSE'
    return lo


def same(a, b, rel=1e-12):
    if a[0] != b[0]:
        return False
    if a[0] != 'n':
        return a[1] == b[1]
    x, y = float(a[1]), float(b[1])
    return x == y or abs(x - y) <= rel * max(abs(x), abs(y))


def read_differences():
    """{key: (our kind, our value, reason)}."""
    diffs = {}
    if DIFFERENCES.exists():
        for line in DIFFERENCES.read_text(encoding='utf-8').splitlines():
            if not line or line.startswith('#'):
                continue
            f = line.split('\t')
            diffs[f[0]] = (f[1], f[2], f[-1])
    return diffs


def localized(value):
    """A text answer as the Swedish form writes it: decimal comma, blank between thousands."""
    if value[0] != 's':
        return value
    return value[0], value[1].replace(',', '\0').replace('.', ',').replace('\0', ' ')


def golden(xlscalc, locale=None):
    mine = ours(xlscalc, locale)
    gold = {}
    for path in CASES:
        for k, v in read_results(GOLDEN / path.name).items():
            gold[f'{path.stem}/{k}'] = localized(v) if locale else v
    diffs = {} if locale else read_differences()
    texts = formulas()
    failures, agreed, listed = [], 0, 0
    for key, value in sorted(mine.items()):
        if key in diffs:
            listed += 1
            if not same(value, diffs[key][:2]):
                failures.append(f'{key}: {short(value)} now, {short(diffs[key][:2])} listed')
        elif locale and key not in gold:
            listed += 1
            continue  # a listed difference: its value is judged in the file form
        elif key in gold:
            if same(value, gold[key], tolerance(key, texts)):
                agreed += 1
            else:
                failures.append(f'{key}: {short(value)}, LibreOffice {short(gold[key])}')
        else:
            failures.append(f'{key}: {short(value)} has no golden answer (compare.py oracle)')
    share = agreed / max(1, len(mine) - listed)
    for f in failures:
        print(f)
    print(f'{agreed} of the {len(mine) - listed} values not listed agree with LibreOffice '
          f'({share:.1%}, floor {FLOOR:.0%}), {listed} listed differences')
    ok = not failures and share >= FLOOR
    print(f'{1 if ok else 0} passed, {0 if ok else 1} failed')
    return 0 if ok else 1


def hyperformula(cases):
    """{key: (kind, value)} from HyperFormula for the cases, {} when it is not installed."""
    script = HERE / 'hyperformula.js'
    if not (HERE / 'node_modules' / 'hyperformula').exists():
        return {}
    out = subprocess.run(['node', str(script)] + [str(c) for c in cases], capture_output=True,
                         text=True, cwd=HERE)
    return read_results_text(out.stdout)


def read_results_text(text):
    res = {}
    for line in text.splitlines():
        key, kind, value = (line.split('\t') + ['', ''])[:3]
        res[key] = (kind, value)
    return res


def oracle(xlscalc, xlsfmla, families=()):
    cases = [c for c in CASES if not families or c.stem in families]
    mine = ours(xlscalc, cases=cases)
    with tempfile.TemporaryDirectory() as tmp:
        books, done = pathlib.Path(tmp) / 'in', pathlib.Path(tmp) / 'out'
        subprocess.run([sys.executable, str(HERE / 'book.py'), xlsfmla, str(books)] +
                       [str(c) for c in cases], check=True)
        subprocess.run(['bash', str(HERE / 'recalc.sh'), str(books), str(done)], check=True)
        out = subprocess.run([sys.executable, str(HERE / 'values.py'), str(done)] +
                             [str(c) for c in cases], capture_output=True, text=True,
                             check=True).stdout
    theirs = read_results_text(out)
    third = hyperformula(cases)
    diffs = read_differences()
    GOLDEN.mkdir(exist_ok=True)
    unexplained = 0
    per_family = {c.stem: [] for c in cases}
    texts = formulas(cases)
    for key, value in sorted(mine.items()):
        family, k = key.split('/', 1)
        lo = as_read(key, value, theirs.get(key, ('x', 'missing')))
        if same(value, lo, tolerance(key, texts)):
            per_family[family].append(f'{k}\t{lo[0]}\t{lo[1]}')
            continue
        hf = third.get(key, ('', ''))
        line = f'{key}\t{short(value)}\t{short(lo)}\t{short(hf)}'.rstrip()
        if key in diffs:
            print(f'listed  {line}\t{diffs[key][2]}')
        else:
            unexplained += 1
            print(f'NEW     {line}')
    for family, lines in per_family.items():
        (GOLDEN / f'{family}.tsv').write_text(
            '# KEY, KIND, VALUE: LibreOffice agrees with the engine (compare.py oracle)\n' +
            '\n'.join(lines) + '\n', encoding='utf-8')
    print(f'{unexplained} disagreements without a listed reason')
    return 1 if unexplained else 0


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == 'golden':
        locale = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == '--locale' else None
        return golden(sys.argv[2], locale)
    if len(sys.argv) >= 4 and sys.argv[1] == 'oracle':
        return oracle(sys.argv[2], sys.argv[3], sys.argv[4:])
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
