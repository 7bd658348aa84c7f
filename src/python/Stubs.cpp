// The module's type stubs, made from the tables' field lists when the module is built, so that
// editors complete every table's field names.
#include <set>
#include <string>

#include "Tables.h"

namespace orvane::python {

using namespace orvane::core::tables;

namespace {

// "personal-weapons" → "PersonalWeapons"
std::string className(const std::string& table) {
    // "personal-weapons" starts with the flag set, so p becomes P. The hyphen is dropped and sets
    // the flag again, so w becomes W.
    std::string out;
    bool upper = true;
    for (const char c : table) {
        if (c == '-' || c == '_') {
            upper = true;
            continue;
        }
        // Only a to z are shifted. Any other character is copied as it is and still uses up the
        // flag, so a letter after a digit stays small.
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

// Field names that Python reads as keywords are reached as record["class"] only.
bool keyword(const std::string& name) {
    // Built once, on the first call. The comparison is exact, so "None" is held back while a field
    // called "none" would pass.
    static const std::set<std::string> words{
        "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
        "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
        "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
        "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield"};
    return words.count(name) > 0;
}

}  // namespace

// Builds the text from top to bottom: fixed base classes, a record class and a table class for
// each table, then the edit and image classes. It needs the field lists only and opens no image.
std::string stubText() {
    // This block is kept by hand. A member changed in the Python bindings has to be changed here
    // too, or editors will offer something the module does not have.
    std::string out =
        "# Made by the build from the tables' field lists.\n"
        "from typing import Iterator, Literal, Optional, Sequence, overload\n\n"
        "__version__: str\n\n"
        "class Error(Exception): ...\n\n"
        "class JournalWarning(UserWarning): ...\n\n"
        "class Entry:\n"
        "    number: int\n"
        "    text: str\n"
        "    def __int__(self) -> int: ...\n"
        "    def __index__(self) -> int: ...\n\n"
        "class Field:\n"
        "    name: str\n"
        "    min: int\n"
        "    max: int\n"
        "    list: Optional[list[str]]\n"
        "    caption: str\n"
        "    bits: list[dict[str, str | int]]\n"
        "    def accepts(self) -> str: ...\n\n"
        "class Record:\n"
        "    key: str\n"
        "    name: str\n"
        "    table: str\n"
        "    def field(self, name: str) -> Field: ...\n"
        "    def keys(self) -> list[str]: ...\n"
        "    def to_dict(self) -> dict[str, int | Entry | None]: ...\n"
        "    def __getitem__(self, name: str) -> int | Entry | None: ...\n"
        "    def __setitem__(self, name: str, value: int | str | Entry) -> None: ...\n\n"
        "class Table:\n"
        "    name: str\n"
        "    fields: list[Field]\n"
        "    def __len__(self) -> int: ...\n"
        "    def field(self, name: str) -> Field: ...\n"
        "    def __contains__(self, key: int | str) -> bool: ...\n"
        "    def __getitem__(self, key: int | str) -> Record: ...\n"
        "    def __iter__(self) -> Iterator[Record]: ...\n\n";
    for (const Table* t : allTables()) {
        const std::string name = className(t->name);
        out += "class " + name + "Record(Record):\n";
        for (const Field& f : t->fields) {
            // A line such as "class: Entry" is a syntax error in Python and would spoil the whole
            // stub file. The field is still covered by the general __getitem__ of Record.
            if (keyword(f.name)) continue;
            // A value given may be a number, an entry or its text; one read is as declared.
            out += "    " + f.name + ": " + (f.list ? "Entry" : "int") + "\n";
        }
        // Narrows the return types of the base class, so that indexing or looping over a table
        // gives records whose own field names the editor knows.
        out += "\nclass " + name + "Table(Table):\n";
        out += "    def __getitem__(self, key: int | str) -> " + name + "Record: ...\n";
        out += "    def __iter__(self) -> Iterator[" + name + "Record]: ...\n\n";
    }
    out +=
        "class HistoryEntry:\n"
        "    id: int\n"
        "    time: int\n"
        "    operation: str\n"
        "    state: str\n"
        "    bytes: int\n\n"
        "class Edit:\n";
    // An edit and an image both give each table by its name, typed as that table.
    const auto tableOverloads = [&out] {
        // The exact names come before the plain str overload, because type checkers take the first
        // overload that fits and str would fit each of them.
        for (const Table* t : allTables())
            out += "    @overload\n    def table(self, name: Literal[\"" + t->name + "\"]) -> " +
                   className(t->name) + "Table: ...\n";
        // The fallback for a name known only at run time: the result is then the general Table,
        // without field names.
        out += "    @overload\n    def table(self, name: str) -> Table: ...\n";
    };
    // The lambda appends at the current end of the text, so it must be called right after the
    // opening of the class the methods belong to.
    tableOverloads();
    out +=
        "    def changes(self) -> list[str]: ...\n"
        "    def __enter__(self) -> Edit: ...\n"
        "    def __exit__(self, *exc: object) -> bool: ...\n\n"
        "class Image:\n"
        "    path: str\n"
        "    home: str\n"
        "    tables: list[str]\n"
        "    def __init__(self, path: str) -> None: ...\n";
    tableOverloads();
    // The argument names and defaults repeat those given to py::arg in the module's bindings, and
    // a call with keywords is checked against them here, so both places must agree.
    out +=
        "    def edit(self, operation: str, *, no_new_errors: bool = False) -> Edit: ...\n"
        "    def diff(self, other: Optional[str] = None, tables: Optional[Sequence[str]] = "
        "None) -> list[str]: ...\n"
        "    def history(self, all: bool = False) -> list[HistoryEntry]: ...\n"
        "    def undo(self, n: int = 1, force: bool = False) -> list[str]: ...\n"
        "    def redo(self, n: int = 1, force: bool = False) -> list[str]: ...\n"
        "    def find(self, text: str, tables: Optional[Sequence[str]] = None) -> "
        "list[list[str]]: ...\n"
        "    def where_used(self, kind: str, what: int | str, tables: Optional[Sequence[str]] = "
        "None) -> list[list[str]]: ...\n";
    return out;
}

}  // namespace orvane::python
