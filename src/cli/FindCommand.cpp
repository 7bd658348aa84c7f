/*
 * Answers two questions about the tables of an image: which records match a text, and which
 * records refer to a given thing. runFind and runWhereUsed differ only in their columns, their
 * JSON head and the function that turns one table into rows; both hand these to answer(), which
 * does the choosing, checking, reading and writing. Rows are gathered from all the chosen tables
 * before the output is created, so a table that cannot be read leaves no partial result.
 */
#include <functional>

#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/tables/Compare.h"
#include "core/tables/Query.h"

namespace orvane::cli {

namespace {

using namespace orvane::core::tables;

using Rows = std::vector<std::vector<RowCell>>;

// Each table named (all without names), bound to the image where its records are found there
// and read, handed to `each`, which adds its rows; then the rows written under `columns`, with
// `head` in JSON. `empty` is said when there are none.
int answer(const std::string& imagePath, const std::vector<std::string>& names,
           const SheetOutput& out, const char* what, const std::vector<std::string>& columns,
           const std::vector<std::pair<std::string, std::string>>& head, const std::string& empty,
           const std::function<void(const TableSide&, Rows&)>& each) {
    // Names are resolved first, and one unknown name ends the command before the image is opened.
    // The order given is kept, and a table named twice is read twice and gives its rows twice.
    std::vector<const Table*> chosen;
    for (const std::string& name : names) {
        const Table* t = tableNamed(name);
        if (!t) return 1;
        chosen.push_back(t);
    }
    // No names given means every table. Unknown names never lead here, since they have already
    // returned.
    if (chosen.empty()) chosen = allTables();
    const core::OutputRules rules = outputRules({imagePath}, out.force);
    // Output and format are settled before the image is opened, so a refused path or format costs
    // no reading.
    if (auto problem = core::outputProblem(out.path(), rules)) return fail(*problem);
    const auto format = sheetFormat(out, what);
    if (!format) return 1;
    auto image = openTableImage(imagePath, core::OpenMode::Read);
    if (!image) return 1;
    // Offsets are passed on to the file unchanged; the image's base goes to readSide separately,
    // beside this function.
    const ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return image->file.read(at, bytes);
    };
    Rows rows;
    for (const Table* unbound : chosen) {
        const auto side = readSide(*unbound, read, image->base, core::programDirectory());
        if (!side) return fail("the image could not be read");
        each(*side, rows);
    }
    // Finding nothing is not a failure: the note goes to standard error, so it stays out of a
    // result sent to standard output, and a sheet without rows is still written with status 0.
    if (rows.empty()) tell("orvane-cli: %s\n", empty.c_str());
    return writeOutput(out.path(), rules, writeRows(columns, rows, *format, head)) ? 0 : 1;
}

struct FindOptions {
    std::string image, text;
    std::vector<std::string> tables;
    SheetOutput out;
};

int runFind(const FindOptions& o) {
    // The function passed here holds `o` by reference, which is sound because answer() calls it
    // only before it returns.
    return answer(
        o.image, o.tables, o.out, "a search", {"find", "table", "name"}, {{"text", o.text}},
        "nothing is named like \"" + o.text + "\"", [&](const TableSide& side, Rows& rows) {
            const Table& table = side.table();
            // The three cells follow the order of the columns named above. The key cell's flag is
            // true for tables that are not keyed(), the same as in where-used, so both commands
            // present keys alike.
            for (const int i : findRecords(table, o.text))
                rows.push_back(
                    {{table.recordKey(i), !table.keyed()}, {table.name}, {recordName(table, i)}});
        });
}

struct WhereOptions {
    std::string image, kind, what;
    std::vector<std::string> tables;
    SheetOutput out;
};

// Settles what is looked for before any table is read: KIND gives the referent, WHAT gives its
// number, and from then on only the number is searched for, whether the user typed a number or a
// name.
int runWhereUsed(const WhereOptions& o) {
    const auto referent = referentNamed(o.kind);
    if (!referent) return fail("'" + o.kind + "': look up an item, class, skill or portrait");
    std::string why;
    // On failure the reason is left in `why`, which becomes the whole message.
    const auto number = referentNumber(*referent, o.what, why);
    if (!number) return fail(why);
    const std::string label = referentLabel(*referent, *number);
    // Used when nothing is found: number 12 of kind item gives "item 12 is used nowhere", and with
    // a label the label stands between the number and "is used".
    const std::string named =
        o.kind + " " + std::to_string(*number) + (label.empty() ? "" : " " + label);
    return answer(o.image, o.tables, o.out, "a list of uses",
                  {"where-used", "table", "name", "field"},
                  {{o.kind, std::to_string(*number)}, {"name", label}}, named + " is used nowhere",
                  [&](const TableSide& side, Rows& rows) {
                      const Table& table = side.table();
                      // One row per use, not per record: a record that holds the item in two
                      // fields is listed twice, told apart by the last column.
                      for (const Use& use : usesOf(table, side.data, *referent, *number))
                          rows.push_back({{table.recordKey(use.index), !table.keyed()},
                                          {table.name},
                                          {recordName(table, use.index)},
                                          {use.field}});
                  });
}

}  // namespace

void addFind(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("find", "records whose name holds TEXT, or whose key is TEXT");
    cmd->footer(
        "Searches the names of every table (or those given with --table) as the editor's lists "
        "show\n"
        "them: full-width and half-width forms, hiragana and katakana, and letter case count as "
        "the\n"
        "same, and spaces at either end are ignored. A record key as dump prints it (\"45\",\n"
        "\"C10-B3-U00\") finds that record. One row per record: its key, its table and its name, "
        "as\n"
        "TSV on standard output, or as dump writes TSV, CSV or JSON with -o or --format.");
    auto o = std::make_shared<FindOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    cmd->add_option("TEXT", o->text, "what the name holds, or a record key")->required();
    cmd->add_option("--table", o->tables, "search this table only (may be given more than once)")
        ->option_text("TABLE");
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] { status = runFind(*o); });
}

void addWhereUsed(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("where-used",
                                   "the records that use an item, a class, a skill or a portrait");
    cmd->footer(
        "An item in the allies' slots and inventories, the enemies' slots and the personal weapon\n"
        "table; a class in the allies and enemies; a skill in the classes', allies' and enemies'\n"
        "skills and the growth records' learned skills; a portrait in the allies and enemies.\n"
        "WHAT is a number (items 1–642, classes 0–243, skills 1–90, portraits 0–686) or a name of\n"
        "its list that names one entry. One row per use: the record's key, its table, its name "
        "and\n"
        "the field, in the forms of dump.");
    auto o = std::make_shared<WhereOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    // Other kinds are refused while the command line is parsed, before runWhereUsed looks the word
    // up for itself.
    cmd->add_option("KIND", o->kind, "item, class, skill or portrait")
        ->required()
        ->check(CLI::IsMember({"item", "class", "skill", "portrait"}));
    cmd->add_option("WHAT", o->what, "its number or its name")->required();
    cmd->add_option("--table", o->tables, "look in this table only (may be given more than once)")
        ->option_text("TABLE");
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] { status = runWhereUsed(*o); });
}

}  // namespace orvane::cli
