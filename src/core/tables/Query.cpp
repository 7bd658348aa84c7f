/*
 * Turns the words a user types into records and numbers, and finds the fields where a number is
 * used. Text and names both pass through searchForm before they are compared, so that different
 * spellings of a name meet in one form. The kind of referent fixes its numbers and its name list
 * through rangeOf; referentNumber goes from text to number within these, referentLabel from number
 * to name. usesOf takes such a number and looks for it in the decoded records of one table.
 */
#include "core/tables/Query.h"

#include <array>
#include <charconv>

#include "core/lists/NameLists.h"
#include "core/lists/SkillFlags.h"
#include "core/tables/FieldText.h"
#include "core/tables/SheetText.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core::tables {

namespace {

// One code point from UTF-8 at `at`; a byte that begins no well-formed sequence stands for
// itself, so that it never joins the bytes after it into a character they are not.
char32_t next(std::string_view s, std::size_t& at) {
    // utf8At gives length 0 where no well-formed sequence begins. The byte is then passed on as
    // its own value (0xFF as U+00FF) and `at` still moves by one, which searchForm's loop needs in
    // order to end. `at` must be below the size of `s`.
    const Utf8Char c = utf8At(s, at);
    if (c.length == 0) return static_cast<unsigned char>(s[at++]);
    at += c.length;
    return c.code;
}

// Half-width katakana U+FF61–U+FF9F as full-width.
constexpr std::array<char16_t, 63> kHalfWidthKana = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};

// The voiced (゛) and semi-voiced (゜) form of a full-width katakana, where it has one.
char32_t voiced(char32_t kana, bool semi) {
    // ハ to ホ come in threes: ハ U+30CF, バ U+30D0, パ U+30D1. A multiple of 3 from ハ is thus a plain
    // kana, and its ゜ form lies 2 further on.
    if (semi) return kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0 ? kana + 2 : 0;
    if (kana == U'ウ') return U'ヴ';
    // カ to ヂ alternate plain and voiced, but the small ッ after ヂ shifts the pairs by one, so ツ to
    // ド is counted from ツ. The remainder keeps a voiced kana from moving on: ガ is 1 from カ and
    // gets 0.
    if ((kana >= U'カ' && kana <= U'ヂ' && (kana - U'カ') % 2 == 0) ||
        (kana >= U'ツ' && kana <= U'ド' && (kana - U'ツ') % 2 == 0) ||
        (kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0))
        return kana + 1;
    return 0;
}

}  // namespace

std::string searchForm(std::string_view utf8) {
    std::u32string chars;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = next(utf8, at);
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
        if (c == 0x3000) c = U' ';                    // the ideographic space
        if (c >= 0xFF61 && c <= 0xFF9F) {             // half-width katakana
            // The array runs in code order from U+FF61: half-width カ, U+FF76, is entry 21.
            c = kHalfWidthKana[c - 0xFF61];
            // A half-width mark follows its kana as a character of its own, so it changes the
            // character already stored: カ then ゛ becomes ガ. Where the kana has no such form,
            // voiced gives 0 and the mark is kept.
            if ((c == U'゛' || c == U'゜') && !chars.empty()) {
                if (const char32_t v = voiced(chars.back(), c == U'゜')) {
                    chars.back() = v;
                    continue;
                }
            }
        }
        if (c >= 0x3041 && c <= 0x3096) c += 0x60;  // hiragana as katakana
        // Has to come after the full-width step: U+FF21 is first made 0x41, then lower case.
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
        chars.push_back(c);
    }
    std::size_t from = 0, to = chars.size();
    while (from < to && chars[from] == U' ') ++from;
    while (to > from && chars[to - 1] == U' ') --to;
    std::string out;
    for (std::size_t i = from; i < to; ++i) appendUtf8(out, chars[i]);
    return out;
}

std::vector<int> findRecords(const Table& table, std::string_view text) {
    std::vector<int> out;
    const std::string wanted = searchForm(text);
    // Any name contains the empty text, so without this a search for blanks would return the whole
    // table.
    if (wanted.empty()) return out;
    // A name with its number, as dumps write a name that several records share: that record.
    if (const auto parts = numberedText(text)) {
        // Subtracted in 64 bits and checked before the cast to int. With a firstNumber of 1,
        // number 3 is index 2. If the name does not go with the number, the search goes on with
        // the whole text.
        const auto index = static_cast<std::int64_t>(parts->second) - table.firstNumber;
        if (index >= 0 && index < table.count &&
            searchForm(table.displayName(static_cast<int>(parts->second))) ==
                searchForm(parts->first))
            return {static_cast<int>(index)};
    }
    for (int i = 0; i < table.count; ++i) {
        if (searchForm(table.recordKey(i)) == wanted ||
            searchForm(table.displayName(i + table.firstNumber)).find(wanted) != std::string::npos)
            out.push_back(i);
    }
    return out;
}

std::optional<Referent> referentNamed(std::string_view word) {
    for (const Referent r :
         {Referent::Item, Referent::Class, Referent::Skill, Referent::Portrait}) {
        // Compared with referentName's own words, so the two agree; a new referent has to join
        // both this list and that switch.
        if (word == referentName(r)) return r;
    }
    return std::nullopt;
}

const char* referentName(Referent referent) {
    switch (referent) {
        case Referent::Item:
            return "item";
        case Referent::Class:
            return "class";
        case Referent::Skill:
            return "skill";
        case Referent::Portrait:
            return "portrait";
    }
    return "";
}

namespace {

// Both ends are included, and first above last means no number at all. A list that is not null
// must reach `last`, since referentNumber indexes it up to there.
struct Range {
    int first, last;
    const std::vector<std::string>* list;  // the names, by number
};
Range rangeOf(Referent referent) {
    switch (referent) {
        case Referent::Item:
            return {1, static_cast<int>(itemNames().size()) - 1, &itemNames()};
        case Referent::Class:
            return {0, static_cast<int>(classNames().size()) - 1, &classNames()};
        case Referent::Skill:
            return {1, SkillFlags::kSkills, &skillNames()};
        case Referent::Portrait:
            return {unitdefs::kPortrait.min, unitdefs::kPortrait.max, nullptr};
    }
    return {0, -1, nullptr};
}

}  // namespace

std::optional<int> referentNumber(Referent referent, std::string_view text, std::string& why) {
    const Range range = rangeOf(referent);
    const std::string wanted = searchForm(text);
    int number = 0;
    // The whole text has to parse, and full-width digits count because searchForm has run. A
    // number too large for int is an error here and is then tried as a name; one that fits int but
    // lies outside the range is refused at once.
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    if (!wanted.empty() && error == std::errc() && end == wanted.data() + wanted.size()) {
        if (number >= range.first && number <= range.last) return number;
        why = std::string(referent == Referent::Item ? "an " : "a ") + referentName(referent) +
              " number " + std::to_string(range.first) + "–" + std::to_string(range.last);
        return std::nullopt;
    }
    // An entry as dumps write one that shares its text: "バルムンク (3)".
    if (range.list) {
        if (const auto n = numberedEntry(*range.list, text);
            n && static_cast<int>(*n) >= range.first && static_cast<int>(*n) <= range.last)
            return static_cast<int>(*n);
    }
    // A whole match beats names that merely contain the text: with "Iron" and "Iron Axe" in a
    // list, "iron" means the first, while "axe" finds the second through `holding`.
    std::vector<int> exact, holding;
    if (range.list && !wanted.empty()) {
        for (int n = range.first; n <= range.last; ++n) {
            const std::string name = searchForm((*range.list)[static_cast<std::size_t>(n)]);
            if (name == wanted)
                exact.push_back(n);
            else if (name.find(wanted) != std::string::npos)
                holding.push_back(n);
        }
    }
    const std::vector<int>& found = exact.empty() ? holding : exact;
    if (found.size() == 1) return found.front();
    // Text that is no number ends here for a portrait, which has no list; past this point
    // range.list is therefore not null.
    if (found.empty()) {
        why = range.list ? std::string("no ") + referentName(referent) + " is named like \"" +
                               std::string(text) + "\""
                         : "a portrait number " + std::to_string(range.first) + "–" +
                               std::to_string(range.last);
        return std::nullopt;
    }
    why = std::string("more than one ") + referentName(referent) + " is named like \"" +
          std::string(text) + "\": give its number (";
    for (std::size_t i = 0; i < found.size() && i < 12; ++i)
        why += (i ? ", " : "") + std::to_string(found[i]) + " " +
               (*range.list)[static_cast<std::size_t>(found[i])];
    why += found.size() > 12 ? ", …)" : ")";
    return std::nullopt;
}

std::string referentLabel(Referent referent, int number) {
    const Range range = rangeOf(referent);
    // Checked against the list, not the referent's range, so a number below the range's first
    // still gets its name.
    if (!range.list || number < 0 || number >= static_cast<int>(range.list->size())) return {};
    std::string name = (*range.list)[static_cast<std::size_t>(number)];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::vector<Use> usesOf(const Table& table, const TableData& data, Referent referent, int number) {
    // The fields that can hold the referent, and the value that means it.
    struct Holder {
        std::size_t field;
        std::int64_t value;
    };
    // One referent can have several holders in a table, and a record is then reported once for
    // each field that matches.
    std::vector<Holder> holders;
    const std::string skillFlag = "skill_" + std::to_string(number);
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
        const Field& field = table.fields[f];
        switch (referent) {
            case Referent::Item:
                // A field's list is recognised by its address, so a field with a copy of the same
                // names would not be found.
                if (field.list == &itemNames()) holders.push_back({f, number});
                break;
            case Referent::Class:
                if (field.list == &classNames()) holders.push_back({f, number});
                break;
            case Referent::Skill:
                if (field.list == &skillNames()) holders.push_back({f, number});
                // A flag field holds 1 for a skill that is set, not the skill's number: skill 5 is
                // the value 1 in "skill_5".
                if (field.name == skillFlag) holders.push_back({f, 1});
                break;
            case Referent::Portrait:
                if (field.name == "portrait") holders.push_back({f, number});
                break;
        }
    }
    std::vector<Use> out;
    // Spares decoding all the records of a table that cannot hold the referent.
    if (holders.empty()) return out;
    for (int i = 0; i < table.count; ++i) {
        const Values values = table.decode(i, data.record(i));
        for (const Holder& h : holders) {
            if (values[h.field] == h.value) out.push_back({i, table.fields[h.field].name});
        }
    }
    return out;
}

}  // namespace orvane::core::tables
