/*
 * Adds the `projection` subcommand, which reads one ally's records from a disc image and writes
 * estimated stats level by level. The parser fills a ProjectionOptions, then runProjection settles
 * the output path and format, opens the image, reads the character, growth and class records, and
 * turns them into PeakInputs. The rows computed from those go through written, which builds the
 * whole text in memory before writeOutput is called. Every failure ends with a non-zero status.
 */
#include <cstdio>

#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/character/AllyPeak.h"
#include "core/character/CharacterTable.h"
#include "core/files/OutputFile.h"
#include "core/tables/Sheet.h"
#include "core/unit/GameReads.h"

namespace orvane::cli {

namespace {

struct ProjectionOptions {
    std::string image;
    int ally = 0;
    SheetOutput out;
};

// The stats in the order of the columns, named as the table commands name them.
constexpr const char* kStatNames[] = {"hp", "strength", "agility", "defence", "magic"};

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            // Room for the backslash, the u, four hex digits and the closing null: seven bytes of
            // the eight.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Builds the text for all three formats from one column list: level plus low, high and cap for
// five stats, 16 columns. The ally's number and name appear only in the JSON form.
std::string written(const std::vector<core::ProjectionRow>& rows, core::tables::Format format,
                    int ally, const std::string& name) {
    using core::tables::Format;
    std::vector<std::string> columns{"level"};
    for (const char* stat : kStatNames) {
        for (const char* end : {"_low", "_high", "_cap"})
            columns.push_back(std::string(stat) + end);
    }
    // Flattens a row in the same order as the columns above. The JSON loop pairs the two by index,
    // so a change to the order or number of one must be made to the other.
    auto values = [](const core::ProjectionRow& r) {
        std::vector<int> v{r.level};
        for (std::size_t s = 0; s < core::kStatCount; ++s)
            v.insert(v.end(), {r.range[s].low, r.range[s].high, r.cap[s]});
        return v;
    };
    std::string out;
    if (format == Format::Json) {
        out = "{\n\t\"ally\": " + std::to_string(ally) + ",\n\t\"name\": " + jsonText(name) +
              ",\n\t\"rows\": [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto v = values(rows[i]);
            out += i ? ",\n\t\t{" : "\n\t\t{";
            for (std::size_t c = 0; c < columns.size(); ++c)
                out += (c ? ", \"" : "\"") + columns[c] + "\": " + std::to_string(v[c]);
            out += "}";
        }
        return out + "\n\t]\n}\n";
    }
    // Cells need no quoting here, since each is a fixed column name or an integer. CSV gets CRLF
    // line ends and a UTF-8 byte order mark, by which spreadsheet programs recognise the encoding;
    // TSV gets neither.
    const bool csv = format == Format::Csv;
    const std::string separator = csv ? "," : "\t", end = csv ? "\r\n" : "\n";
    if (csv) out = "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < columns.size(); ++c) out += (c ? separator : "") + columns[c];
    out += end;
    for (const auto& r : rows) {
        const auto v = values(r);
        for (std::size_t c = 0; c < v.size(); ++c)
            out += (c ? separator : "") + std::to_string(v[c]);
        out += end;
    }
    return out;
}

int runProjection(const ProjectionOptions& o) {
    using namespace orvane::core;
    // The output path and format are settled before the image is opened, so a mistake in either is
    // reported without touching the image.
    const std::string output = o.out.path();
    const OutputRules rules = outputRules({o.image}, o.out.force);
    if (auto problem = outputProblem(output, rules)) return fail(*problem);
    const auto format = sheetFormat(o.out, "a projection");
    if (!format) return 1;
    auto image = openTableImage(o.image, OpenMode::Read);
    if (!image) return 1;
    // The index is not checked here; the range check on the ALLY option keeps it within 0 to
    // kAllies - 1.
    const AllyRow& row = chartable::kRows[static_cast<std::size_t>(o.ally)];
    std::array<std::uint8_t, unitrecord::kBytes> record{};
    std::array<std::uint8_t, growthfield::kBytes> growth{};
    const bool read =
        image->file.read(image->base + row.recordOffset, record) &&
        image->file.read(image->base + chartable::growthOffset(row.growthIndex), growth);
    if (!read) return fail(o.image + ": cannot be read");
    const CharacterValues v = decodeCharacter(record);
    const auto currentClass = readClassRecord(image->file, image->base, v.classIndex);
    if (currentClass.empty())
        return fail("ally " + std::to_string(o.ally) + " has no class (class byte " +
                    std::to_string(v.classIndex) + "): there is nothing to project");
    // The row stores the class aimed at counted from one, with 0 for none: a value of 5 reads
    // class record 4. With 0 the record stays empty.
    const auto peakClass = row.peakClass != 0
                               ? readClassRecord(image->file, image->base, row.peakClass - 1)
                               : std::vector<std::uint8_t>{};
    const PeakInputs in = allyPeakInputs(o.ally, v, decodeGrowth(growth), currentClass, peakClass);
    const std::string name = tables::alliesTable().displayName(o.ally);
    return writeOutput(output, rules, written(projection(in), *format, o.ally, name)) ? 0 : 1;
}

}  // namespace

void addProjection(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "projection",
        "how an ally's stats grow, level by level to 30, as the ally page estimates them");
    cmd->footer(
        "One row for each level from the ally's level to 30: the low and high ends of each stat's\n"
        "estimate as if that level were the one aimed at (the last row is the page's 峰值能力), "
        "and the\n"
        "class's cap. Columns: level, then hp_low, hp_high, hp_cap and the same for strength,\n"
        "agility, defence and magic. TSV on standard output; into FILE as its extension says "
        "(.tsv,\n"
        ".csv, .json) or as --format says.");
    // The options are bound by reference and filled during parsing, after this function has
    // returned. The callback's copy of the shared pointer keeps them alive until then.
    auto o = std::make_shared<ProjectionOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    cmd->add_option("ALLY", o->ally, "the ally, 0–34 in the order of the ally list")
        ->required()
        ->check(CLI::Range(0, core::chartable::kAllies - 1));
    addSheetOutputOptions(cmd, o->out);
    cmd->callback([o, &status] { status = runProjection(*o); });
}

}  // namespace orvane::cli
