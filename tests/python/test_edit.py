"""Edits: checked at each assignment as apply checks a cell, written as one journal entry with
apply's bytes, and nothing at all when the block raises."""
import os
import re
import warnings

import pytest

import orvane
from conftest import differing

# The same change given to apply as a dump and to an edit.
# In the order of the tables, as an edit lists them.
CHANGES = [("classes", 7, "move_type", "飞行"), ("items", 3, "price", 4242),
           ("items", 45, "base_attack", 16), ("items", 45, "type", "斧"), ("allies", 0, "horse", 0),
           ("allies", 2, "level", 17), ("enemies", "C10-B3-U00", "level", 33)]


def dumps_of(changes):
    """The changes as one dump for each table, in the order of the tables."""
    by_table = {}
    for table, key, field, value in changes:
        by_table.setdefault(table, []).append((key, field, value))
    for table, rows in by_table.items():
        fields = sorted({f for _, f, _ in rows})
        keys = list(dict.fromkeys(k for k, _, _ in rows))
        lines = ["\t".join([table] + fields)]
        for k in keys:
            cells = {f: str(v) for kk, f, v in rows if kk == k}
            lines.append("\t".join([str(k)] + [cells.get(f, "") for f in fields]))
        yield table, "\n".join(lines) + "\n"


def test_an_edit_writes_the_bytes_apply_writes_and_says_its_dry_run(setup, img):
    by_cli = setup.copy("by-cli.iso")
    dumps = [setup.file(table + ".tsv", text) for table, text in dumps_of(CHANGES)]
    # Several dumps are one edit of apply, as the tables of a script's edit are.
    dry_run = setup.cli("apply", by_cli, *dumps, "--dry-run").stdout.splitlines()
    setup.cli("apply", by_cli, *dumps)
    with img.edit("five tables") as e:
        for table, key, field, value in CHANGES:
            setattr(e.table(table)[key], field, value)
        # Read back at once, as given; the image is not written yet.
        assert e.table("items")[45].base_attack == 16 and e.table("items")[45].type == "斧"
        assert differing(setup.image, setup.pristine) == []
        assert e.changes() == dry_run
        assert any(line.startswith("introduces ") for line in dry_run)  # what check says
    assert differing(setup.image, by_cli) == []
    assert differing(setup.image, setup.pristine) != []
    history = img.history()
    assert [(h.operation, h.state) for h in history] == [("five tables", "done")]
    assert img.table("items")[45].base_attack == 16


def test_a_value_given_as_number_entry_or_text_is_the_same(setup, img):
    axe = next(r.type for r in img.table("items") if r.type == "斧")
    images = []
    for n, value in enumerate([axe.number, "斧", "斧 ", float(axe.number), axe]):
        path = setup.copy(f"c{n}.iso")
        with orvane.Image(path).edit("type") as e:
            e.table("items")[45].type = value
            assert e.table("items")[45].type == axe
        images.append(path)
    for path in images[1:]:
        assert differing(path, images[0]) == []
    assert differing(images[0], setup.pristine) != []
    # A value as the record holds it changes nothing, and no journal entry is made.
    with img.edit("type") as e:
        e.table("items")[45].type = e.table("items")[45].type
        e.table("items")[45].women_only = False
        assert e.changes() == []
        with pytest.raises(TypeError, match="type takes a number, an entry or its text, not NoneType"):
            e.table("items")[45].type = None
    assert differing(setup.image, setup.pristine) == []
    assert img.history() == []


def shared_text(field):
    # The list as dumps write it names a shared text with its number: "ランスナイト (26)".
    texts = [re.sub(r" \(\d+\)$", "", t).strip(" ") for t in field.list]
    for n, t in enumerate(texts):
        if t and texts.count(t) > 1:
            return t, [i for i, u in enumerate(texts) if u == t]
    return None


def test_refused_values_name_the_field_the_value_and_what_is_taken(img):
    items = img.table("items")
    shared = next((field.name, *s) for table in ["items", "classes", "allies", "enemies"]
                  for field in img.table(table).fields if field.list and (s := shared_text(field)))
    table_of_shared = next(t for t in ["items", "classes", "allies", "enemies"]
                           if shared[0] in img.table(t)[next(iter(img.table(t))).key].keys())
    attack_max = items.field("base_attack").max
    cases = [
        ("items", 45, "base_attack", attack_max + 1, ValueError,
         f"items 45 サンダーソード: base_attack = {attack_max + 1}: a whole number 0–{attack_max}"),
        ("items", 45, "base_attack", -1, ValueError, "base_attack = -1: a whole number 0–"),
        ("items", 45, "base_attack", 1.5, ValueError, "base_attack = 1.5: a whole number"),
        ("items", 45, "base_attack", 2**80, ValueError, "base_attack = 1208925819614629174706176: a whole number"),
        ("items", 45, "base_attack", "many", ValueError, "base_attack = 'many': a whole number"),
        ("items", 45, "women_only", 2, ValueError, "women_only = 2: 0 or 1"),
        ("items", 45, "type", "刀剑", ValueError, "type = '刀剑': an entry of its list or its number"),
        ("items", 45, "base_atack", 1, AttributeError, "no field 'base_atack' in items; near it: "
                                                       "base_attack"),
        ("allies", 1, "inventory1_item", 3, ValueError, "nothing: allies 1 has no such field"),
        # Written as no entry is, and as several are once spaces are trimmed.
        (table_of_shared, next(iter(img.table(table_of_shared))).key, shared[0], f" {shared[1]} ",
         ValueError, "more than one entry of its list is written so: give its number (" +
         ", ".join(map(str, shared[2])) + ")"),
    ]
    with img.edit("refused") as e:
        for table, key, field, value, error, words in cases:
            record = e.table(table)[key]
            with pytest.raises(error) as raised:
                setattr(record, field, value)
            assert words in str(raised.value), (field, value)
        assert e.changes() == []
    with pytest.raises(orvane.Error, match="are not changed: change them in an edit"):
        items[45].base_attack = 3
    assert img.history() == []


def test_an_exception_in_the_block_writes_nothing_and_leaves_the_journal(setup, img):
    with img.edit("first") as e:
        e.table("items")[3].price = 5
    journal = setup.journal_bytes()
    before = setup.copy("before.iso")
    with pytest.raises(ZeroDivisionError):
        with img.edit("half-way") as e:
            for n, r in enumerate(e.table("items")):
                r.price = 1000 + n
                if n == 300:
                    1 / 0
    assert differing(setup.image, before) == []
    assert setup.journal_bytes() == journal
    # A refused value that the script lets escape ends the edit the same way.
    with pytest.raises(ValueError):
        with img.edit("refused") as e:
            e.table("classes")[0].strength = 3
            e.table("items")[4].price = -5
    assert differing(setup.image, before) == [] and setup.journal_bytes() == journal
    # The ended edit takes nothing more.
    with pytest.raises(orvane.Error, match="this edit has ended"):
        e.table("items")[4].price = 3
    with pytest.raises(orvane.Error, match="this edit has ended"):
        e.table("items")


def test_diff_history_undo_and_redo_are_the_command_lines(setup, img):
    with img.edit("raise") as e:
        e.table("items")[45].base_attack = 20
        e.table("enemies")["C10-B3-U00"].level = 30
    edited = setup.copy("edited.iso")
    assert img.diff() == setup.cli("diff", setup.image).stdout.splitlines()
    assert len(img.diff()) == 2 and img.diff(tables=["items"]) == [
        line for line in img.diff() if line.startswith("items")]
    assert img.diff(setup.pristine) == setup.cli("diff", setup.image, setup.pristine).stdout.splitlines()
    assert img.diff(setup.image) == []
    # The journal is the command line's: it lists and undoes the script's edit.
    assert "raise" in setup.cli("history", setup.image).stdout
    assert img.undo() == ["raise"]
    assert differing(setup.image, setup.pristine) == [] and img.diff() == []
    assert [h.state for h in img.history()] == ["undone"]
    with pytest.raises(orvane.Error, match="nothing to undo"):
        img.undo()
    assert img.redo() == ["raise"]
    assert differing(setup.image, edited) == []
    assert setup.cli("undo", setup.image).stdout == "undone: raise\n"
    assert img.redo(1) == ["raise"] and differing(setup.image, edited) == []
    with pytest.raises(ValueError):
        img.undo(0)


def test_find_and_where_used_are_the_command_lines(setup, img):
    def rows(*args):
        return [line.split("\t") for line in setup.cli(*args).stdout.splitlines()[1:]]
    for text in ["ソード", "ｿｰﾄﾞ", "C10-B3-U00", "45"]:
        assert img.find(text) == rows("find", setup.image, text), text
    assert img.find("ソード", tables=["items"]) == rows("find", setup.image, "ソード", "--table", "items")
    for kind, what in [("item", 45), ("item", "サンダーソード"), ("class", 12), ("skill", 3),
                       ("portrait", 3)]:
        assert img.where_used(kind, what) == rows("where-used", setup.image, kind, str(what))
    with pytest.raises(orvane.Error, match="look up an item, class, skill or portrait"):
        img.where_used("horse", 1)
    with pytest.raises(orvane.Error):
        img.where_used("item", 643)


def test_bytes_two_tables_share_are_written_only_when_both_agree(setup, img):
    # An ally's growth record is a record of the growth table too.
    ally = img.table("allies")[0]
    growth = next(g for g in img.table("growth") if g.name == ally.name)
    journal = setup.journal_bytes()
    for other in ["hp_growth", "strength_growth"]:
        with pytest.raises(orvane.Error, match=f"allies 0 {ally.name} and growth {growth.key} "
                                               f"{ally.name} hold the same bytes of the image, "
                                               "changed differently: .* nothing was written"):
            with img.edit("both") as e:
                e.table("allies")[0].hp_growth = ally.hp_growth + 1
                e.table("growth")[growth.key][other] = growth[other] + 2
        assert differing(setup.image, setup.pristine) == [] and setup.journal_bytes() == journal
    with img.edit("agreeing") as e:
        e.table("allies")[0].hp_growth = ally.hp_growth + 1
        e.table("growth")[growth.key].hp_growth = ally.hp_growth + 1
    assert img.table("growth")[growth.key].hp_growth == ally.hp_growth + 1
    assert [h.operation for h in img.history()] == ["agreeing"]


def test_the_dry_run_says_the_shared_bytes_refusal_apply_meets(setup, img):
    ally = img.table("allies")[0]
    growth = next(g for g in img.table("growth") if g.name == ally.name)
    allies = setup.file("allies.tsv", f"allies\thp_growth\n0\t{ally.hp_growth + 1}\n")
    grown = setup.file("growth.tsv", f"growth\thp_growth\n{growth.key}\t{ally.hp_growth + 2}\n")
    dry = setup.cli("apply", setup.image, allies, grown, "--dry-run", check=False)
    assert dry.returncode == 1
    refusal = dry.stderr.removeprefix("orvane-cli: ").rstrip("\n")
    assert "hold the same bytes of the image, changed differently" in refusal
    with pytest.raises(orvane.Error, match=re.escape(refusal)):
        with img.edit("both") as e:
            e.table("allies")[0].hp_growth = ally.hp_growth + 1
            e.table("growth")[growth.key].hp_growth = ally.hp_growth + 2
            # The records that would change, then the refusal the end of the block meets.
            assert e.changes() == dry.stdout.splitlines() + [refusal]
    assert differing(setup.image, setup.pristine) == []


def test_an_edit_asked_for_no_new_errors_writes_none_that_brings_errors_in(setup, img):
    axe = setup.file("axe.tsv", "items\ttype\n45\t斧\n")
    dry = setup.cli("apply", setup.image, axe, "--dry-run", "--no-new-errors", check=False)
    assert dry.returncode == 1
    assert dry.stderr == ("orvane-cli: the change introduces 6 errors (--no-new-errors): "
                          "nothing was written\n")
    journal = setup.journal_bytes()
    refusal = "the change introduces 6 errors (no_new_errors): nothing was written"
    with pytest.raises(orvane.Error, match=re.escape(refusal)):
        with img.edit("axe", no_new_errors=True) as e:
            e.table("items")[45].type = "斧"
            assert e.changes() == dry.stdout.splitlines() + [refusal]
    assert differing(setup.image, setup.pristine) == [] and setup.journal_bytes() == journal
    # A change that brings no error in is written; without the option, so is one that does.
    with img.edit("level", no_new_errors=True) as e:
        e.table("allies")[2].level = 17
        assert not any("no_new_errors" in line for line in e.changes())
    with img.edit("axe anyway") as e:
        e.table("items")[45].type = "斧"
    assert [h.operation for h in img.history()] == ["axe anyway", "level"]
    assert img.table("items")[45].type == "斧" and img.table("allies")[2].level == 17
    with pytest.raises(TypeError):
        img.edit("positional", True)


def test_damage_to_the_journal_is_warned_of_in_the_words_of_history(setup, img):
    for n, name in enumerate(["first edit", "second edit", "third edit"]):
        with img.edit(name) as e:
            e.table("items")[3].price = 100 + n
    assert not [w for w in _warned(img.history)[1]]
    # A byte of the middle entry flipped: its frame no longer checks.
    (journal,) = [os.path.join(setup.home, "Journal", n)
                  for n in os.listdir(os.path.join(setup.home, "Journal"))]
    data = bytearray(open(journal, "rb").read())
    at = data.index("second edit".encode()) + 3
    data[at] ^= 0x5A
    open(journal, "wb").write(bytes(data))
    said = setup.cli("history", setup.image, check=False)
    assert said.returncode == 1
    damage = [line for line in said.stdout.splitlines() if line.startswith("damaged: ")]
    assert len(damage) == 1 and 'after "first edit", before "third edit"' in damage[0]
    history, warned = _warned(img.history)
    assert [str(w.message) for w in warned] == damage
    assert all(w.category is orvane.JournalWarning and issubclass(w.category, UserWarning)
               for w in warned)
    assert [h.operation for h in history] == ["third edit", "first edit"]
    assert [h.operation for h in _warned(lambda: img.history(all=True))[0]] == [
        "third edit", "first edit"]
    # Warnings made errors raise it.
    with warnings.catch_warnings():
        warnings.simplefilter("error", orvane.JournalWarning)
        with pytest.raises(orvane.JournalWarning, match="damaged: bytes"):
            img.history()


def _warned(call):
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always")
        result = call()
    return result, warned
