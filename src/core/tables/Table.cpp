#include "tables/Table.h"

namespace orvane::core::tables {

int Table::fieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName) return static_cast<int>(i);
    }
    return -1;
}

const std::vector<const Table*>& allTables() {
    static const std::vector<const Table*> tables{&classesTable(), &itemsTable()};
    return tables;
}

const Table* findTable(std::string_view name) {
    for (const Table* t : allTables()) {
        if (t->name == name) return t;
    }
    return nullptr;
}

std::string formatValue(const Field& field, std::int64_t value) {
    if (field.list && value >= 0 && value < static_cast<std::int64_t>(field.list->size()))
        return (*field.list)[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

}  // namespace orvane::core::tables
