#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/tables/Sheet.h"

namespace orvane::cli {

namespace {

struct DumpOptions {
    std::string table, image;
    SheetOutput out;
};

int runDump(const DumpOptions& o) {
    using namespace orvane::core::tables;
    const Table* table = tableNamed(o.table);
    if (!table) return 1;
    const std::string output = o.out.path();
    // Checked before the image is read: a refused output costs nothing.
    const core::OutputRules rules = outputRules({o.image}, o.out.force);
    if (auto problem = core::outputProblem(output, rules)) return fail(*problem);
    const auto format = sheetFormat(o.out, "a dump");
    if (!format) return 1;
    std::string text;
    {
        auto image = openTableImage(o.image, core::OpenMode::Read);
        if (!image) return 1;
        std::optional<Table> bound;
        table = bindToImage(*table, *image, bound);
        if (!table) return 1;
        const auto bytes = readTable(*image, *table);
        if (!bytes) return 1;
        text = writeSheet(*table, *bytes, *format);
    }
    return writeOutput(output, rules, text) ? 0 : 1;
}

}  // namespace

void addDump(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("dump", "every record of a table, as TSV, CSV or JSON");
    cmd->footer(
        "TSV on standard output; into FILE as its extension says (.tsv, .txt, .csv, .json, in any\n"
        "case), or as --format says. TSV and CSV have a header row (the table name above the "
        "record\n"
        "keys, then name and the field names) and one row per record; CSV is RFC 4180 in UTF-8 "
        "with a\n"
        "byte-order mark, as spreadsheets open it. A field chosen from a list is written as its\n"
        "entry's text; where other entries of the list are written alike (the game's lists give "
        "one\n"
        "text to several classes and items), as the text without its end spaces and the entry's\n"
        "number in brackets: \"ランスナイト (26)\". apply takes either form, or the number; a "
        "text\n"
        "that names several entries only where the record holds one of them. See 'fields "
        "TABLE'.\n"
        "An existing FILE is replaced only when the new one is whole; never an input, and a file "
        "of\n"
        "a disc image's size only with --force.");
    auto o = std::make_shared<DumpOptions>();
    cmd->add_option("TABLE", o->table,
                    "classes, items, allies, growth, personal-weapons or enemies")
        ->required();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] { status = runDump(*o); });
}

}  // namespace orvane::cli
