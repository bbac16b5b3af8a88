"""The benchmark sheet's rows as the Python writers take them: empty cells None, formulas as
their text, numbers as floats, the rest as text."""


def cell(text):
    if text == '' or text.startswith('='):
        return text or None
    try:
        return float(text)
    except ValueError:
        return text


def read_rows(path):
    with open(path) as f:
        return [[cell(c) for c in line.rstrip('\n').split('\t')] for line in f]
