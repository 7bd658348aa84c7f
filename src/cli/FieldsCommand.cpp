/*
 * Registers the fields subcommand and answers it. The table, the output path, the format and the
 * field name are checked in that order before anything is built, and a failed check ends the run
 * with status 1. What is written then takes one of three shapes: a JSON schema of the whole table,
 * the numbered entries of one list field, or rows that describe one field or all of them. The
 * finished text goes to writeOutput in one piece, and the callback puts the exit code in the
 * caller's status.
 */
#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/tables/FieldInfo.h"
#include "core/tables/FieldText.h"

namespace orvane::cli {

namespace {

using namespace orvane::core::tables;

// An empty `field` stands for no FIELD given, which asks for a row for every field.
struct FieldsOptions {
    std::string table, field;
    SheetOutput out;
};

// "3; 4" and "4–7; 7": each place's byte and bits, in the order of the places.
void placeCells(const std::vector<FieldPlace>& places, std::string& part, std::string& byte,
                std::string& bits) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        const FieldPlace& p = places[i];
        // The separator goes before every place but the first, so a single place gives a bare
        // value and an empty vector leaves the three strings as they came in.
        const char* sep = i ? "; " : "";
        part += sep + p.part;
        byte += sep + std::to_string(p.byte);
        // A place of one bit is written as one number: first and last bit both 7 give "7", not
        // "7–7".
        bits += sep + std::to_string(p.firstBit) +
                (p.lastBit == p.firstBit ? "" : "–" + std::to_string(p.lastBit));
    }
}

int runFields(const FieldsOptions& o) {
    const Table* table = tableNamed(o.table);
    if (!table) return 1;
    const core::OutputRules rules = outputRules({}, o.out.force);
    if (auto problem = core::outputProblem(o.out.path(), rules)) return fail(*problem);
    const auto format = sheetFormat(o.out, "a list of fields");
    if (!format) return 1;
    // -1 stands for no FIELD. fieldIndex also answers below zero for an unknown name, but that
    // ends the run in the block below, so afterwards a negative value can only mean that none was
    // asked for.
    int chosen = -1;
    if (!o.field.empty()) {
        chosen = table->fieldIndex(o.field);
        if (chosen < 0)
            return fail("no field '" + o.field + "' in " + table->name +
                        didYouMean(*table, o.field));
    }
    // The schema is settled before any rows are gathered, and a chosen field is refused here
    // because the schema covers the whole table.
    if (*format == Format::Json) {
        if (chosen >= 0)
            return fail("--format json writes the schema of the whole table: leave out FIELD");
        return writeOutput(o.out.path(), rules, tableSchema(*table)) ? 0 : 1;
    }
    std::vector<std::vector<RowCell>> rows;
    // Points into table->fields, so the row loop can pick the chosen field by comparing addresses.
    const Field* one = chosen >= 0 ? &table->fields[static_cast<std::size_t>(chosen)] : nullptr;
    if (one && one->list) {
        // A list field's entries, as dumps write them.
        for (std::size_t n = 0; n < one->list->size(); ++n)
            rows.push_back({{std::to_string(n), true}, {entryText(*one->list, n)}});
        return writeOutput(o.out.path(), rules, writeRows({one->name, "text"}, rows, *format)) ? 0
                                                                                               : 1;
    }
    // places[f] belongs to table->fields[f], which is why the loop below runs over indexes.
    const auto places = fieldPlaces(*table);
    for (std::size_t f = 0; f < table->fields.size(); ++f) {
        const Field& field = table->fields[f];
        if (one && one != &field) continue;
        std::string part, byte, bits;
        placeCells(places[f], part, byte, bits);
        // A field without a list gets an empty cell, while a list that holds nothing would show
        // "0". The flag beside a cell is set only where its text is one plain number: a byte cell
        // such as "3; 4" goes without it.
        const std::string entries = field.list ? std::to_string(field.list->size()) : "";
        rows.push_back({{field.name},
                        {fieldCaption(field)},
                        {std::to_string(field.min), true},
                        {std::to_string(field.max), true},
                        {entries, !entries.empty()},
                        {part},
                        {byte, places[f].size() == 1},
                        {bits}});
    }
    return writeOutput(
               o.out.path(), rules,
               writeRows({"field", "caption", "min", "max", "entries", "part", "byte", "bits"},
                         rows, *format))
               ? 0
               : 1;
}

}  // namespace

void addFields(CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("fields", "the fields of a table: ranges, lists, where they lie");
    cmd->footer(
        "One row per field, in the order of a dump's columns: its name, the caption of its box "
        "on\n"
        "the page (where its definition states one), its range (min, max; a list field's entry\n"
        "numbers), how many entries its list has, and where it lies: the part of\n"
        "the record, the byte and the bits counted from bit 0 of that byte (bit b of a part is "
        "bit b\n"
        "mod 8 of its byte b div 8). A field written into several places (the movement mode and "
        "the\n"
        "riding flag) lists each, separated by ';'. Bytes count from the start of the record (an\n"
        "ally's and an enemy's slot entries at record + 176), of the growth record, or of an "
        "enemy's\n"
        "behaviour entry.\n"
        "With FIELD, a list field's entries as dumps write them (a text several entries share "
        "with the\n"
        "entry's number: \"ランスナイト (26)\"), or that field's row. --format json (or -o "
        "FILE.json)\n"
        "writes a JSON Schema (draft 2020-12) of what apply takes as the table's JSON dump, for "
        "checking\n"
        "a file before applying it.");
    // CLI11 keeps references to these members and fills them when the command line is parsed,
    // after this function has returned. The copy of the pointer in the callback keeps them alive
    // until then; `status` is held by reference and must outlive the parse too.
    auto o = std::make_shared<FieldsOptions>();
    cmd->add_option("TABLE", o->table,
                    "classes, items, allies, growth, personal-weapons or enemies")
        ->required();
    cmd->add_option("FIELD", o->field, "one field: its list's entries");
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] { status = runFields(*o); });
}

}  // namespace orvane::cli
