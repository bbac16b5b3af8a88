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


def array_cells(key, text):
    """[(KEY@REF, (kind, value))] of the cells of an array line 'REF:VALUE;...' of xlscalc: a
    text quoted with "" for a quote, TRUE or FALSE, an error, else a number."""
    cells, i = [], 0
    while i < len(text):
        colon = text.index(':', i)
        ref, i = text[i:colon], colon + 1
        if text.startswith('"', i):
            j, value = i + 1, ''
            while True:
                q = text.index('"', j)
                value += text[j:q]
                if text.startswith('""', q):
                    value, j = value + '"', q + 2
                    continue
                i = q + 1
                break
            kv = ('s', value)
        else:
            end = text.find(';', i)
            end = len(text) if end < 0 else end
            value, i = text[i:end], end
            kv = ('b', value) if value in ('TRUE', 'FALSE') else \
                ('e', value) if value.startswith('#') else ('n', value)
        cells.append((f'{key}@{ref}', kv))
        i += 1  # the ';'
    return cells


def xlscalc_results(text):
    """{key: (kind, value)} of xlscalc's output, an array line spread over its cells' keys."""
    res = {}
    for line in text.splitlines():
        key, kind, value = (line.split('\t', 2) + ['', ''])[:3]
        if kind == 'a':
            res.update(array_cells(key, value))
        else:
            res[key] = (kind, value)
    return res
