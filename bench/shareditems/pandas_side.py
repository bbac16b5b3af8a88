# The pandas side of bench_shareditems: reads the values untimed into typed columns (each
# value's kind, its number and its text), then times the work on pandas' fast path: the values
# of each kind apart, pd.unique over each (float64 and object hash tables), numbers and dates
# sorted by numpy, texts by code point with the ASCII letters folded (argsort of the folded
# keys); dates, numbers, texts in that order, as the unique list sorts. Prints the line the
# bench reads: seconds, teardown, peak KiB before and after, distinct count and the checksum of
# the sorted values.
import gc
import resource
import struct
import sys
import time

import numpy as np
import pandas as pd

FOLD = {c: c - 32 for c in range(ord('a'), ord('z') + 1)}


def read(path):
    kinds, numbers, texts = [], [], []
    for line in open(path, encoding='utf-8'):
        kind, rest = line[0], line[1:-1]
        kinds.append(ord(kind))
        numbers.append(0.0 if kind == 's' else float.fromhex(rest))
        texts.append(rest if kind == 's' else None)
    return (np.array(kinds, dtype=np.uint8), np.array(numbers, dtype=np.float64),
            np.array(texts, dtype=object))


def distinct(kinds, numbers, texts):
    dates = np.sort(pd.unique(numbers[kinds == ord('d')]))
    nums = np.sort(pd.unique(numbers[kinds == ord('n')]))
    words = pd.unique(texts[kinds == ord('s')])
    keys = np.array([w.translate(FOLD) for w in words])
    return dates, nums, words[np.argsort(keys, kind='stable')]


def checksum(dates, nums, words):
    h = 1469598103934665603
    mask = (1 << 64) - 1
    data = bytearray()
    for kind, values in ((b'd', dates), (b'n', nums)):
        for v in values:
            data += kind + struct.pack('<d', v)
    for w in words:
        data += b's' + w.encode('utf-8') + b'\0'
    for b in data:
        h = ((h ^ b) * 1099511628211) & mask
    return h


def main():
    kinds, numbers, texts = read(sys.argv[1])
    distinct(kinds[:1000], numbers[:1000], texts[:1000])  # warm: pandas' first calls set up
    gc.collect()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t0 = time.perf_counter()
    dates, nums, words = distinct(kinds, numbers, texts)
    t1 = time.perf_counter()
    h = checksum(dates, nums, words)
    t2 = time.perf_counter()
    count = len(dates) + len(nums) + len(words)
    del dates, nums, words
    gc.collect()
    t3 = time.perf_counter()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print('%.9f %.9f %d %d %d %d %d' % (t1 - t0 + t3 - t2, t3 - t2, before, peak, count,
                                        h >> 33, h & 0x1FFFFFFFF))


main()
