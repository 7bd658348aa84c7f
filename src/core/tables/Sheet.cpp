#include "tables/Sheet.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace orvane::core::tables {

namespace {

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::vector<std::string_view> split(std::string_view line, char sep) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = line.find(sep, at);
        parts.push_back(
            line.substr(at, next == std::string_view::npos ? line.size() - at : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Tabs and line ends cannot stand in a TSV cell; no name or entry holds one, but be safe.
std::string cellText(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Appends a JSON string: quotes, backslashes and control characters escaped; UTF-8 kept.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

}  // namespace

std::optional<Format> formatOfPath(std::string_view path) {
    if (endsWith(path, ".json")) return Format::Json;
    if (endsWith(path, ".tsv") || endsWith(path, ".txt")) return Format::Tsv;
    return std::nullopt;
}

std::string writeSheet(const Table& table, const TableData& data, Format format) {
    if (format == Format::Json) {
        // Written by hand: the same text a JSON library would give, many times faster for
        // objects of a hundred and more keys.
        std::string out = "{\n\t\"table\": " + jsonString(table.name) + ",\n\t\"records\": [";
        out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 32 + 96));
        for (int i = 0; i < table.count; ++i) {
            const Values values = table.decode(i, data.record(i));
            out += i ? ",\n\t\t{" : "\n\t\t{";
            out += "\n\t\t\t\"record\": " +
                   (table.key ? jsonString(table.recordKey(i)) : table.recordKey(i));
            out += ",\n\t\t\t\"name\": " + jsonString(table.displayName(i + table.firstNumber));
            for (std::size_t f = 0; f < table.fields.size(); ++f) {
                const Field& field = table.fields[f];
                if (values[f] == kAbsent) continue;
                out += ",\n\t\t\t";
                appendJsonString(out, field.name);
                out += ": ";
                const bool text = field.list && values[f] >= 0 &&
                                  values[f] < static_cast<std::int64_t>(field.list->size());
                if (text)
                    appendJsonString(out, (*field.list)[static_cast<std::size_t>(values[f])]);
                else
                    out += std::to_string(values[f]);
            }
            out += "\n\t\t}";
        }
        out += "\n\t]\n}\n";
        return out;
    }
    std::string out = table.name + "\tname";
    out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 4 + 64));
    for (const Field& field : table.fields) out += "\t" + field.name;
    out += "\n";
    for (int i = 0; i < table.count; ++i) {
        const Values values = table.decode(i, data.record(i));
        out += table.recordKey(i) + "\t" +
               cellText(table.displayName(i + table.firstNumber));
        for (std::size_t f = 0; f < table.fields.size(); ++f)
            out += "\t" + cellText(formatValue(table.fields[f], values[f]));
        out += "\n";
    }
    return out;
}

std::optional<Sheet> readSheet(std::string_view text, Format format, std::string& error) {
    Sheet sheet;
    if (format == Format::Json) {
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            error = "not a JSON object";
            return std::nullopt;
        }
        if (!doc.contains("table") || !doc["table"].is_string() || !doc.contains("records") ||
            !doc["records"].is_array()) {
            error = "a JSON dump needs \"table\" (a text) and \"records\" (a list)";
            return std::nullopt;
        }
        sheet.table = doc["table"].get<std::string>();
        int index = 0;
        for (const auto& record : doc["records"]) {
            ++index;
            if (!record.is_object()) {
                error = "record " + std::to_string(index) + " is not an object";
                return std::nullopt;
            }
            SheetRow row;
            row.line = index;
            for (const auto& [key, value] : record.items()) {
                if (key == "name") continue;
                Cell cell{key, {}, {}};
                if (value.is_number_integer()) {
                    cell.number = value.get<std::int64_t>();
                    cell.text = std::to_string(*cell.number);
                } else if (value.is_string()) {
                    cell.text = value.get<std::string>();
                } else if (value.is_boolean()) {
                    cell.number = value.get<bool>() ? 1 : 0;
                    cell.text = std::to_string(*cell.number);
                } else {
                    cell.text = value.dump();  // refused as a value later, with its field named
                }
                if (key == "record")
                    row.record = cell.text;
                else
                    row.cells.push_back(std::move(cell));
            }
            for (const Cell& c : row.cells) {
                if (std::find(sheet.fields.begin(), sheet.fields.end(), c.field) ==
                    sheet.fields.end())
                    sheet.fields.push_back(c.field);
            }
            sheet.rows.push_back(std::move(row));
        }
        return sheet;
    }

    const auto all = lines(text);
    if (all.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    const auto header = split(all[0], '\t');
    sheet.table = std::string(header[0]);
    // Column 1 may be the name, which is not read back.
    std::vector<std::string> columns;
    for (std::size_t c = 1; c < header.size(); ++c) columns.emplace_back(header[c]);
    for (const std::string& c : columns) {
        if (c != "name") sheet.fields.push_back(c);
    }
    for (std::size_t l = 1; l < all.size(); ++l) {
        if (all[l].empty()) continue;
        const auto parts = split(all[l], '\t');
        SheetRow row;
        row.line = static_cast<int>(l) + 1;
        row.record = std::string(parts[0]);
        for (std::size_t c = 1; c < parts.size() && c - 1 < columns.size(); ++c) {
            if (columns[c - 1] == "name" || parts[c].empty()) continue;  // empty: not given
            row.cells.push_back({columns[c - 1], std::string(parts[c]), {}});
        }
        if (parts.size() > columns.size() + 1) {
            error = "line " + std::to_string(row.line) + " has more cells than the header";
            return std::nullopt;
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

}  // namespace orvane::core::tables
