#include "core/tables/Changelog.h"

#include <string_view>

namespace orvane::core::tables {

namespace {

// The characters that can start markup inside a line are escaped (a backslash before ASCII
// punctuation makes it stand for itself in CommonMark); line ends become spaces, so that a text
// stays in its line. At the start of a line, what would start a heading, a list, a quote or a
// rule is escaped too.
std::string escaped(const std::string& text, bool lineStart = false) {
    std::string out;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\t') {
            out += ' ';
            continue;
        }
        const bool markup = std::string_view("\\`*_[]<>|!~&").find(c) != std::string_view::npos;
        const bool opener =
            lineStart && i == 0 && std::string_view("#+-=>").find(c) != std::string_view::npos;
        // "1." and "1)" start an ordered list.
        const bool listNumber = lineStart && digits == i && i > 0 && (c == '.' || c == ')');
        if (lineStart && c >= '0' && c <= '9' && digits == i) ++digits;
        if (markup || opener || listNumber) out += '\\';
        out += c;
    }
    return out;
}

// A value in a line of the changelog: empty shown as "".
std::string value(const std::string& text) { return text.empty() ? "\"\"" : escaped(text); }

}  // namespace

std::string writeChangelog(const std::vector<ChangesetPart>& parts,
                           const std::pair<std::string, std::string>& names,
                           const Provenance& provenance) {
    std::string out = "# " +
                      (provenance.title.empty()
                           ? "Changes from " + escaped(names.first) + " to " + escaped(names.second)
                           : escaped(provenance.title)) +
                      "\n\n";
    if (!provenance.author.empty()) out += "By " + escaped(provenance.author) + ".\n\n";
    if (!provenance.note.empty()) {
        // The note's own lines are kept, each a line of one paragraph.
        std::string line;
        for (const char c : provenance.note + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (!line.empty()) out += escaped(line, true) + "  \n";
            line.clear();
        }
        out += "\n";
    }
    if (!provenance.base.empty())
        out += "For the image whose tables fingerprint is `" + provenance.base + "` (" +
               escaped(names.first) + ").\n\n";

    // The summary: records and fields per table.
    std::size_t allRecords = 0, allFields = 0;
    std::string rows;
    for (const ChangesetPart& part : parts) {
        const TableDiff& diff = *part.diff;
        if (diff.empty()) continue;
        std::size_t fields = 0;
        for (const RecordChange& c : diff.changes) fields += c.fields.size();
        const std::size_t records = diff.changes.size();
        rows += "| " + part.first->table().name + " | " + std::to_string(records) + " | " +
                std::to_string(fields) + " |\n";
        allRecords += records;
        allFields += fields;
    }
    if (rows.empty()) return out + "No changes.\n";
    out += "| Table | Records | Fields |\n| --- | ---: | ---: |\n" + rows + "| all | " +
           std::to_string(allRecords) + " | " + std::to_string(allFields) + " |\n";

    for (const ChangesetPart& part : parts) {
        const TableDiff& diff = *part.diff;
        if (diff.empty()) continue;
        const Table& table = part.first->table();
        out += "\n## " + table.name + "\n";
        std::string group;
        bool firstGroup = true;
        for (const RecordChange& change : diff.changes) {
            // The enemy units by chapter: a heading where the chapter changes.
            if (table.labelled()) {
                const std::string label = table.label(change.index);
                if (firstGroup || label != group) {
                    out += "\n### " +
                           (label.empty() ? std::string("(no chapter)") : escaped(label)) + "\n";
                    group = label;
                    firstGroup = false;
                }
            }
            const std::string name = recordName(table, change.index);
            out += std::string("\n") + (table.labelled() ? "####" : "###") + " " +
                   escaped(table.recordKey(change.index)) +
                   (name.empty() ? "" : " " + escaped(name)) + "\n\n";
            for (const FieldChange& f : change.fields)
                out += "- `" + f.field + "`: " + value(f.from) + " → " + value(f.to) + "\n";
            if (change.otherBytes) out += "- other bytes\n";
        }
        if (!diff.onlyInFirst.empty() || !diff.onlyInSecond.empty()) out += "\n";
        for (const std::string& key : diff.onlyInFirst)
            out += "- " + escaped(key) + ": only in " + escaped(names.first) + "\n";
        for (const std::string& key : diff.onlyInSecond)
            out += "- " + escaped(key) + ": only in " + escaped(names.second) + "\n";
    }
    return out;
}

}  // namespace orvane::core::tables
