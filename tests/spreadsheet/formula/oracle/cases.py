"""Reading the formula case files (the format of tools/xlscalc/CalcCases.h)."""
import pathlib


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            i += 1
            c = {'t': '\t', 'n': '\n', 'r': '\r'}.get(text[i], text[i])
        out.append(c)
        i += 1
    return ''.join(out)


def read_cases(path):
    """[(id, inputs, formula, area)] of one case file."""
    cases = []
    for line in pathlib.Path(path).read_text(encoding='utf-8').splitlines():
        if not line or line.startswith('#'):
            continue
        f = [unescape(x) for x in line.split('\t')]
        f += [''] * (4 - len(f))
        cases.append(tuple(f[:4]))
    return cases


def split_inputs(text):
    """The REF=VALUE items of an inputs field (';' outside quotes)."""
    items, cur, quoted = [], '', False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == ';' and not quoted:
            items.append(cur)
            cur = ''
        else:
            cur += c
    if cur:
        items.append(cur)
    return items


def read_results(path):
    """{key: (kind, value)} of a file of 'KEY<TAB>KIND<TAB>VALUE' lines."""
    res = {}
    p = pathlib.Path(path)
    if not p.exists():
        return res
    for line in p.read_text(encoding='utf-8').splitlines():
        if not line or line.startswith('#'):
            continue
        key, kind, value = (line.split('\t') + ['', ''])[:3]
        res[key] = (kind, value)
    return res
