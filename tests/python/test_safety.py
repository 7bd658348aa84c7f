"""A script's edit killed while it writes, and a script and the command line at once."""
import fcntl
import os
import subprocess
import sys
import threading
import time

import pytest

import orvane
from conftest import differing

EDIT = """
import orvane, sys
with orvane.Image(sys.argv[1]).edit("script edit") as e:
    for n in (3, 200, 642):
        e.table("items")[n].price = 4242
    e.table("classes")[7].strength = 3
    e.table("allies")[2].level = 17
"""

FAULTS = os.environ.get("ORVANE_FAULT_LIBRARY")


def run_edit(image, home, fault=()):
    env = {**os.environ, "ORVANE_HOME": home}
    if fault:
        env["LD_PRELOAD"] = FAULTS
        env.update(fault)
    return subprocess.run([sys.executable, "-c", EDIT, image], env=env, capture_output=True,
                          text=True)


@pytest.mark.skipif(not FAULTS, reason="needs the fault library (LD_PRELOAD)")
def test_a_kill_while_an_edit_writes_is_rolled_back_by_the_next_opening(setup, capsys):
    new = setup.copy("new.iso")
    count = str(setup.dir / "count")
    done = run_edit(new, setup.home, {"ORVANE_FAULT_COUNT_FILE": count})
    assert done.returncode == 0, done.stderr
    calls = int(open(count).read())
    assert calls >= 4
    at = sorted({*range(1, min(calls, 4) + 1), *range(max(1, calls - 3), calls + 1),
                 *(max(1, calls * i // 6) for i in range(1, 6))})
    seen = set()
    for k in at:
        for action in ["kill", "half"]:
            image = setup.copy(f"round-{k}-{action}.iso")
            killed = run_edit(image, setup.home,
                              {"ORVANE_FAULT_AT": str(k), "ORVANE_FAULT_ACTION": action})
            assert killed.returncode == -9, (k, action, killed.stderr)
            capsys.readouterr()
            opened = orvane.Image(image)  # the next opening puts an interrupted edit back
            told = capsys.readouterr().err
            old, now = differing(image, setup.pristine) == [], differing(image, new) == []
            assert old or now, (k, action)
            seen.add(now)
            # The history agrees with what the image holds.
            states = [h.state for h in opened.history()]
            assert [st for st in states if st == "done"] == (["done"] if now else []), (k, action)
            # Said once, in the words of the command line.
            if "rolled back" in states:
                seen.add("rolled back")
                assert told == ('orvane: the interrupted "script edit" was rolled back: the '
                                'image is as it was before\n'), told
            else:
                assert told == "", told
            if now:
                assert opened.undo() == ["script edit"]
                assert differing(image, setup.pristine) == []
            os.remove(image)
    assert seen == {False, True, "rolled back"}


def test_an_edit_refuses_an_image_changed_since_it_read_it(setup, img):
    with pytest.raises(orvane.Error,
                       match="its items changed after this edit read them: nothing was written"):
        with img.edit("late") as e:
            e.table("items")[5].price = 11
            setup.cli("apply", setup.image, setup.file("c.tsv", "items\tprice\n3\t77\n"))
    after_cli = setup.copy("after-cli.iso")
    assert [h.operation for h in img.history()] == ["apply c.tsv: 1 item"]
    assert img.table("items")[5].price != 11
    # Another table changed in between is no matter: it was not read.
    with img.edit("classes only") as e:
        e.table("classes")[1].strength = 2
        setup.cli("apply", setup.image, setup.file("d.tsv", "items\tprice\n4\t78\n"))
    assert img.table("classes")[1].strength == 2 and img.table("items")[4].price == 78
    assert differing(after_cli, setup.image) != []


def test_an_image_held_by_another_program_is_not_written(setup, img):
    journal = setup.journal_bytes()
    with open(setup.image, "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        with pytest.raises(orvane.Error, match="demo.iso: in use by another process"):
            with img.edit("held") as e:
                e.table("items")[5].price = 11
    assert differing(setup.image, setup.pristine) == [] and setup.journal_bytes() == journal


def test_a_script_and_apply_at_once_never_mix(setup, img):
    # apply sets item 3's price again and again while the script sets item 5's: each write is
    # whole, and whatever is refused writes nothing.
    script = """
import orvane, sys
landed = 0
for n in range(40):
    try:
        img = orvane.Image(sys.argv[1])  # refused too while apply holds the image
        with img.edit(f"script {n}") as e:
            e.table("items")[5].price = 1000 + n
        landed += 1
        last = 1000 + n
    except orvane.Error as why:
        assert "nothing was written" in str(why) or "in use by another process" in str(why), why
print(landed, last if landed else 0)
"""
    tsvs = [setup.file(f"p{n}.tsv", f"items\tprice\n3\t{2000 + n}\n") for n in range(40)]
    env = {**os.environ, "ORVANE_HOME": setup.home}
    py = subprocess.Popen([sys.executable, "-c", script, setup.image], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    applied = []
    for n, tsv in enumerate(tsvs):
        if setup.cli("apply", setup.image, tsv, check=False).returncode == 0:
            applied.append(2000 + n)
    out, err = py.communicate()
    assert py.returncode == 0, err
    landed, last = map(int, out.split())
    items = img.table("items")
    assert items[3].price == applied[-1] and (landed == 0 or items[5].price == last)
    history = img.history(all=True)
    assert all(h.state == "done" for h in history)
    assert len(history) == landed + len(applied)
    # Every edit undone, newest first, lands exactly on the image as it was.
    assert len(img.undo(len(history))) == len(history)
    assert differing(setup.image, setup.pristine) == []


@pytest.mark.skipif(not FAULTS, reason="needs the fault library (LD_PRELOAD)")
def test_a_failing_write_or_sync_raises_and_leaves_the_image_as_it_was(setup):
    for call in ["pwrite", "fdatasync"]:
        for k in (1, 2, 3):
            image = setup.copy(f"fail-{call}-{k}.iso")
            failed = run_edit(image, setup.home, {"ORVANE_FAULT_AT": str(k),
                                                  "ORVANE_FAULT_ACTION": "eio",
                                                  "ORVANE_FAULT_CALLS": call})
            assert failed.returncode == 1, (call, k, failed.stderr)
            last = failed.stderr.strip().splitlines()[-1]
            assert last.startswith("orvane.Error: ") and (
                last.endswith(": nothing was written") or
                last.endswith("; it was put back as it was")), last
            assert differing(image, setup.pristine) == [], (call, k)
            opened = orvane.Image(image)
            assert [h.state for h in opened.history() if h.state == "done"] == []
            with pytest.raises(orvane.Error, match="nothing to undo"):
                opened.undo()
            os.remove(image)


def test_other_threads_run_while_an_edit_is_written_and_while_a_diff_reads(setup, img):
    # Without forced switches (a long interval), the other thread runs only where the GIL is
    # let go: it sleeps between its steps, so it never keeps it from the edit for long.
    steps = [0]
    stop = threading.Event()

    def other():
        while not stop.is_set():
            steps[0] += 1
            time.sleep(0.0001)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)
    thread = threading.Thread(target=other)
    try:
        thread.start()
        # Until the other thread has run during each (a loaded machine may not give it a turn
        # in every one); where the GIL is held throughout, it never does.
        during = {"edit": 0, "diff": 0}
        edits = 0
        while edits < 20 and not (during["edit"] and during["diff"]):
            with img.edit(f"prices {edits}") as e:
                for r in e.table("items"):
                    r.price = int(r.key) + edits
                before = steps[0]
            during["edit"] += steps[0] - before
            edits += 1
            before = steps[0]
            img.diff(setup.pristine)
            during["diff"] += steps[0] - before
    finally:
        stop.set()
        thread.join()
        sys.setswitchinterval(interval)
    assert during["edit"] > 0 and during["diff"] > 0, during
    assert [h.operation for h in img.history()] == [f"prices {n}" for n in reversed(range(edits))]
    assert img.table("items")[5].price == 5 + edits - 1


def test_two_threads_editing_one_image_never_mix(setup, img):
    # Each thread sets every item's price in its own edits, one after another; an edit that read
    # the items before the other thread's write is refused whole.
    landed = {"a": [], "b": []}
    refused = []

    def edits(who, base):
        image = orvane.Image(setup.image)
        for n in range(12):
            try:
                with image.edit(f"{who} {n}") as e:
                    for r in e.table("items"):
                        r.price = base + n
                landed[who].append(base + n)
            except orvane.Error as why:
                refused.append(str(why))

    threads = [threading.Thread(target=edits, args=("a", 100)),
               threading.Thread(target=edits, args=("b", 200))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all("items changed after this edit read them: nothing was written" in why
               for why in refused), refused
    assert len(landed["a"]) + len(landed["b"]) + len(refused) == 24
    # The image holds one edit's prices whole, the last one the journal lists.
    history = img.history(all=True)
    assert len(history) == len(landed["a"]) + len(landed["b"])
    assert all(h.state == "done" for h in history)
    who, n = history[0].operation.split()
    prices = {r.price for r in img.table("items")}
    assert prices == {(100 if who == "a" else 200) + int(n)}
    assert len(img.undo(len(history))) == len(history)
    assert differing(setup.image, setup.pristine) == []
