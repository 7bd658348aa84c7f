#!/usr/bin/python3
"""Rebalance: every sword hits 10% harder, within what the field takes.

    python3 examples/rebalance.py game.iso [--dry-run]

One edit, so one entry of the image's journal: `orvane-cli undo game.iso` (or
orvane.Image("game.iso").undo()) takes all of it back.
"""
import sys

import orvane


def main(path, dry_run=False):
    img = orvane.Image(path)
    with img.edit("rebalance: swords +10%") as e:
        items = e.table("items")
        most = items.field("base_attack").max
        for r in items:
            if r.type == "剑":
                r.base_attack = min(round(r.base_attack * 1.1), most)
        for line in e.changes():
            print(line)
        if dry_run:
            # Leaving the block with an exception writes nothing.
            raise SystemExit(0)


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        sys.exit(0 if args else 2)
    main(args[0], "--dry-run" in args[1:])
