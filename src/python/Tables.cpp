// Records and tables as Python sees them. Every value shown is the codec's decoding and every
// value given is checked by the cell rules of apply (cellValue, acceptedValues): the module
// keeps no rule of its own.
#include "Tables.h"

#include <pybind11/stl.h>

#include <cmath>
#include <map>

#include "core/tables/FieldInfo.h"
#include "core/tables/FieldText.h"
#include "core/tables/TableOps.h"

namespace orvane::python {

using namespace orvane::core::tables;

namespace {

// Where a notice said without the GIL waits for it.
thread_local std::vector<std::string>* t_pending = nullptr;

// A function-local static is built on first use, in a thread-safe way, so each GilReleased in the
// process locks this same mutex.
std::mutex& coreWork() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// With no queue set, the caller must hold the GIL, as this writes through Python's sys.stderr.
// With a queue set, only a C++ string is stored and no Python object is touched.
void tell(const std::string& notice) {
    if (notice.empty()) return;
    if (t_pending) {
        t_pending->push_back(notice);
        return;
    }
    py::module_::import("sys").attr("stderr").attr("write")("orvane: " + notice + "\n");
}

// The calling thread must hold the GIL, for PyEval_SaveThread gives it up. m_outer keeps the queue
// that was in force before, so that the destructor can put it back.
GilReleased::GilReleased() : m_outer(t_pending), m_state(PyEval_SaveThread()) {
    t_pending = &m_notices;
    // Taken last, after the GIL is gone: waiting here stops this thread alone, while the script's
    // other threads go on running Python.
    m_lock = std::unique_lock(coreWork());
}

// Undoes the constructor in an order that matters: the core lock goes first, then the GIL comes
// back, then the queue is switched, and only then are the notices said.
GilReleased::~GilReleased() {
    // Unlocked before asking for the GIL, so that another thread can begin its core work while
    // this one waits for its turn in Python.
    m_lock.unlock();
    PyEval_RestoreThread(m_state);
    // Must come before the loop below. With t_pending still on m_notices, tell would append to the
    // very vector being walked instead of writing anything out.
    t_pending = m_outer;
    // Also while an exception passes: a notice that cannot be said is dropped, never thrown.
    for (const std::string& notice : m_notices) {
        // A destructor may not let an exception out: the process would be terminated. Each notice
        // has its own try, so one that fails does not hold back the next.
        try {
            tell(notice);
        } catch (...) {
            PyErr_Clear();
        }
    }
}

namespace {

// An entry of a field's list: its number and its text, equal to either.
struct Entry {
    std::int64_t number = 0;
    Field field;  // its range and list, without its name

    std::string text() const { return formatValue(field, number); }
    // Tries the kinds of value in turn; anything that is no Entry, number or text, such as None,
    // is unequal rather than an error.
    bool equals(const py::handle& other) const {
        if (py::isinstance<Entry>(other)) {
            const Entry& e = other.cast<const Entry&>();
            // The lists are compared by address, so entry 3 of one list never equals entry 3 of
            // another, even though both equal the number 3.
            return e.number == number && e.field.list == field.list;
        }
        // A Python bool is also an int, so without this line True would equal entry 1.
        if (py::isinstance<py::bool_>(other)) return false;
        if (py::isinstance<py::int_>(other)) return other.cast<std::int64_t>() == number;
        // A text means this entry as a cell of a dump would: written as the list writes it, or
        // without the spaces at its ends.
        if (py::isinstance<py::str>(other))
            return cellValue(field, other.cast<std::string>(), std::nullopt, number) == number;
        return false;
    }
};

// {"a", "b"} gives "a, b"; no words give an empty text.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Names a record in messages and in repr: table "growth" with key "5" and no name gives "growth
// 5", and a name, where there is one, follows after a space.
std::string recordTitle(const Table& table, int index) {
    const std::string name = recordName(table, index);
    return table.name + " " + table.recordKey(index) + (name.empty() ? "" : " " + name);
}

// The result may be kept for the life of the process: entries are never removed, and an
// unordered_map does not move its elements when it grows. Nothing here locks the maps, so two
// threads must not call this at once.
const FieldNames& fieldsOf(const Table& table) {
    // One map for each table name: a bound table has its unbound table's fields.
    static std::unordered_map<std::string, FieldNames> maps;
    auto& map = maps[table.name];
    if (map.empty()) {
        // If two fields had the same name, emplace would keep the first one's index.
        for (std::size_t f = 0; f < table.fields.size(); ++f)
            map.emplace(table.fields[f].name, static_cast<int>(f));
    }
    return map;
}

// Holds copies of the field and the table's name, so a Field object in a script stays usable
// without the snapshot it came from. fieldBits finds the table again by that name.
struct FieldView {
    Field field;
    std::string table;  // the table's name
    int index = 0;      // the field's place among the table's fields
};

// An iterator over a table's records.
struct Records {
    // Shared, so the snapshot lives on while a loop runs, even if the script has dropped its
    // Table.
    std::shared_ptr<Snapshot> s;
    int next = 0;
};

}  // namespace

// `wanted` gets its slots only for an edit. In a snapshot that is only read it stays empty, which
// is how values() knows to go straight to read().
std::shared_ptr<Snapshot> makeSnapshot(TableSide side, bool editable) {
    auto s = std::make_shared<Snapshot>();
    s->side = std::move(side);
    // After the move above, since table() asks the snapshot's own side. The pointer stays good
    // because fieldsOf keeps its maps for the whole process.
    s->fieldOf = &fieldsOf(s->table());
    s->editable = editable;
    if (editable) s->wanted.resize(static_cast<std::size_t>(s->table().count));
    return s;
}

// `index` counts from 0, must be below the table's count and is not checked here; indexOf and the
// iterator give only such indexes.
const Values& Snapshot::values(int index) const {
    const auto i = static_cast<std::size_t>(index);
    if (!wanted.empty() && wanted[i]) return *wanted[i];
    return read(index);
}

// Decodes a record when it is first asked for and keeps the result, which is why `decoded` is
// mutable. What a script assigned in an edit never shows here.
const Values& Snapshot::read(int index) const {
    const auto i = static_cast<std::size_t>(index);
    // Sized once for all the records, so references handed out earlier stay valid when further
    // records are decoded.
    if (decoded.empty()) decoded.resize(static_cast<std::size_t>(table().count));
    // An empty entry is the mark of a record not decoded yet.
    if (decoded[i].empty()) table().decode(index, side.data.record(index), decoded[i]);
    return decoded[i];
}

int Snapshot::field(std::string_view name) const {
    const int f = findField(name);
    if (f >= 0) return f;
    // The search for near names, five at most, is made only once the lookup has failed, so a
    // successful lookup does not pay for it.
    const auto near = nearFieldNames(table(), name, 5);
    throw py::attribute_error("no field '" + std::string(name) + "' in " + table().name +
                              (near.empty() ? "" : "; near it: " + joined(near)));
}

// Turns the Python value into a number or a text, lets cellValue judge it, and stores it only when
// every check has passed: a refused value leaves the snapshot as it was.
void Snapshot::assign(int index, int f, const py::handle& value) {
    if (!editable)
        throw Refused(
            "records read by Image.table() are not changed: change them in an edit "
            "(with image.edit(\"what\") as e: e.table(\"" +
            table().name + "\")…)");
    // A script can keep a Record after its edit has ended. Reading it still works, but a value
    // given now is refused.
    if (over) throw Refused("this edit has ended: start another one to change " + table().name);
    const Field& field = table().fields[static_cast<std::size_t>(f)];
    const auto i = static_cast<std::size_t>(index);
    // The value as the edit has it so far, not as the image has it. cellValue is told of it
    // because a text shared by several entries can still mean the one the field holds.
    const std::int64_t current = values(index)[static_cast<std::size_t>(f)];
    // What was given, as a cell of a dump: a number as JSON gives one, a text as written.
    std::string text;
    // Either this is set or `text` is used; an empty number tells cellValue to read the text.
    std::optional<std::int64_t> number;
    if (py::isinstance<Entry>(value)) {
        // Only the number counts, not the list it came from: an entry with number 26 from another
        // list is taken as 26.
        number = value.cast<const Entry&>().number;
    } else if (py::isinstance<py::bool_>(value)) {
        number = value.cast<bool>() ? 1 : 0;
    } else if (py::isinstance<py::int_>(value)) {
        // Beyond 64 bits is beyond every field's range.
        try {
            number = value.cast<std::int64_t>();
        } catch (const py::cast_error&) {
            // The digits go on as text, so that the refusal can quote the number in full.
            text = py::str(value).cast<std::string>();
        }
    } else if (py::isinstance<py::float_>(value)) {
        // 9.0 is taken as 9, while 9.5, NaN, infinity and anything from 1e15 up go on as their
        // Python text. Below 1e15 a double holds every whole number exactly, so the conversion
        // loses nothing.
        const double d = value.cast<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            number = static_cast<std::int64_t>(d);
        else
            text = py::repr(value).cast<std::string>();
    } else if (py::isinstance<py::str>(value)) {
        text = value.cast<std::string>();
    } else {
        // None ends here too: there is no value that empties a field by being None, and the
        // message says "not NoneType".
        throw py::type_error(field.name + " takes a number" +
                             std::string(field.list ? ", an entry or its text" : "") + ", not " +
                             py::str(value.get_type().attr("__name__")).cast<std::string>());
    }
    const std::string typed = number ? std::to_string(*number) : text;
    // A field the record does not have takes no value at all, so cellValue is not even asked.
    const auto v = current == kAbsent ? std::nullopt : cellValue(field, text, number, current);
    if (!v) {
        // For a record 1 of "allies" without the field, giving 5 ends in "inventory1_item = 5:
        // nothing: allies 1 has no such field". A text is quoted as Python's repr writes it.
        throw py::value_error(recordTitle(table(), index) + ": " + field.name + " = " +
                              (number ? typed : py::repr(value).cast<std::string>()) + ": " +
                              (current == kAbsent
                                   ? "nothing: " + table().name + " " + table().recordKey(index) +
                                         " has no such field"
                                   : acceptedValues(field, typed)));
    }
    // Giving a field the value it has does not mark the record as touched. If 5 was changed to 7
    // earlier in the edit, giving 5 again is stored, and the record stays in `touched`.
    if (*v == current) return;
    // An empty slot means no value was given yet, so a record enters `touched` once, however many
    // of its fields are assigned.
    if (!wanted[i]) {
        // The record's first value given: the values as read become the values given.
        touched.push_back(index);
        // A copy of all the fields, so that values() can answer from it alone, while `decoded`
        // keeps what the image held.
        wanted[i] = read(index);
    }
    (*wanted[i])[static_cast<std::size_t>(f)] = *v;
}

py::object fieldValue(const Field& field, std::int64_t value) {
    // Tested before the list, so that the mark for a missing field is never shown as a number or
    // looked up as an entry.
    if (value == kAbsent) return py::none();
    // PyLong_FromLongLong returns a new reference; stealing it hands over that reference instead
    // of adding one that would never be given back.
    if (!field.list) return py::reinterpret_steal<py::object>(PyLong_FromLongLong(value));
    // Entries are immutable: one object for each entry of each list, made once (and kept to
    // the end, never destroyed after the interpreter).
    static auto* entries = new std::map<std::pair<const void*, std::int64_t>, py::object>();
    // The key is the list's address and the number, so fields that share a list share the objects.
    // The lookup inserts an empty object for a new key, which the next line fills.
    py::object& entry = (*entries)[{field.list, value}];
    // The field's name is left empty, because the same entry serves each field that uses the list.
    if (!entry) entry = py::cast(Entry{value, Field{{}, field.min, field.max, field.list}});
    return entry;
}

// With firstNumber 1 and 21 records, key 1 gives index 0 and key 21 gives index 20, while 22 names
// no record. Negative numbers do not count from the end as they do in a Python list.
int TableView::indexOf(const py::handle& key) const {
    const Table& table = s->table();
    std::optional<int> index;
    // Without the bool test, table[True] would quietly be record 1.
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const auto n = key.cast<long long>();
        // A keyed table takes only texts: a number names no record there, even a small one.
        if (!table.keyed() && n >= table.firstNumber && n < table.firstNumber + table.count)
            index = static_cast<int>(n - table.firstNumber);
    } else if (py::isinstance<py::str>(key)) {
        index = table.indexOfKey(key.cast<std::string>());
    }
    if (!index) {
        // A text may have an explanation of its own, for instance a key in an old form; otherwise
        // the message gives the range of keys the table takes.
        const auto why =
            py::isinstance<py::str>(key) ? table.explainKey(key.cast<std::string>()) : std::nullopt;
        throw py::key_error("no record " + py::repr(key).cast<std::string>() + " in " + table.name +
                            ": " + (why ? *why : table.keyRange()));
    }
    return *index;
}

namespace {

// A plain pointer without a reference of its own: the exception type must outlive the module's use
// of it. bindTables sets it before any record can exist.
PyObject* g_error = nullptr;  // orvane.Error

// Goes through values(), so inside an edit a script reads back what it has just assigned.
py::object valueOf(const Record& r, int f) {
    const Field& field = r.s->table().fields[static_cast<std::size_t>(f)];
    return fieldValue(field, r.s->values(r.index)[static_cast<std::size_t>(f)]);
}

// A C++ exception as the Python one it stands for, for the slots below (which pybind11 does
// not wrap); returns the error value of the slot.
template <class Body>
auto guarded(Body&& body, decltype(body()) failed) -> decltype(body()) {
    // The interpreter calls the slots from C, where a C++ exception must not pass. The order of
    // the handlers counts: the first three types all derive from std::exception, so that one has
    // to come last.
    try {
        return body();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const Refused& e) {
        PyErr_SetString(g_error, e.what());
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return failed;
}

// The view points into UTF-8 text kept by the string object itself, so it is valid only while
// `name` lives. A key that is no string, or one that cannot be encoded, gives an empty view and no
// Python error.
std::string_view nameOf(PyObject* name) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &size) : nullptr;
    if (!text) PyErr_Clear();
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// Fields are looked up first, in the record's slots themselves: a script reads hundreds of
// thousands of them, and the way through a __getattr__ method (a failed lookup, an exception
// caught, a call) costs several times the reading itself.
PyObject* recordGetattro(PyObject* self, PyObject* name) {
    return guarded(
        [&]() -> PyObject* {
            const std::string_view text = nameOf(name);
            const Record& r = py::handle(self).cast<const Record&>();
            // Names with a leading underscore, such as __class__, skip the field lookup. For the
            // rest a field comes first, so it would hide a property or method of the same name.
            if (!text.empty() && text.front() != '_') {
                // findField and not field(): a miss here is normal, as for record.key, and must
                // not cost an exception.
                const int f = r.s->findField(text);
                if (f >= 0) return valueOf(r, f).release().ptr();
            }
            // Finds what the class itself defines, such as key, table and to_dict.
            if (PyObject* found = PyObject_GenericGetAttr(self, name)) return found;
            // An error of another kind came from inside a property and is passed on as it is; only
            // a plain "not found" is replaced by the message with near names.
            if (text.empty() || !PyErr_ExceptionMatches(PyExc_AttributeError)) return nullptr;
            PyErr_Clear();
            r.s->field(text);  // raises, naming the nearest fields
            return nullptr;
        },
        nullptr);
}

// Fields are all that can be assigned: a misspelt name raises AttributeError instead of silently
// making a new attribute on the record.
int recordSetattro(PyObject* self, PyObject* name, PyObject* value) {
    return guarded(
        [&]() -> int {
            const Record& r = py::handle(self).cast<const Record&>();
            const int f = r.s->field(nameOf(name));
            // The interpreter calls this slot with a null value for `del record.field`.
            if (!value) throw py::attribute_error("a field cannot be deleted");
            r.s->assign(r.index, f, value);
            return 0;
        },
        -1);
}

// record["name"]: a field that is none is a KeyError, as in any mapping.
int subscriptField(const Record& r, PyObject* key) {
    // A key that is no string becomes an empty name, finds no field and so ends as a KeyError too.
    const std::string_view text = nameOf(key);
    const int f = r.s->findField(text);
    if (f >= 0) return f;
    // Calls field() only for its message, so that record["x"] and record.x name the same near
    // fields under different exception types.
    try {
        r.s->field(text);
    } catch (const py::attribute_error& e) {
        throw py::key_error(e.what());
    }
    return -1;
}

// Looks among the fields only: properties and methods are not reached by name in brackets.
PyObject* recordSubscript(PyObject* self, PyObject* key) {
    return guarded(
        [&]() -> PyObject* {
            const Record& r = py::handle(self).cast<const Record&>();
            return valueOf(r, subscriptField(r, key)).release().ptr();
        },
        nullptr);
}

// The name is checked before the deletion, so deleting an unknown field is reported as an unknown
// field.
int recordAssSubscript(PyObject* self, PyObject* key, PyObject* value) {
    return guarded(
        [&]() -> int {
            const Record& r = py::handle(self).cast<const Record&>();
            const int f = subscriptField(r, key);
            if (!value) throw py::key_error("a field cannot be deleted");
            r.s->assign(r.index, f, value);
            return 0;
        },
        -1);
}

py::object fieldObject(const Table& t, std::size_t f) {
    return py::cast(FieldView{t.fields[f], t.name, static_cast<int>(f)});
}

// Where a field lies in its record, as `orvane-cli fields` says it: read from the table's codec
// (the table as it is described, before any image is bound to it).
py::list fieldBits(const FieldView& f) {
    py::list out;
    for (const Table* t : allTables()) {
        // The index held by the view fits this table as well, since a bound table has the fields
        // of its unbound one in the same places.
        if (t->name != f.table) continue;
        const auto places = fieldPlaces(*t);
        // A field may lie in several separate runs of bits, each of which becomes a dict of its
        // own.
        for (const FieldPlace& p : places[static_cast<std::size_t>(f.index)])
            out.append(py::dict(py::arg("part") = p.part, py::arg("byte") = p.byte,
                                py::arg("first_bit") = p.firstBit,
                                py::arg("last_bit") = p.lastBit));
    }
    return out;
}

}  // namespace

void bindTables(py::module_& m, PyObject* error) {
    g_error = error;
    // None of the classes below binds a constructor, so scripts only receive these objects. An
    // Entry hashes as its number: a dict with the key 6 is also found by the entry numbered 6.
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
                // None sets a plain number field apart from one whose list has no entries.
                if (!f.field.list) return py::none();
                py::list out;
                // Written by formatValue and not copied from the list, so that entries with the
                // same text stay apart, as "ランスナイト (24)" and "ランスナイト (26)" do in dumps.
                for (std::size_t i = 0; i < f.field.list->size(); ++i)
                    out.append(formatValue(f.field, static_cast<std::int64_t>(i)));
                return out;
            },
            "the list's entries as dumps write them, or None")
        .def_property_readonly(
            "caption", [](const FieldView& f) { return fieldCaption(f.field); },
            "the caption of the field's box on its page, or \"\" where none is stated")
        .def_property_readonly("bits", &fieldBits,
                               "where the field lies in its record: a list of runs of bits, "
                               "each {part, byte, first_bit, last_bit} as `orvane-cli fields` "
                               "says it (bit b is bit b mod 8 of byte + b div 8)")
        .def(
            "accepts", [](const FieldView& f) { return acceptedValues(f.field, {}); },
            "what the field takes, in words")
        .def("__repr__", [](const FieldView& f) {
            // A field "level" from 1 to 30 without a list shows as Field('level', 1..30).
            return "Field(" + py::repr(py::str(f.field.name)).cast<std::string>() + ", " +
                   std::to_string(f.field.min) + ".." + std::to_string(f.field.max) +
                   (f.field.list ? ", list of " + std::to_string(f.field.list->size()) : "") + ")";
        });

    // Kept in a variable because its type object is needed again below, for the slots.
    py::class_<Record> record(
        m, "Record",
        "A record of a table: its fields as attributes (record.base_attack) and "
        "by name (record[\"base_attack\"]). In an edit, assigning a field checks "
        "the value at once, as apply checks a cell.");
    record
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
                return fieldObject(r.s->table(), static_cast<std::size_t>(r.s->field(name)));
            },
            "the field called NAME")
        .def(
            "keys",
            [](const Record& r) {
                // Together with the subscript slot, this is what lets dict(record) work: Python
                // asks for keys() and then for each name in brackets.
                py::list out;
                for (const Field& f : r.s->table().fields) out.append(f.name);
                return out;
            },
            "the names of the fields")
        .def(
            "to_dict",
            [](const Record& r) {
                py::dict out;
                const Values& values = r.s->values(r.index);
                const auto& fields = r.s->table().fields;
                // Relies on the values standing in the order of the table's fields. A field the
                // record does not have is kept with None, whereas a JSON dump leaves it out.
                for (std::size_t f = 0; f < fields.size(); ++f)
                    out[py::str(fields[f].name)] = fieldValue(fields[f], values[f]);
                return out;
            },
            "every field's value by its name")
        .def("__repr__",
             [](const Record& r) { return "<" + recordTitle(r.s->table(), r.index) + ">"; });
    // The fields, in the type's own slots.
    auto* type = reinterpret_cast<PyTypeObject*>(record.ptr());
    type->tp_getattro = recordGetattro;
    type->tp_setattro = recordSetattro;
    type->tp_as_mapping->mp_subscript = recordSubscript;
    type->tp_as_mapping->mp_ass_subscript = recordAssSubscript;
    // Required after changing a type by hand: it drops what the interpreter has cached about the
    // type, which could otherwise still answer in the old way.
    PyType_Modified(type);

    py::class_<Records>(m, "_Records")
        .def("__iter__", [](Records& it) -> Records& { return it; })
        .def("__next__", [](Records& it) {
            // `next` is not moved here, so an iterator that has ended keeps saying so.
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
                 // Each loop gets an iterator of its own starting at 0, so nested loops over one
                 // table do not disturb each other.
                 return Records{t.s, 0};
             })
        .def("__getitem__",
             [](const TableView& t, const py::handle& key) {
                 // Records share the table's snapshot: two Record objects for the same key show
                 // the same values, including those given in an edit.
                 return Record{t.s, t.indexOf(key)};
             })
        .def("__contains__",
             [](const TableView& t, const py::handle& key) {
                 // Without this method Python would answer `in` by walking the records and
                 // comparing each with the key. Only a KeyError means "not there"; other errors go
                 // on to the script.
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
                return fieldObject(t.s->table(), static_cast<std::size_t>(t.s->field(name)));
            },
            "the field called NAME: its name, range and list")
        .def_property_readonly("fields",
                               [](const TableView& t) {
                                   py::list out;
                                   for (std::size_t f = 0; f < t.s->table().fields.size(); ++f)
                                       out.append(fieldObject(t.s->table(), f));
                                   return out;
                               })
        .def("__repr__", [](const TableView& t) {
            return "<table " + t.s->table().name + ": " + std::to_string(t.s->table().count) +
                   " records>";
        });
}

}  // namespace orvane::python
