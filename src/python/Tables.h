#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/tables/Compare.h"
#include "core/tables/Table.h"

namespace orvane::python {

namespace py = pybind11;

// A refusal of the core, in its own words: raised as orvane.Error.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Says a notice of the core ("an interrupted operation was put back") on standard error; one
// said while the GIL is released is said once it is taken again.
void tell(const std::string& notice);

// While one lives, the GIL is released, so that the script's other threads run while the image
// is read or written. The core work of two such threads never runs at once (one lock, taken
// without the GIL so that neither waits on the other holding it).
class GilReleased {
public:
    GilReleased();
    ~GilReleased();
    GilReleased(const GilReleased&) = delete;
    GilReleased& operator=(const GilReleased&) = delete;

private:
    std::vector<std::string> m_notices;
    std::vector<std::string>* m_outer;
    PyThreadState* m_state;
    std::unique_lock<std::mutex> m_lock;
};

// `body()` without the GIL: it must not touch a Python object.
template <class Body>
auto withoutGil(Body&& body) {
    GilReleased released;
    return body();
}

// One table as one reading of the image found it. Inside an edit it also keeps the values the
// script gave each record, which nothing writes until the edit ends.
// Field names looked up by a view of a Python string, without a copy.
struct NameHash : std::hash<std::string_view> {
    using is_transparent = void;
};
using FieldNames = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

struct Snapshot {
    core::tables::TableSide side;
    const FieldNames* fieldOf = nullptr;  // field name → index
    bool editable = false;
    bool over = false;                                        // the edit it belongs to has ended
    std::vector<std::optional<core::tables::Values>> wanted;  // by record index
    std::vector<int> touched;                           // records given a value, in that order
    mutable std::vector<core::tables::Values> decoded;  // by record index, empty until read

    const core::tables::Table& table() const { return side.table(); }
    // The record's values: the ones given in the edit, else those read.
    const core::tables::Values& values(int index) const;
    // The values as read from the image (decoded once).
    const core::tables::Values& read(int index) const;
    // The field called `name`, or AttributeError naming the nearest ones.
    int field(std::string_view name) const;
    // The same, or −1.
    int findField(std::string_view name) const {
        const auto it = fieldOf->find(name);
        return it == fieldOf->end() ? -1 : it->second;
    }
    // Checks `value` against field `f` of record `index` as apply checks a cell, and keeps it.
    void assign(int index, int f, const py::handle& value);
};

// The snapshot of a table as read; `editable` for one read by an edit.
std::shared_ptr<Snapshot> makeSnapshot(core::tables::TableSide side, bool editable);

// A record of a snapshot: fields as attributes and by name.
struct Record {
    std::shared_ptr<Snapshot> s;
    int index = 0;
};

// A table of a snapshot: len(), iteration, [number or key].
struct TableView {
    std::shared_ptr<Snapshot> s;
    int indexOf(const py::handle& key) const;  // KeyError when it names no record
};

// The value of field `f` as Python sees it: a number, an Entry for list fields, None where the
// record has no such field.
py::object fieldValue(const core::tables::Field& field, std::int64_t value);

// Bound into `m`: Entry, Field, Record, Table; `error` is orvane.Error.
void bindTables(py::module_& m, PyObject* error);

// The field lists' type stubs: a class of attributes for each table's records.
std::string stubText();

}  // namespace orvane::python
