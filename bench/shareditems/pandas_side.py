# The pandas side of bench_shareditems: reads the values untimed, then times pd.unique over the
# column and the same sort as the unique list's (kinds dates, numbers, texts; texts by code
# point with the ASCII letters folded), and prints the line the bench reads: seconds, teardown,
# peak KiB before and after, distinct count and the checksum of the sorted values.
import gc
import resource
import struct
import sys
import time

import numpy as np
import pandas as pd

FOLD = {c: c - 32 for c in range(ord('a'), ord('z') + 1)}
ORIGIN = pd.Timestamp('1899-12-30')
DAY = pd.Timedelta(days=1)


def read(path):
    values = []
    for line in open(path, encoding='utf-8'):
        kind, rest = line[0], line[1:-1]
        if kind == 's':
            values.append(rest)
        elif kind == 'n':
            values.append(float.fromhex(rest))
        else:
            values.append(ORIGIN + pd.Timedelta(days=float.fromhex(rest)))
    return np.array(values, dtype=object)


def key(v):
    if isinstance(v, pd.Timestamp):
        return (0, (v - ORIGIN) / DAY, '')
    if isinstance(v, float):
        return (1, v, '')
    return (2, 0.0, v.translate(FOLD))


def checksum(values):
    h = 1469598103934665603
    mask = (1 << 64) - 1
    for v in values:
        k, number, _ = key(v)
        data = bytes([ord('dns'[k])])
        data += (v.encode('utf-8') + b'\0') if k == 2 else struct.pack('<d', number)
        for b in data:
            h = ((h ^ b) * 1099511628211) & mask
    return h


def main():
    column = read(sys.argv[1])
    gc.collect()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t0 = time.perf_counter()
    unique = pd.unique(column)
    ordered = sorted(unique, key=key)
    t1 = time.perf_counter()
    h = checksum(ordered)
    t2 = time.perf_counter()
    count = len(ordered)
    del unique, ordered
    gc.collect()
    t3 = time.perf_counter()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print('%.9f %.9f %d %d %d %d %d' % (t1 - t0 + t3 - t2, t3 - t2, before, peak, count,
                                        h >> 33, h & 0x1FFFFFFFF))


main()
