#!/usr/bin/python3
"""Growth report: each ally's class and growth rates as CSV, with the standard library.

    python3 examples/growth_report.py game.iso [report.csv]

Without a file name the report goes to standard output.
"""
import csv
import sys

import orvane


def main(path, out):
    allies = orvane.Image(path).table("allies")
    rates = [f.name for f in allies.fields if f.name.endswith("_growth")]
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["ally", "name", "class"] + rates + ["total"])
    for ally in allies:
        values = [ally[name] for name in rates]
        writer.writerow([ally.key, ally.name, ally["class"].text] + values + [sum(values)])


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        sys.exit(0 if args else 2)
    if len(args) > 1:
        with open(args[1], "w", newline="", encoding="utf-8") as f:
            main(args[0], f)
    else:
        main(args[0], sys.stdout)
