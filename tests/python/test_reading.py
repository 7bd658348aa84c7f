"""Reading: every field of every record of every table as the command line dumps it."""
import json
import os

import pytest

import orvane


@pytest.mark.parametrize("table", orvane.Image.tables)
def test_every_value_is_the_dumps(setup, img, table):
    dump = json.loads(setup.cli("dump", table, setup.image, "--format", "json").stdout)
    records = img.table(table)
    assert len(records) == len(dump["records"])
    for row, record in zip(dump["records"], records):
        assert record.key == str(row["record"])
        assert record.name == row["name"].rstrip(" ")  # as find and diff name it
        values = record.to_dict()
        for field in record.keys():
            if field not in row:  # a field the record does not have
                assert values[field] is None, (record, field)
                continue
            cell, value = row[field], values[field]
            assert value == cell, (record, field, value, cell)
            if isinstance(value, orvane.Entry):
                assert value.text == cell or value.number == cell
            assert getattr(record, field) == value == record[field]
        assert set(values) == set(record.keys())


def test_records_by_number_and_key(img):
    items = img.table("items")
    assert [items[1].key, items[642].key, items["45"].key] == ["1", "642", "45"]
    for missing, why in [(0, "a record number 1–642"), (643, "a record number 1–642"),
                         ("x", "a record number 1–642"), (True, "1–642")]:
        with pytest.raises(KeyError, match=why):
            items[missing]
    assert 45 in items and 643 not in items
    enemies = img.table("enemies")
    unit = enemies["C10-B3-U00"]
    assert unit.key == "C10-B3-U00"
    with pytest.raises(KeyError, match="C<chapter>-B<block>-U<unit>"):
        enemies[3]
    # A key of the older form is answered with its new one.
    with pytest.raises(KeyError, match="C10-B3-U00"):
        enemies["9.3.0"]


def test_list_entries_compare_with_their_number_and_text(img):
    sword = img.table("items")[45]
    kind = sword.type
    assert isinstance(kind, orvane.Entry)
    assert kind == kind.number and kind == kind.text and kind == kind.text + "  "
    assert kind != kind.number + 1 and kind != "no such entry" and kind != None  # noqa: E711
    assert int(kind) == kind.number and str(kind) == kind.text and hash(kind) == hash(kind.number)
    assert img.table("items").field("type").list[kind.number] == kind.text


def test_fields_say_their_range_and_list(img):
    items = img.table("items")
    attack = items.field("base_attack")
    assert (attack.name, attack.min, attack.list) == ("base_attack", 0, None)
    assert attack.max > 0 and attack.accepts() == f"a whole number 0–{attack.max}"
    assert items[45].field("base_attack").max == attack.max
    kind = items.field("type")
    assert kind.min == 0 and kind.max == len(kind.list) - 1
    assert [f.name for f in items.fields] == items[1].keys()
    with pytest.raises(AttributeError, match="no field 'attack' in items; near it: .*base_attack"):
        items.field("attack")


@pytest.mark.parametrize("make, words", [
    (lambda d: str(d / "missing.iso"), "missing.iso: no such file"),
    (lambda d: str(d), ": is a directory"),
    (lambda d: (d / "small.iso").write_bytes(b"x" * 1000) and str(d / "small.iso"),
     "small.iso: 1000 bytes is not an accepted image size (1079601152 or 4321804288)"),
])
def test_an_image_is_refused_with_the_words_of_the_command_line(setup, make, words):
    path = make(setup.dir)
    with pytest.raises(orvane.Error) as refused:
        orvane.Image(path)
    assert words in str(refused.value)
    dump = setup.cli("dump", "items", path, check=False)
    assert dump.returncode == 1
    assert dump.stderr == "orvane-cli: " + str(refused.value) + "\n"


def test_an_unknown_table_names_the_tables(img):
    with pytest.raises(orvane.Error, match="no table 'item'; the tables are: classes items allies "
                                           "growth personal-weapons enemies"):
        img.table("item")


def test_holding_an_image_holds_no_lock(setup, img):
    # A script that merely holds an image and its tables leaves it to the command line.
    items = img.table("items")
    tsv = setup.file("p.tsv", "items\tprice\n3\t77\n")
    setup.cli("apply", setup.image, tsv)
    assert items[3].price != 77 and img.table("items")[3].price == 77


def test_the_stubs_name_every_field(img):
    import ast
    stubs = os.path.join(os.path.dirname(orvane.__file__), "orvane.pyi")
    tree = ast.parse(open(stubs, encoding="utf-8").read())
    classes = {c.name: c for c in tree.body if isinstance(c, ast.ClassDef)}
    for table in orvane.Image.tables:
        name = "".join(w.capitalize() for w in table.split("-")) + "Record"
        declared = {a.target.id: ast.unparse(a.annotation) for a in classes[name].body
                    if isinstance(a, ast.AnnAssign)}
        record = next(iter(img.table(table)))
        for field in img.table(table).fields:
            if field.name == "class":  # a keyword: record["class"] only
                assert field.name not in declared
                continue
            assert declared[field.name] == ("Entry" if field.list else "int"), (table, field.name)
        assert len(declared) >= len(record.keys()) - 1
    # The module's own names, as they are called.
    edit = next(f for f in classes["Image"].body if getattr(f, "name", "") == "edit")
    assert [a.arg for a in edit.args.kwonlyargs] == ["no_new_errors"]
    assert ast.unparse(classes["JournalWarning"].bases[0]) == "UserWarning"


def test_help_describes_the_module():
    import pydoc
    text = pydoc.render_doc(orvane, renderer=pydoc.plaintext)
    for words in ["one entry of the image's journal", "checked for its size",
                  "the lines of `orvane-cli apply --dry-run`", "compares equal"]:
        assert words in text
    assert orvane.__version__ == "2.0"


def test_fields_by_name_and_as_attributes_are_refused_alike(img):
    record = img.table("allies")[0]
    assert record["class"] == record.to_dict()["class"]  # a keyword: by name only
    with pytest.raises(KeyError, match="no field 'levle' in allies; near it: level"):
        record["levle"]
    with pytest.raises(AttributeError, match="no field 'levle' in allies; near it: level"):
        record.levle
    with pytest.raises(KeyError):
        record[3]
    with pytest.raises(AttributeError, match="no field '_x' in allies"):
        record._x
    # The record's own names are no field's, in any table: neither hides the other.
    own = {"key", "name", "table", "field", "keys", "to_dict"}
    for table in orvane.Image.tables:
        assert not own & set(img.table(table)[next(iter(img.table(table))).key].keys())
    assert callable(record.keys) and record.table == "allies"


def test_the_program_directory_is_the_command_lines(setup):
    # Without ORVANE_HOME both choose the same place from where they lie (the build tree here,
    # /usr once installed: the package check tries that), so they share the journals.
    import subprocess
    import sys
    from conftest import CLI
    env = {k: v for k, v in os.environ.items() if k != "ORVANE_HOME"}
    paths = subprocess.run([CLI, "paths"], env=env, capture_output=True, text=True).stdout
    home = paths.splitlines()[0].split(" ", 1)[1].rsplit(" (", 1)[0]
    script = "import orvane, sys; print(orvane.Image(sys.argv[1]).home)"
    shown = subprocess.run([sys.executable, "-c", script, setup.image], env=env,
                           capture_output=True, text=True)
    assert shown.stdout.strip() == home, shown.stderr
    assert orvane.Image(setup.image).home == setup.home  # ORVANE_HOME, as for the command line


def test_a_field_says_where_it_lies_as_the_command_line_does(img):
    # The rows of `orvane-cli fields` for every field of two tables, each compared with the
    # module's caption and bits.
    import subprocess

    from conftest import CLI

    for name in ("items", "classes"):
        out = subprocess.run([CLI, "fields", name], capture_output=True, text=True, check=True)
        rows = [line.split("\t") for line in out.stdout.splitlines()[1:]]
        table = img.table(name)
        assert [r[0] for r in rows] == [f.name for f in table.fields]
        for field, caption, _, _, _, part, byte, bits in rows:
            f = table.field(field)
            assert f.caption == caption
            said = [(p["part"], str(p["byte"]),
                     f'{p["first_bit"]}' if p["first_bit"] == p["last_bit"]
                     else f'{p["first_bit"]}–{p["last_bit"]}') for p in f.bits]
            assert "; ".join(s[0] for s in said) == part
            assert "; ".join(s[1] for s in said) == byte
            assert "; ".join(s[2] for s in said) == bits
    attack = img.table("items").field("base_attack")
    assert attack.bits and all(p["last_bit"] >= p["first_bit"] for p in attack.bits)
