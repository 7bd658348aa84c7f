#!/usr/bin/env python3
"""Seeds for the LZW fuzz targets that random bytes seldom reach: streams with 11- and 12-bit
codes and a full table followed by a clear code (made by our compressor from larger inputs),
and code-sequence seeds for the structure-aware target.

Usage: tools/make_lzw_corpus.py build/bin/orvane-cli
"""
import os
import random
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
cli = sys.argv[1]
rng = random.Random(2026)


def table_like(n):
    out = bytearray(n)
    record = bytearray(rng.randrange(64) for _ in range(56))
    for at in range(0, n - 56, 56):
        if (at // 56) % 7 < 3:
            continue
        record[rng.randrange(56)] = rng.randrange(256)
        out[at:at + 56] = record
    return bytes(out)


inputs = {
    "wide-11bit": bytes(rng.randrange(256) for _ in range(1500)),
    "wide-12bit": bytes(rng.randrange(256) for _ in range(3000)),
    "full-table": bytes(rng.randrange(256) for _ in range(6000)),
    "table-like": table_like(40000),
}
out_dir = os.path.join(root, "fuzz/corpus/lzw_decompress")
with tempfile.TemporaryDirectory() as tmp:
    for name, data in inputs.items():
        src = os.path.join(tmp, name)
        with open(src, "wb") as f:
            f.write(data)
        subprocess.run([cli, "lzw", "compress", src, os.path.join(out_dir, "seed-" + name)],
                       check=True, stdout=subprocess.DEVNULL)

# Code-sequence seeds: (kind, argument) pairs as LzwCodesFuzz.cpp reads them.
codes_dir = os.path.join(root, "fuzz/corpus/lzw_codes")
os.makedirs(codes_dir, exist_ok=True)
seeds = {
    "literals": bytes(b for c in b"abcabcabc" for b in (0, c)),
    "grow-one-string": bytes([0, 7, 224, 255, 224, 255, 224, 255, 224, 255]),
    "fill-and-clear": bytes([0, 1] + [224, 255] * 16 + [200, 0, 0, 2, 100, 3, 216, 0]),
    "table-codes": bytes(b for i in range(400) for b in ((0, i % 256) if i % 3 else (120, i % 256))),
    "wild-codes": bytes(b for i in range(200) for b in (240 + i % 16, i * 37 % 256)),
}
for name, data in seeds.items():
    with open(os.path.join(codes_dir, name), "wb") as f:
        f.write(data)
