#include "core/demo/DemoCharList.h"

#include "core/character/CharacterTable.h"
#include "core/demo/DemoTables.h"
#include "core/lists/NameLists.h"
#include "core/platform/Files.h"
#include "core/text/Gbk.h"

namespace orvane::core {

namespace {
// Katakana syllables that GBK can encode, for names in the style of the game's.
constexpr const char* kSyllables[] = {
    "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ",
    "タ", "チ", "テ", "ト", "ナ", "ニ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ",
    "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ガ", "ギ", "グ",
    "ゲ", "ゴ", "ザ", "ジ", "ズ", "ゼ", "ダ", "デ", "ド", "バ", "ビ", "ブ", "ベ", "ボ", "ヴァ"};
constexpr const char* kEndings[] = {"", "", "", "ー", "ン", "ス", "ル", "ド", "ア", "ト"};
// Soldiers of the enemy armies, named by their trade as the game names its generic units.
constexpr const char* kTrades[] = {"帝国兵", "山贼",   "海贼", "佣兵", "骑士",
                                   "弓兵",   "魔道士", "神官", "盗贼", "暗杀者"};
}  // namespace

std::vector<std::string> demoCharNames() {
    std::vector<std::string> names(kDemoCharListLines);
    names[0] = "（无）";
    for (int line = 1; line < kDemoCharListLines; ++line) {
        Dice dice{static_cast<std::uint32_t>(line) * 2246822519u + 3};
        std::string& name = names[static_cast<std::size_t>(line)];
        if (line >= 400 && dice.roll(3) == 0) {
            name = std::string(kTrades[dice.roll(10)]) + std::to_string(1 + dice.roll(40));
            continue;
        }
        const int syllables = 2 + dice.roll(3);
        for (int s = 0; s < syllables; ++s) name += kSyllables[dice.roll(60)];
        name += kEndings[dice.roll(10)];
    }
    for (std::size_t a = 0; a < chartable::kRows.size(); ++a)
        names[static_cast<std::size_t>(chartable::kRows[a].growthIndex)] = allyNames()[a];
    return names;
}

bool writeDemoTextFile(const std::string& path, const std::string& text, bool* written,
                       std::string* error) {
    if (written) *written = false;
    const auto gbk = utf8ToGbk(text);
    // Created only where none is: the user's own file is never replaced, not even by a second
    // run at the same moment.
    platform::OpenOptions options;
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::CreateNew;
    platform::Failure why = platform::Failure::None;
    auto file = gbk ? platform::File::open(path, options, &why) : std::nullopt;
    if (!file && why == platform::Failure::Exists) return true;
    bool ok = file && file->writeAt(0, gbk->data(), gbk->size());
    if (file) ok = file->close() && ok;
    if (!ok) {
        if (file) platform::removeFile(path);
        if (error) *error = path + ": cannot be written";
        return false;
    }
    if (written) *written = true;
    return true;
}

bool writeDemoCharList(const std::string& dir, bool* written, std::string* error) {
    std::string text;
    for (const std::string& name : demoCharNames()) text += name + "\r\n";
    return writeDemoTextFile(dir + "/CharList.txt", text, written, error);
}

}  // namespace orvane::core
