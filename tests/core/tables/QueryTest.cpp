// How names are compared when searching: width, kana and case folded, spaces at the ends dropped.
#include <gtest/gtest.h>

#include "core/tables/Query.h"

using orvane::core::tables::searchForm;

TEST(SearchForm, FoldsWidthKanaAndCase) {
    const struct {
        const char* typed;
        const char* form;
    } cases[] = {
        {"ｿｰﾄﾞ", "ソード"},           // half-width, with a voicing mark joined
        {"ﾊﾟﾗｽﾚｲｱ", "パラスレイア"},  // the semi-voiced mark
        {"ｳﾞｧ", "ヴァ"},
        {"ﾞｱ", "゛ア"},            // a mark with nothing to join stays
        {"ｱﾞ", "ア゛"},            // and one that cannot join too
        {"そーど", "ソード"},      // hiragana
        {"ＡＢｃ１２", "abc12"},   // full-width ASCII, and case
        {"  ヒール ", "ヒール"},   // spaces at the ends, the entries' trailing ones too
        {"　ヒール　", "ヒール"},  // the ideographic space
        {"ダガー", "ダガー"},
        {"", ""},
        // A lead byte whose sequence is ill-formed stands for itself: never read with the bytes
        // after it as a kana ("\xE3AB" once read as あ, and so as ア).
        {"\xE3"
         "AB",
         "\xC3\xA3"
         "ab"},
        {"\xE3\x81"
         "A",
         "\xC3\xA3\xC2\x81"
         "a"},
        {"\xF0\x9F\x98"
         "\x80",
         "\xF0\x9F\x98\x80"},  // four bytes, whole
    };
    for (const auto& c : cases) EXPECT_EQ(searchForm(c.typed), c.form) << c.typed;
}
