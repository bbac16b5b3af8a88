#!/usr/bin/python3
"""Judges xlsxkeep's output packages against their inputs.

usage: check_kept.py PAIRS [--openpyxl-every N]

PAIRS is a file of lines "IN<TAB>OUT". For each pair: OUT passes `unzip -tq`; every part of
IN that no reader takes and the keeper does not drop is in OUT with the same bytes, reached
from the same parent part by the same relationship type and id; OUT holds no calculation chain
and no custom XML; and (for every N-th pair) openpyxl opens OUT when it opens IN. Prints one
line per failing pair and a summary "checked P pairs, F failed, K kept parts compared".
"""
import posixpath
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
TAKEN = {R + 'officeDocument', R + 'styles', R + 'sharedStrings', R + 'worksheet',
         R + 'chartsheet', R + 'printerSettings', R + 'extended-properties',
         'http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties'}
DROPPED = {R + 'calcChain', R + 'customXml', R + 'customXmlProps'}
# Parts below these are taken with them; the others the keeper keeps below their parents.
WALKED = {'', 'workbook', R + 'worksheet', R + 'chartsheet'}


def rels_name(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, '_rels', name + '.rels')


def relationships(zf, names, part, external=False):
    """[(id, type, part name)] of the part's internal relationships, or with external True
    [(id, type, target)] of its outside ones."""
    rels = names.get(rels_name(part).lower())
    if rels is None:
        return []
    out = []
    for r in ET.fromstring(zf.read(rels)):
        if (r.get('TargetMode') == 'External') != external:
            continue
        if external:
            out.append((r.get('Id'), r.get('Type'), r.get('Target')))
            continue
        target = r.get('Target', '')
        if target.startswith('/'):
            name = posixpath.normpath(target[1:])
        else:
            name = posixpath.normpath(posixpath.join(posixpath.dirname(part), target))
        out.append((r.get('Id'), r.get('Type'), name))
    return out


def check_pair(src, dst):
    problems, compared = [], 0
    if subprocess.run(['unzip', '-tq', dst], capture_output=True).returncode != 0:
        return ['unzip -t fails'], 0
    zi, zo = zipfile.ZipFile(src), zipfile.ZipFile(dst)
    ni = {n.lower(): n for n in zi.namelist()}
    no = {n.lower(): n for n in zo.namelist()}
    for n in no:
        if n.endswith('calcchain.xml') or n.startswith('customxml/'):
            problems.append('holds ' + no[n])
    workbook = None
    stack, seen = [('', '', '')], set()
    while stack:
        part, kind, out_part = stack.pop()
        if part.lower() in seen:
            continue
        seen.add(part.lower())
        out_rels = {r[0]: r for r in relationships(zo, no, out_part)}
        for rid, rtype, name in relationships(zi, ni, part):
            base = posixpath.basename(name)
            if name.lower() not in ni or rtype in DROPPED or base == 'calcChain.xml':
                continue
            if (rtype in TAKEN or name == 'docProps/core.xml' or base == 'app.xml' or
                    base.startswith('printerSettings')):
                if rtype == R + 'officeDocument' and part == '':
                    workbook = name
                    stack.append((name, 'workbook', 'xl/workbook.xml'))
                elif rtype in WALKED:
                    stack.append((name, rtype, name))
                continue
            got = out_rels.get(rid)
            if got is None or got[1] != rtype or got[2].lower() != name.lower():
                problems.append('%s %s -> %s not kept as it was' % (part or '/', rid, name))
                continue
            if zo.read(no[got[2].lower()]) != zi.read(ni[name.lower()]):
                problems.append('%s differs' % name)
            if set(relationships(zi, ni, name, True)) - set(relationships(zo, no, got[2], True)):
                problems.append('%s lost an outside relationship' % name)
            compared += 1
            stack.append((name, 'kept', got[2]))
    if workbook and posixpath.dirname(workbook) != 'xl':
        problems = ['workbook at %s: parts below it resolve elsewhere' % workbook]
    return problems, compared


def opens(path):
    try:
        import openpyxl
        openpyxl.load_workbook(path).close()
        return True
    except Exception:
        return False


def main():
    every = int(sys.argv[sys.argv.index('--openpyxl-every') + 1]) if '--openpyxl-every' in sys.argv else 0
    pairs = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8') if l.strip()]
    failed = compared = 0
    for i, (src, dst) in enumerate(pairs):
        problems, n = check_pair(src, dst)
        compared += n
        if every and i % every == 0 and opens(src) and not opens(dst):
            problems.append('openpyxl opens the input but not the output')
        if problems:
            failed += 1
            print('%s: %s' % (posixpath.basename(src), '; '.join(problems[:3])))
    print('checked %d pairs, %d failed, %d kept parts compared' % (len(pairs), failed, compared))


main()
