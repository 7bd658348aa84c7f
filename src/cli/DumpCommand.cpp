/*
 * Writes the records of one table, or of every table, as sheet text. Both ways run in the same
 * order: settle the output and its format, open the image and bind each table to it, turn the
 * bytes into text in memory, then write. The image is therefore closed before output starts, and a
 * failed read leaves no partial dump behind. The command's callback sorts out which positional is
 * the image before either way is taken.
 */
#include <cstdio>
#include <deque>

#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/tables/Sheet.h"

namespace orvane::cli {

namespace {

struct DumpOptions {
    std::string table, image;
    bool all = false;
    SheetOutput out;
};

// Every table into one JSON file, or one file a table into a directory (-o DIR/): a whole mod,
// which apply makes as one edit.
int runDumpAll(const DumpOptions& o) {
    using namespace orvane::core::tables;
    const core::platform::PathInfo info = core::platform::inspect(o.out.output);
    // A trailing slash asks for a directory even where none exists yet: "out/" is made when
    // missing, while a missing "out" is taken as a file name.
    const bool intoDirectory =
        !o.out.output.empty() && (info.directory || o.out.output.back() == '/');
    const core::OutputRules rules = outputRules({o.image}, o.out.force);
    Format format = Format::Json;
    if (intoDirectory) {
        if (!o.out.format.empty())
            format = *formatNamed(o.out.format);
        else
            format = Format::Tsv;
    } else {
        const auto chosen = sheetFormat(o.out, "a dump");
        if (!chosen) return 1;
        // One file has to hold all the tables, which only the JSON form does here; TSV and CSV are
        // accepted only for a directory.
        if (*chosen != Format::Json)
            return fail(
                "--all writes every table into one JSON file (-o FILE.json, or --format "
                "json), or one file a table into a directory (-o DIR/)");
        if (auto problem = core::outputProblem(o.out.path(), rules)) return fail(*problem);
    }
    std::string extension = format == Format::Json  ? ".json"
                            : format == Format::Csv ? ".csv"
                                                    : ".tsv";
    // Trailing slashes are dropped before file names are joined on, so "out//" becomes "out"; a
    // lone "/" is left as it is.
    std::string directory = o.out.output;
    while (intoDirectory && directory.size() > 1 && directory.back() == '/') directory.pop_back();
    std::vector<std::string> outputs;
    // File names are collected in the order of allTables(), the same order in which the texts are
    // made below, so that one index pairs them at the end.
    for (const Table* table : allTables()) {
        outputs.push_back(directory + "/" + table->name + extension);
        // Every file is checked before the image is opened, so one refused name stops the dump
        // before anything is written.
        if (intoDirectory)
            if (auto problem = core::outputProblem(outputs.back(), rules)) return fail(*problem);
    }
    // Every table read under one opening of the image: the dump is of one state of it.
    std::vector<std::string> texts;
    {
        auto image = openTableImage(o.image, core::OpenMode::Read);
        if (!image) return 1;
        // A deque, because adding to its end leaves earlier elements where they are: a table
        // pointer into an earlier slot stays valid while later tables are bound.
        std::deque<std::optional<Table>> bound;
        std::vector<TableData> data;
        std::vector<std::pair<const Table*, const TableData*>> tables;
        // `tables` keeps the address of each element, so the vector must not reallocate while it
        // is filled. Room for every table is reserved first; without it, a later push_back could
        // leave the earlier addresses dangling.
        data.reserve(allTables().size());
        for (const Table* plain : allTables()) {
            const Table* table = bindToImage(*plain, *image, bound.emplace_back());
            if (!table) return 1;
            auto bytes = readTable(*image, *table);
            if (!bytes) return 1;
            data.push_back(std::move(*bytes));
            tables.emplace_back(table, &data.back());
        }
        if (!intoDirectory) {
            texts.push_back(writeSheets(tables));
        } else {
            for (const auto& [table, bytes] : tables)
                texts.push_back(writeSheet(*table, *bytes, format));
        }
    }
    if (!intoDirectory) return writeOutput(o.out.path(), rules, texts.front()) ? 0 : 1;
    // Made only now, with every text ready, so that an image that cannot be read does not leave an
    // empty directory.
    if (!info.directory && !core::platform::makeDirectory(directory))
        return fail(directory + ": the directory cannot be made");
    // The files are written one by one. A failure stops the loop, and those already written stay.
    for (std::size_t t = 0; t < texts.size(); ++t) {
        if (!writeOutput(outputs[t], rules, texts[t])) return 1;
    }
    return 0;
}

// Returns 0 when the dump is written and 1 on any failure; wrong usage is caught by the callback
// before this is called.
int runDump(const DumpOptions& o) {
    using namespace orvane::core::tables;
    if (o.all) return runDumpAll(o);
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
        // From here `table` may point into `bound`, so it is used only inside this block, while
        // `bound` and the image are alive.
        table = bindToImage(*table, *image, bound);
        if (!table) return 1;
        const auto bytes = readTable(*image, *table);
        if (!bytes) return 1;
        text = writeSheet(*table, *bytes, *format);
        // The dump is still what the image holds; only the names, which are for people and
        // ignored when read back, are missing: said, not failed.
        if (const std::string problem = table->namesProblem(); !problem.empty())
            tell("orvane-cli: warning: %s; the records are written without their names\n",
                 problem.c_str());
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
        "a disc image's size only with --force.\n"
        "--all dumps every table, read under one opening of the image: into one JSON file\n"
        "({\"tables\": [dump, ...]}), or with -o DIR/ one file a table (classes.tsv, ...), "
        "made\n"
        "where missing. apply takes either back as one edit.\n"
        "The last column, token (a key in JSON), stands for the record's bytes as dumped (a "
        "checksum:\n"
        "t and eight hexadecimal digits). Keep it: apply then knows which records changed since, "
        "and\n"
        "never sets those later changes back unseen. A file without it applies as written.");
    auto o = std::make_shared<DumpOptions>();
    // Neither positional is marked required, because --all takes one name and a single table takes
    // two; the callback checks the combination instead.
    cmd->add_option("TABLE", o->table,
                    "classes, items, allies, growth, personal-weapons or enemies");
    cmd->add_option("IMAGE", o->image, "the disc image read");
    cmd->add_flag("--all", o->all,
                  "every table: into one JSON file (-o FILE.json), or one file a table into a "
                  "directory (-o DIR/, as --format says, TSV by default)");
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] {
        // With --all, the one name given is the image.
        DumpOptions options = *o;
        // Positionals fill in order, so "dump --all disc.iso" puts the image's name in `table`;
        // the swap moves it to `image` and leaves `table` empty. The swap is done on a copy, so
        // the parsed options stay as they were.
        if (options.all && options.image.empty()) std::swap(options.table, options.image);
        // "dump classes" has no image, and "dump --all classes disc.iso" still has a table after
        // the step above; both end as wrong usage, status 2, before any file is touched.
        if (options.image.empty() || (options.all && !options.table.empty())) {
            tell("%s", options.all ? "orvane-cli: dump --all takes IMAGE alone\n"
                                   : "orvane-cli: dump needs TABLE and IMAGE\n");
            status = 2;
            return;
        }
        status = runDump(options);
    });
}

}  // namespace orvane::cli
