// List cells as dumps write them and apply reads them: each names exactly one entry of the
// game's own lists, where several entries share a text too.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/lists/NameLists.h"
#include "core/tables/FieldText.h"

namespace orvane::core::tables {
namespace {

// Every list a field of a table takes its values from, with one of its fields.
std::map<const std::vector<std::string>*, const Field*> listsOfTheTables() {
    std::map<const std::vector<std::string>*, const Field*> lists;
    for (const Table* table : allTables()) {
        for (const Field& field : table->fields) {
            if (field.list) lists.emplace(field.list, &field);
        }
    }
    return lists;
}

std::size_t sharedEntries(const std::vector<std::string>& list) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) n += sharedEntry(list, i);
    return n;
}

TEST(ListCells, EveryEntryOfEveryListReadsBackAsItselfWhateverTheRecordHeld) {
    const auto lists = listsOfTheTables();
    ASSERT_TRUE(lists.count(&classNames()));
    ASSERT_TRUE(lists.count(&itemNames()));
    std::size_t shared = 0;
    for (const auto& [list, field] : lists) {
        for (std::size_t n = 0; n < list->size(); ++n) {
            const auto value = static_cast<std::int64_t>(n);
            const std::string text = formatValue(*field, value);
            SCOPED_TRACE(field->name + ": " + text);
            shared += sharedEntry(*list, n);
            if (text.empty()) continue;  // entry 0 of the items: an empty cell, left as it is
            // Read back over a record holding another entry, over one holding this entry, and
            // as JSON and spreadsheets give it back: trimmed, the brackets full-width.
            for (const std::int64_t current : {value == 1 ? std::int64_t{2} : 1, value}) {
                EXPECT_EQ(cellValue(*field, text, std::nullopt, current), value);
                EXPECT_EQ(cellHolds(*field, text, current), current == value);
            }
            EXPECT_EQ(cellValue(*field, " " + text + " ", std::nullopt, value == 1 ? 2 : 1), value);
            // No other entry is written so: the text cannot be taken for another's.
            for (std::size_t other = 0; other < list->size(); ++other) {
                if (other == n) continue;
                EXPECT_NE(entryText(*list, other), text);
                EXPECT_NE((*list)[other], text);
            }
            if (!sharedEntry(*list, n)) continue;
            std::string wide = text;
            wide.replace(wide.rfind(" ("), 2, "（");
            wide.replace(wide.size() - 1, 1, "）");
            EXPECT_EQ(cellValue(*field, wide, std::nullopt, 0), value) << wide;
        }
    }
    // The game's lists: 23 class texts name 94 classes, 23 item texts 198 items (spaces at the
    // ends aside: "バルムンク " and "バルムンク" are one text to a spreadsheet).
    EXPECT_EQ(sharedEntries(classNames()), 94u);
    EXPECT_EQ(sharedEntries(itemNames()), 198u);
    EXPECT_EQ(shared, 94u + 198u);
}

TEST(ListCells, NoEntryOfTheGamesListsLooksLikeAnotherNumberedEntry) {
    for (const auto& [list, field] : listsOfTheTables()) {
        for (std::size_t n = 0; n < list->size(); ++n) {
            const auto named = numberedEntry(*list, (*list)[n]);
            EXPECT_TRUE(!named || *named == n) << field->name << " " << (*list)[n];
        }
    }
}

TEST(ListCells, ASharedTextNamesItsEntryByNumber) {
    const Field* classField = listsOfTheTables().at(&classNames());
    const Field* itemField = listsOfTheTables().at(&itemNames());
    EXPECT_EQ(formatValue(*classField, 24), "ランスナイト (24)");
    EXPECT_EQ(formatValue(*classField, 26), "ランスナイト (26)");
    EXPECT_EQ(formatValue(*classField, 12), "王国骑士");   // a text of its own, as it is
    EXPECT_EQ(formatValue(*itemField, 6), "ナルコーゼ ");  // its trailing space kept
    // Entries written alike but for a trailing space share their text too.
    std::set<std::string> balmung;
    for (std::size_t n = 0; n < itemNames().size(); ++n) {
        if (trimmedView(itemNames()[n]) == "バルムンク")
            balmung.insert(formatValue(*itemField, static_cast<std::int64_t>(n)));
    }
    EXPECT_EQ(balmung.size(), 3u);
    for (const std::string& text : balmung) EXPECT_EQ(text.rfind("バルムンク (", 0), 0u) << text;
    // A changeset names one entry the same way.
    EXPECT_EQ(exactValue(*classField, 26), "ランスナイト (26)");
}

TEST(ListCells, ABareSharedTextOrAMismatchedNumberIsRefusedButTheValueHeldStays) {
    const Field& field = *listsOfTheTables().at(&classNames());
    struct Case {
        const char* text;
        std::int64_t current;
        std::optional<std::int64_t> taken;
        const char* accepted;  // part of what the message says, where refused
    };
    const Case cases[] = {
        {"ランスナイト", 12, std::nullopt,
         "give its number (24, 26), as a dump writes it: ランスナイト (24), ランスナイト (26)"},
        {"ランスナイト", 26, 26, ""},   // what the record holds: an old dump's unchanged cell
        {"ランスナイト ", 24, 24, ""},  // the same, as a spreadsheet kept it
        {"ランスナイト (26)", 24, 26, ""},
        {"ランスナイト(26)", 24, 26, ""},
        {"ランスナイト　（26）", 24, 26, ""},
        {"王国骑士 (12)", 0, 12, ""},  // the form names an entry of a text of its own too
        {"ランスナイト (25)", 24, std::nullopt,
         "entry 25 of its list is ランスナイト↓ (25), not ランスナイト"},
        {"ランスナイト (244)", 24, std::nullopt, "an entry of its list, numbered 0–243"},
        {"ランスナイト (-1)", 24, std::nullopt, "an entry of its list or its number"},
        {"パラディン", 0, std::nullopt, "(31, 33, 158)"},
        {"(26)", 24, std::nullopt, "an entry of its list or its number"},
        {"ランスナイト (99999999999999999999)", 24, std::nullopt, "an entry of its list or"},
        {"ランスナイト ((26))", 24, std::nullopt, "near it: ランスナイト (24), ランスナイト↓ (25)"},
        {"ランスナイト (26) (26)", 24, std::nullopt, "not ランスナイト (26)"},
        {"ランスナイト (２６)", 24, std::nullopt, "an entry of its list or its number"},
        {"ランスナイト (26", 24, std::nullopt, "an entry of its list or its number"},
        {"26", 24, 26, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cellValue(field, c.text, std::nullopt, c.current), c.taken);
        if (!c.taken) {
            EXPECT_NE(acceptedValues(field, c.text).find(c.accepted), std::string::npos)
                << acceptedValues(field, c.text);
        }
    }
}

}  // namespace
}  // namespace orvane::core::tables
