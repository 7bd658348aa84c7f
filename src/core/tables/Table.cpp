#include "core/tables/Table.h"

#include <algorithm>
#include <charconv>

namespace orvane::core::tables {

int Table::fieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName) return static_cast<int>(i);
    }
    return -1;
}

std::vector<Region> Table::regions(int index) const {
    if (functions.layout) return functions.layout(*this, index);
    const auto at = static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(stride);
    return {{offset + at, backupOffset + at, static_cast<std::size_t>(stride)}};
}

std::string Table::recordKey(int index) const {
    return keyed() ? functions.key(*this, index) : std::to_string(index + firstNumber);
}

std::optional<int> Table::indexOfKey(std::string_view text) const {
    if (functions.find) return functions.find(*this, text);
    if (keyed()) {
        for (int i = 0; i < count; ++i) {
            if (functions.key(*this, i) == text) return i;
        }
        return std::nullopt;
    }
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    if (number < firstNumber || number >= firstNumber + count) return std::nullopt;
    return number - firstNumber;
}

std::string Table::keyRange() const {
    if (keyed()) return "a key " + keyForm + " of a record of this image";
    return "a record number " + std::to_string(firstNumber) + "–" +
           std::to_string(firstNumber + count - 1);
}

namespace {

// Letters to insert, delete or change to turn `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> Table::nearFieldNames(std::string_view typed, std::size_t most) const {
    // A field that holds the name is near whatever its length ("attack" and "base_attack").
    std::vector<std::pair<std::size_t, std::string>> near;
    const std::size_t allowed = std::max<std::size_t>(2, typed.size() / 3);
    for (const Field& f : fields) {
        const std::size_t d = editDistance(typed, f.name);
        if (d <= allowed || (typed.size() >= 3 && f.name.find(typed) != std::string::npos))
            near.emplace_back(d, f.name);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < near.size() && i < most; ++i) out.push_back(near[i].second);
    return out;
}

const std::vector<const Table*>& allTables() {
    static const std::vector<const Table*> tables{&classesTable(),         &itemsTable(),
                                                  &alliesTable(),          &growthTable(),
                                                  &personalWeaponsTable(), &enemiesTable()};
    return tables;
}

const Table* findTable(std::string_view name) {
    for (const Table* t : allTables()) {
        if (t->name == name) return t;
    }
    return nullptr;
}

}  // namespace orvane::core::tables
