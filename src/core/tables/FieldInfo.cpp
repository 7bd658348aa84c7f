// Where each field of a table lies, what it is called and what it takes, for people and for
// validators: read from the tables' own descriptions and codecs, never stated again.
#include "core/tables/FieldInfo.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/lists/SkillFlags.h"
#include "core/tables/EnemyUnits.h"
#include "core/tables/FieldText.h"
#include "core/tables/FieldWalk.h"
#include "core/tables/TableOps.h"

namespace orvane::core::tables {

namespace {

// Values across a field's range that between them set and clear each of its bits: every value
// of a small range (every entry of a list), else its ends, the powers of two and one less than
// each, and their negatives. Not 0 where the field takes two other values: writing nothing into
// some fields empties their whole entry (a personal weapon's), which is not where they lie.
std::vector<std::int64_t> probeValues(const Field& field) {
    std::vector<std::int64_t> out;
    if (field.max - field.min <= 2048) {
        for (std::int64_t v = field.min; v <= field.max; ++v) out.push_back(v);
    } else {
        out = {field.min, field.max};
        for (int k = 0; k < 62; ++k) {
            const std::int64_t p = std::int64_t{1} << k;
            for (const std::int64_t v : {p, p - 1, -p, -p + 1})
                if (v >= field.min && v <= field.max) out.push_back(v);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    if (out.size() > 2) std::erase(out, 0);
    return out;
}

// The bits in which the records `a` and `b` differ, marked in `touched`.
void markDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                   std::vector<bool>& touched) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned diff = a[i] ^ b[i];
        for (int bit = 0; bit < 8; ++bit)
            if ((diff >> bit) & 1) touched[i * 8 + static_cast<std::size_t>(bit)] = true;
    }
}

// The bits field `f` of record `index` writes into, over records of all `fill` bytes.
void probe(const Table& table, int index, std::size_t f, std::size_t bytes, std::uint8_t fill,
           std::vector<bool>& touched) {
    std::vector<std::uint8_t> base(bytes, fill);
    Values start = table.decode(index, base);
    table.encode(index, base, start);  // what writing the record as read makes of it
    start = table.decode(index, base);
    for (const std::int64_t v : probeValues(table.fields[f])) {
        Values values = start;
        values[f] = v;
        std::vector<std::uint8_t> written = base;
        table.encode(index, written, values);
        markDiffering(base, written, touched);
    }
}

// The runs of marked bits as places in the parts of the record.
std::vector<FieldPlace> placesOf(const Table& table, const std::vector<Region>& runs,
                                 const std::vector<bool>& touched) {
    std::vector<FieldPlace> out;
    std::size_t runStart = 0;  // bit where run r begins in the joined record
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t runBits = runs[r].length * 8;
        const auto [part, shift] = table.functions.part ? table.functions.part(r)
                                                        : std::pair<std::string, int>{"record", 0};
        for (std::size_t bit = 0; bit < runBits;) {
            if (!touched[runStart + bit]) {
                ++bit;
                continue;
            }
            std::size_t end = bit;
            while (end + 1 < runBits && touched[runStart + end + 1]) ++end;
            const int byte = static_cast<int>(bit / 8) + shift;
            out.push_back(
                {part, byte, static_cast<int>(bit % 8), static_cast<int>(bit % 8 + (end - bit))});
            bit = end + 1;
        }
        runStart += runBits;
    }
    return out;
}

}  // namespace

std::vector<std::vector<FieldPlace>> fieldPlaces(const Table& given) {
    std::optional<Table> sampled;
    if (given.bindsToImage()) sampled = sampleUnitTable();
    const Table& table = sampled ? *sampled : given;
    std::vector<std::vector<FieldPlace>> out(table.fields.size());
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
        // The first record that has the field (not every ally has an inventory).
        for (int index = 0; index < table.count; ++index) {
            const std::vector<Region> runs = table.regions(index);
            std::size_t bytes = 0;
            for (const Region& r : runs) bytes += r.length;
            if (table.decode(index, std::vector<std::uint8_t>(bytes, 0))[f] == kAbsent) continue;
            std::vector<bool> touched(bytes * 8, false);
            probe(table, index, f, bytes, 0x00, touched);
            probe(table, index, f, bytes, 0xFF, touched);
            out[f] = placesOf(table, runs, touched);
            break;
        }
    }
    return out;
}

std::string fieldCaption(const Field& field) { return field.caption; }

void captionSkills(std::vector<Field>& fields) {
    int skill = 1;
    for (Field& field : fields) {
        if (skill <= SkillFlags::kSkills && field.name == "skill_" + std::to_string(skill))
            field.caption = SkillFlags::caption(SkillFlags::bitOfSkill(skill++));
    }
}

std::string tableSchema(const Table& table) {
    using Json = nlohmann::ordered_json;
    Json defs = Json::object();
    // A list's schema once, under the name of the first field that takes it.
    std::vector<std::pair<const std::vector<std::string>*, std::string>> named;
    auto listRef = [&](const Field& field) {
        for (const auto& [list, name] : named)
            if (list == field.list) return "#/$defs/" + name;
        const std::string name = "entries_of_" + field.name;
        named.emplace_back(field.list, name);
        // "": what a dump writes for an entry without a text, and what leaves a field as it is.
        Json texts = Json::array({""});
        const auto& list = *field.list;
        for (std::size_t n = 0; n < list.size(); ++n) {
            const std::string& dumped = entryText(list, n);
            if (dumped.empty()) continue;
            texts.push_back(dumped);
            const std::string trimmed(trimmedView(list[n]));
            const std::string numbered = trimmed + " (" + std::to_string(n) + ")";
            if (!sharedEntry(list, n) && trimmed != dumped) texts.push_back(trimmed);
            if (numbered != dumped) texts.push_back(numbered);
        }
        defs[name] = {
            {"anyOf", Json::array({{{"type", "integer"},
                                    {"minimum", 0},
                                    {"maximum", static_cast<std::int64_t>(list.size()) - 1}},
                                   {{"type", "string"}, {"enum", texts}}})}};
        return "#/$defs/" + name;
    };
    Json properties = Json::object();
    if (table.keyed() || table.bindsToImage())
        properties["record"] = {{"type", "string"},
                                {"pattern", "^C[0-9]+-B[0-9]+-U[0-9]+$"},
                                {"description", table.keyForm}};
    else
        properties["record"] = {{"type", "integer"},
                                {"minimum", table.firstNumber},
                                {"maximum", table.firstNumber + table.count - 1}};
    properties["name"] = {{"type", "string"}, {"description", "from the lists; not read back"}};
    if (!table.labelColumn.empty())
        properties[table.labelColumn] = {{"type", "string"}, {"description", "not read back"}};
    for (const Field& field : table.fields) {
        Json p;
        if (field.list)
            p = {{"$ref", listRef(field)}};
        else if (field.min == 0 && field.max == 1)
            p = {{"anyOf", Json::array({{{"type", "integer"}, {"minimum", 0}, {"maximum", 1}},
                                        {{"type", "boolean"}}})}};
        else
            p = {{"type", "integer"}, {"minimum", field.min}, {"maximum", field.max}};
        // null leaves the value as it is, as an empty cell does.
        p = {{"anyOf", Json::array({std::move(p), {{"type", "null"}}})}};
        if (const std::string caption = fieldCaption(field); !caption.empty())
            p["description"] = caption;
        properties[field.name] = std::move(p);
    }
    properties[kTokenColumn] = {
        {"type", "string"},
        {"pattern", "^[tT][0-9a-fA-F]{8}$"},
        {"description", "the record's bytes as dumped: apply knows from it what changed since"}};
    Json schema = {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                   {"title", "orvane-cli dump " + table.name + " --format json"},
                   {"type", "object"},
                   {"required", Json::array({"table", "records"})},
                   {"properties",
                    {{"table", {{"const", table.name}}},
                     {"records",
                      {{"type", "array"},
                       {"items",
                        {{"type", "object"},
                         {"required", Json::array({"record"})},
                         {"additionalProperties", false},
                         {"properties", properties}}}}}}}};
    if (!table.bindsToImage()) schema["properties"]["records"]["maxItems"] = table.count;
    if (!defs.empty()) schema["$defs"] = defs;
    return schema.dump(1, '\t') + "\n";
}

namespace {

// Letters to add, drop or change to make `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> nearFieldNames(const Table& table, std::string_view name,
                                        std::size_t most) {
    std::vector<std::pair<std::size_t, std::string>> near;
    if (name.empty()) return {};
    // Two letters swapped ("levle") are two changes: names of four letters and more may have one.
    const std::size_t allowed =
        name.size() < 4 ? 1 : std::max<std::size_t>(2, std::min<std::size_t>(3, name.size() / 4));
    for (const Field& field : table.fields) {
        const std::size_t d = editDistance(name, field.name);
        if (d <= allowed || (name.size() >= 3 && field.name.find(name) != std::string::npos))
            near.emplace_back(d, field.name);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < near.size() && i < most; ++i) out.push_back(near[i].second);
    return out;
}

std::string didYouMean(const Table& table, std::string_view name) {
    const auto near = nearFieldNames(table, name);
    if (near.empty()) return {};
    std::string out = " (did you mean ";
    for (std::size_t i = 0; i < near.size(); ++i)
        out += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
    return out + "?)";
}

}  // namespace orvane::core::tables
