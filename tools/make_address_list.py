#!/usr/bin/env python3
"""Makes resources/patch/AddressList.txt, the list of image regions a patch carries.

The list has 532 entries of four CRLF-separated decimal lines (image start, image end, patch
start, patch end), 20,107 bytes, no line end after the last line. Five entries are fixed; the
others are every unit block of the chapter table (src/core/enemy/ChapterTable.h), so that a patch
carries every enemy a user edits, and filler regions in the gaps between them. No region touches
a reference copy (a chapter's reference blocks, the backup character table), so an import can
never overwrite what the restore commands copy back.

Run from the repository root: python3 tools/make_address_list.py
"""
import re
import sys

FIXED_HEAD = [(19005528, 19009092), (19101744, 19105308), (19106000, 19108820)]
FIXED_TAIL = [(149301296, 149312648), (149313584, 149317044)]
PATCH_START, PATCH_END = 172880, 2548976
ENTRIES, FILE_BYTES = 532, 20107
MIN_LEN, MAX_LEN = 220, 33444
BACKUP_CHARACTERS = (0x89999EC - 16, 0x89999EC + 11352 + 16)  # the backup character table
GAP = 64  # keep fillers this far from anything else


def unit_blocks():
    text = open("src/core/enemy/ChapterTable.h", encoding="utf-8").read()
    rows = re.findall(r"\{(\d+), (\d+), 0x([0-9A-F]+), 0x([0-9A-F]+), (\d+)\}", text)
    return [(int(w, 16), int(r, 16), int(n)) for _, _, w, r, n in rows]


def free_gaps(occupied, lo, hi):
    gaps, at = [], lo
    for start, end in sorted(occupied):
        if start - GAP > at + GAP:
            gaps.append((at + GAP, start - GAP))
        at = max(at, end)
    if hi - GAP > at + GAP:
        gaps.append((at + GAP, hi - GAP))
    return gaps


def line_length_total(entries):
    patch, total = PATCH_START, 0
    for start, end in entries:
        size = end - start
        total += len(str(start)) + len(str(end)) + len(str(patch)) + len(str(patch + size))
        patch += size
    return total


def build(high_share, nudge):
    blocks = unit_blocks()
    units = [(w, w + n) for w, _, n in blocks]
    refs = [(r, r + n) for _, r, n in blocks] + [BACKUP_CHARACTERS]
    fillers_needed = ENTRIES - len(FIXED_HEAD) - len(FIXED_TAIL) - len(units)
    fixed_bytes = sum(e - s for s, e in FIXED_HEAD + FIXED_TAIL)
    filler_bytes = PATCH_END - PATCH_START - fixed_bytes - sum(e - s for s, e in units)

    # Sizes: even, varied a little, summing exactly to what is left of the patch.
    base = filler_bytes // fillers_needed
    sizes = [base + ((i * 37) % 9 - 4) * 4 for i in range(fillers_needed)]
    sizes[0] += nudge
    sizes[-1] += filler_bytes - sum(sizes)
    assert all(MIN_LEN <= s <= MAX_LEN for s in sizes)

    # Places: the gaps below and above 100,000,000 get their share of the fillers.
    gaps = free_gaps(units + refs + FIXED_HEAD + FIXED_TAIL, FIXED_HEAD[-1][1], FIXED_TAIL[0][0])
    low = [g for g in gaps if g[1] <= 100_000_000]
    high = [g for g in gaps if g[0] >= 100_000_000]
    high_count = round(fillers_needed * high_share)
    fillers, k = [], 0
    for group, count in ((low, fillers_needed - high_count), (high, high_count)):
        # Spread the fillers evenly over the free space of the group, gap after gap.
        room = sum(e - st for st, e in group)
        stride = room / max(count, 1)
        gi, at = 0, group[0][0] if group else 0
        for i in range(count):
            size = sizes[k]
            while gi < len(group) and at + size > group[gi][1]:
                gi += 1
                if gi < len(group):
                    at = group[gi][0]
            assert gi < len(group), "the gaps do not hold the fillers"
            fillers.append((at, at + size))
            k += 1
            at += max(size + GAP, int(stride))
            at = (at + 3) // 4 * 4
    entries = sorted(FIXED_HEAD + units + fillers) + FIXED_TAIL
    return entries


def main():
    for nudge in range(0, 400, 4):
        for share_pct in range(5, 95):
            try:
                entries = build(share_pct / 100, nudge)
            except AssertionError:
                continue
            lines_total = line_length_total(entries)
            if lines_total + (ENTRIES * 4 - 1) * 2 == FILE_BYTES:
                write(entries)
                return 0
    print("no layout gives the required size", file=sys.stderr)
    return 1


def write(entries):
    lines, patch = [], PATCH_START
    for start, end in entries:
        lines += [str(start), str(end), str(patch), str(patch + end - start)]
        patch += end - start
    assert patch == PATCH_END and len(entries) == ENTRIES
    data = "\r\n".join(lines).encode("ascii")
    assert len(data) == FILE_BYTES, len(data)
    open("resources/patch/AddressList.txt", "wb").write(data)


if __name__ == "__main__":
    sys.exit(main())
