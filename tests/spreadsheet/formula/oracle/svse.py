#!/usr/bin/python3
"""svse.py IN.tsv OUT.tsv: a case file rewritten in the Swedish form: numbers with a decimal
comma, ';' between arguments, texts that are numbers written with a decimal comma. Cases with
array constants (whose column separator the form changes) or with a decimal point or comma
inside a text of the formula are left out: their values differ by design; so are cases with
formula inputs."""
import re
import sys

from cases import read_cases, split_inputs

NUMBER = re.compile(r'(?<![A-Za-z_$\d])(\d+)\.(\d+)')


def formula(text):
    out = []
    for part in re.split(r'("(?:[^"]|"")*")', text):
        if part.startswith('"'):
            out.append(part)
        else:
            out.append(convert_plain(part))
    return ''.join(out)


def convert_plain(part):
    # Separators first, then decimal points of numbers.
    part = part.replace(',', ';')
    return NUMBER.sub(r'\1,\2', part)


def value(text):
    if text.startswith('"'):
        inner = text[1:-1]
        return '"' + (inner.replace('.', ',') if re.fullmatch(r'-?\d+\.\d+', inner) else inner) + '"'
    return text.replace('.', ',') if re.fullmatch(r'-?[\d.]+(E[+-]?\d+)?', text) else text


def main():
    lines = []
    for cid, inputs, text, area in read_cases(sys.argv[1]):
        strings = re.findall(r'"(?:[^"]|"")*"', text)
        if '{' in text or any(re.search(r'\d[.,]\d', s) for s in strings):
            continue
        if any(item.partition('=')[2].startswith('=') for item in split_inputs(inputs)):
            continue  # a formula input's separators would change its splitting
        items = []
        for item in split_inputs(inputs):
            ref, _, v = item.partition('=')
            items.append(f'{ref}={formula(v) if ref.startswith("@") else value(v)}')
        lines.append('\t'.join([cid, ';'.join(items), formula(text), area]))
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
