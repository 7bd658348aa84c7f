// Records and tables as Python sees them. Every value shown is the codec's decoding and every
// value given is checked by the cell rules of apply (cellValue, acceptedValues): the module
// keeps no rule of its own.
#include "Tables.h"

#include <pybind11/stl.h>

#include <cmath>

#include "core/tables/FieldText.h"
#include "core/tables/TableOps.h"

namespace orvane::python {

using namespace orvane::core::tables;

void tell(const std::string& notice) {
    if (notice.empty()) return;
    py::module_::import("sys").attr("stderr").attr("write")("orvane: " + notice + "\n");
}

namespace {

// An entry of a field's list: its number and its text, equal to either.
struct Entry {
    std::int64_t number = 0;
    Field field;  // its range and list, without its name

    std::string text() const { return formatValue(field, number); }
    bool equals(const py::handle& other) const {
        if (py::isinstance<Entry>(other)) {
            const Entry& e = other.cast<const Entry&>();
            return e.number == number && e.field.list == field.list;
        }
        if (py::isinstance<py::bool_>(other)) return false;
        if (py::isinstance<py::int_>(other)) return other.cast<std::int64_t>() == number;
        // A text means this entry as a cell of a dump would: written as the list writes it, or
        // without the spaces at its ends.
        if (py::isinstance<py::str>(other))
            return cellValue(field, other.cast<std::string>(), std::nullopt, number) == number;
        return false;
    }
};

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

std::string recordTitle(const Table& table, int index) {
    const std::string name = recordName(table, index);
    return table.name + " " + table.recordKey(index) + (name.empty() ? "" : " " + name);
}

const std::unordered_map<std::string, int>& fieldsOf(const Table& table) {
    // One map for each table name: a bound table has its unbound table's fields.
    static std::unordered_map<std::string, std::unordered_map<std::string, int>> maps;
    auto& map = maps[table.name];
    if (map.empty()) {
        for (std::size_t f = 0; f < table.fields.size(); ++f)
            map.emplace(table.fields[f].name, static_cast<int>(f));
    }
    return map;
}

struct FieldView {
    Field field;
};

// An iterator over a table's records.
struct Records {
    std::shared_ptr<Snapshot> s;
    int next = 0;
};

}  // namespace

std::shared_ptr<Snapshot> makeSnapshot(TableSide side, bool editable) {
    auto s = std::make_shared<Snapshot>();
    s->side = std::move(side);
    s->fieldOf = &fieldsOf(s->table());
    s->editable = editable;
    if (editable) s->wanted.resize(static_cast<std::size_t>(s->table().count));
    return s;
}

Values Snapshot::values(int index) const {
    const auto& given = wanted.empty() ? std::nullopt : wanted[static_cast<std::size_t>(index)];
    if (given) return *given;
    return table().decode(index, side.data.record(index));
}

int Snapshot::field(const std::string& name) const {
    const auto it = fieldOf->find(name);
    if (it != fieldOf->end()) return it->second;
    const auto near = table().nearFieldNames(name);
    throw py::attribute_error("no field '" + name + "' in " + table().name +
                              (near.empty() ? "" : "; near it: " + joined(near)));
}

void Snapshot::assign(int index, int f, const py::handle& value) {
    if (!editable)
        throw Refused(
            "records read by Image.table() are not changed: change them in an edit "
            "(with image.edit(\"what\") as e: e.table(\"" +
            table().name + "\")…)");
    if (over) throw Refused("this edit has ended: start another one to change " + table().name);
    const Field& field = table().fields[static_cast<std::size_t>(f)];
    const auto i = static_cast<std::size_t>(index);
    Values now = values(index);
    const std::int64_t current = now[static_cast<std::size_t>(f)];
    // What was given, as a cell of a dump: a number as JSON gives one, a text as written.
    std::string text;
    std::optional<std::int64_t> number;
    if (py::isinstance<Entry>(value)) {
        number = value.cast<const Entry&>().number;
    } else if (py::isinstance<py::bool_>(value)) {
        number = value.cast<bool>() ? 1 : 0;
    } else if (py::isinstance<py::int_>(value)) {
        // Beyond 64 bits is beyond every field's range.
        try {
            number = value.cast<std::int64_t>();
        } catch (const py::cast_error&) {
            text = py::str(value).cast<std::string>();
        }
    } else if (py::isinstance<py::float_>(value)) {
        const double d = value.cast<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            number = static_cast<std::int64_t>(d);
        else
            text = py::repr(value).cast<std::string>();
    } else if (py::isinstance<py::str>(value)) {
        text = value.cast<std::string>();
    } else {
        throw py::type_error(field.name + " takes a number" +
                             std::string(field.list ? ", an entry or its text" : "") + ", not " +
                             py::str(value.get_type().attr("__name__")).cast<std::string>());
    }
    const std::string typed = number ? std::to_string(*number) : text;
    const auto v = current == kAbsent ? std::nullopt : cellValue(field, text, number, current);
    if (!v) {
        throw py::value_error(recordTitle(table(), index) + ": " + field.name + " = " +
                              (number ? typed : py::repr(value).cast<std::string>()) + ": " +
                              (current == kAbsent
                                   ? "nothing: " + table().name + " " + table().recordKey(index) +
                                         " has no such field"
                                   : acceptedValues(field, typed)));
    }
    if (*v == current) return;
    if (!wanted[i]) touched.push_back(index);
    now[static_cast<std::size_t>(f)] = *v;
    wanted[i] = std::move(now);
}

py::object fieldValue(const Field& field, std::int64_t value) {
    if (value == kAbsent) return py::none();
    if (!field.list) return py::int_(value);
    return py::cast(Entry{value, Field{{}, field.min, field.max, field.list}});
}

int TableView::indexOf(const py::handle& key) const {
    const Table& table = s->table();
    std::optional<int> index;
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const auto n = key.cast<long long>();
        if (!table.keyed() && n >= table.firstNumber && n < table.firstNumber + table.count)
            index = static_cast<int>(n - table.firstNumber);
    } else if (py::isinstance<py::str>(key)) {
        index = table.indexOfKey(key.cast<std::string>());
    }
    if (!index) {
        const auto why = table.functions.explainKey && py::isinstance<py::str>(key)
                             ? table.functions.explainKey(key.cast<std::string>())
                             : std::nullopt;
        throw py::key_error("no record " + py::repr(key).cast<std::string>() + " in " + table.name +
                            ": " + (why ? *why : table.keyRange()));
    }
    return *index;
}

namespace {

py::object valueOf(const Record& r, const std::string& name) {
    const int f = r.s->field(name);
    const Field& field = r.s->table().fields[static_cast<std::size_t>(f)];
    return fieldValue(field, r.s->values(r.index)[static_cast<std::size_t>(f)]);
}

py::object fieldObject(const Field& f) { return py::cast(FieldView{f}); }

}  // namespace

void bindTables(py::module_& m) {
    py::class_<Entry>(m, "Entry",
                      "An entry of a field's list: its number and its text. It compares equal "
                      "to either (the text with or without the spaces some entries end in), and "
                      "serves as its number wherever a number is wanted.")
        .def_readonly("number", &Entry::number, "the entry's number: the value stored")
        .def_property_readonly("text", &Entry::text, "the entry's text, as dumps write it")
        .def("__eq__", &Entry::equals, py::is_operator())
        .def(
            "__ne__", [](const Entry& e, const py::handle& o) { return !e.equals(o); },
            py::is_operator())
        .def("__hash__", [](const Entry& e) { return py::hash(py::int_(e.number)); })
        .def("__int__", [](const Entry& e) { return e.number; })
        .def("__index__", [](const Entry& e) { return e.number; })
        .def("__str__", &Entry::text)
        .def("__repr__", [](const Entry& e) {
            return "Entry(" + std::to_string(e.number) + ", " +
                   py::repr(py::str(e.text())).cast<std::string>() + ")";
        });

    py::class_<FieldView>(m, "Field",
                          "A field of a table: its name, the range of its values and, for a "
                          "field chosen from a list, that list (entry i has the number i).")
        .def_property_readonly("name", [](const FieldView& f) { return f.field.name; })
        .def_property_readonly("min", [](const FieldView& f) { return f.field.min; })
        .def_property_readonly("max", [](const FieldView& f) { return f.field.max; })
        .def_property_readonly(
            "list",
            [](const FieldView& f) -> py::object {
                if (!f.field.list) return py::none();
                py::list out;
                for (std::size_t i = 0; i < f.field.list->size(); ++i)
                    out.append(formatValue(f.field, static_cast<std::int64_t>(i)));
                return out;
            },
            "the list's entries as dumps write them, or None")
        .def(
            "accepts", [](const FieldView& f) { return acceptedValues(f.field, {}); },
            "what the field takes, in words")
        .def("__repr__", [](const FieldView& f) {
            return "Field(" + py::repr(py::str(f.field.name)).cast<std::string>() + ", " +
                   std::to_string(f.field.min) + ".." + std::to_string(f.field.max) +
                   (f.field.list ? ", list of " + std::to_string(f.field.list->size()) : "") + ")";
        });

    py::class_<Record>(m, "Record",
                       "A record of a table: its fields as attributes (record.base_attack) and "
                       "by name (record[\"base_attack\"]). In an edit, assigning a field checks "
                       "the value at once, as apply checks a cell.")
        .def_property_readonly(
            "key", [](const Record& r) { return r.s->table().recordKey(r.index); },
            "the record's key as dumps write it: \"45\", \"C10-B3-U00\"")
        .def_property_readonly(
            "name", [](const Record& r) { return recordName(r.s->table(), r.index); },
            "the record's name from the lists")
        .def_property_readonly("table", [](const Record& r) { return r.s->table().name; })
        .def(
            "field",
            [](const Record& r, const std::string& name) {
                return fieldObject(r.s->table().fields[static_cast<std::size_t>(r.s->field(name))]);
            },
            "the field called NAME")
        .def(
            "keys",
            [](const Record& r) {
                py::list out;
                for (const Field& f : r.s->table().fields) out.append(f.name);
                return out;
            },
            "the names of the fields")
        .def(
            "to_dict",
            [](const Record& r) {
                py::dict out;
                const Values values = r.s->values(r.index);
                const auto& fields = r.s->table().fields;
                for (std::size_t f = 0; f < fields.size(); ++f)
                    out[py::str(fields[f].name)] = fieldValue(fields[f], values[f]);
                return out;
            },
            "every field's value by its name")
        .def("__getattr__", &valueOf)
        .def("__getitem__", &valueOf)
        .def("__setattr__",
             [](const Record& r, const std::string& name, const py::handle& value) {
                 r.s->assign(r.index, r.s->field(name), value);
             })
        .def("__setitem__",
             [](const Record& r, const std::string& name, const py::handle& value) {
                 r.s->assign(r.index, r.s->field(name), value);
             })
        .def("__repr__",
             [](const Record& r) { return "<" + recordTitle(r.s->table(), r.index) + ">"; });

    py::class_<Records>(m, "_Records")
        .def("__iter__", [](Records& it) -> Records& { return it; })
        .def("__next__", [](Records& it) {
            if (it.next >= it.s->table().count) throw py::stop_iteration();
            return Record{it.s, it.next++};
        });

    py::class_<TableView>(m, "Table",
                          "A table as read from the image: len(), iteration over its records, "
                          "and table[number] or table[\"key\"] (an enemy unit by its key, "
                          "\"C10-B3-U00\").")
        .def_property_readonly("name", [](const TableView& t) { return t.s->table().name; })
        .def("__len__", [](const TableView& t) { return t.s->table().count; })
        .def("__iter__",
             [](const TableView& t) {
                 return Records{t.s, 0};
             })
        .def("__getitem__",
             [](const TableView& t, const py::handle& key) {
                 return Record{t.s, t.indexOf(key)};
             })
        .def("__contains__",
             [](const TableView& t, const py::handle& key) {
                 try {
                     t.indexOf(key);
                     return true;
                 } catch (const py::key_error&) {
                     return false;
                 }
             })
        .def(
            "field",
            [](const TableView& t, const std::string& name) {
                return fieldObject(t.s->table().fields[static_cast<std::size_t>(t.s->field(name))]);
            },
            "the field called NAME: its name, range and list")
        .def_property_readonly("fields",
                               [](const TableView& t) {
                                   py::list out;
                                   for (const Field& f : t.s->table().fields)
                                       out.append(fieldObject(f));
                                   return out;
                               })
        .def("__repr__", [](const TableView& t) {
            return "<table " + t.s->table().name + ": " + std::to_string(t.s->table().count) +
                   " records>";
        });
}

}  // namespace orvane::python
