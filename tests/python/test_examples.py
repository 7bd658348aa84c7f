"""The example scripts, run as a user runs them."""
import csv
import io
import json
import os
import subprocess
import sys

import orvane
from conftest import differing

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def run(name, *args):
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, name), *args],
                          capture_output=True, text=True)


def test_the_rebalance_raises_every_sword_by_a_tenth_in_one_edit(setup, img):
    before = {r.key: r.base_attack for r in img.table("items") if r.type == "剑"}
    dry = run("rebalance.py", setup.image, "--dry-run")
    assert dry.returncode == 0, dry.stderr
    assert differing(setup.image, setup.pristine) == [] and img.history() == []
    done = run("rebalance.py", setup.image)
    assert done.returncode == 0, done.stderr
    assert done.stdout == dry.stdout and done.stdout
    most = img.table("items").field("base_attack").max
    items = img.table("items")
    for r in items:
        want = min(round(before[r.key] * 1.1), most) if r.key in before else None
        if want is not None:
            assert r.base_attack == want
    changed = [k for k in before if min(round(before[k] * 1.1), most) != before[k]]
    assert len(done.stdout.splitlines()) == len(changed) > 0
    assert [h.operation for h in img.history()] == ["rebalance: swords +10%"]
    assert img.undo() == ["rebalance: swords +10%"]
    assert differing(setup.image, setup.pristine) == []


def test_the_growth_report_holds_every_allys_rates(setup, img, tmp_path):
    out = tmp_path / "growth.csv"
    done = run("growth_report.py", setup.image, str(out))
    assert done.returncode == 0, done.stderr
    rows = list(csv.reader(io.StringIO(out.read_text(encoding="utf-8"))))
    dump = json.loads(setup.cli("dump", "allies", setup.image, "--format", "json").stdout)
    header, body = rows[0], rows[1:]
    assert header[:3] == ["ally", "name", "class"] and header[-1] == "total"
    assert len(body) == len(dump["records"]) == 35
    for row, record in zip(body, dump["records"]):
        assert row[0] == str(record["record"]) and row[2] == record["class"]
        rates = [int(record[name]) for name in header[3:-1]]
        assert [int(c) for c in row[3:-1]] == rates and int(row[-1]) == sum(rates)
    assert run("growth_report.py", setup.image).stdout == out.read_text(encoding="utf-8")
