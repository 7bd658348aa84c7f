#pragma once

#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

#include "core/character/CharacterRecord.h"
#include "gui/chart/GrowthChart.h"
#include "gui/unit/UnitPage.h"

class QAction;

namespace orvane::gui {

namespace charid {
inline constexpr int kAllyList = 1160;
inline constexpr int kClass = 1159, kHorse = 1269;
inline constexpr int kHorseHp = 1260, kHorseMaxHp = 1261;
inline constexpr int kChangePortrait = 1254;
inline constexpr int kLevel = 1118, kExperience = 1119, kPersonalHp = 1001;
inline constexpr int kStrength = 1002, kDefence = 1003, kAgility = 1004, kMagic = 1005;
// Ability and peak boxes, in the page's order: HP, strength, defence, agility, magic.
inline constexpr std::array<int, 5> kAbilities = {1147, 1148, 1149, 1150, 1151};
inline constexpr std::array<int, 5> kPeaks = {1152, 1153, 1154, 1155, 1156};
inline const char* const kPeakColumnNote =
    "峰值能力按读取人物时的值计算，修改确定后不变，重新选择人物时更新；"
    "成长预测图则按页面上输入的值。";
// Proficiencies in the order of the record: dagger … large shield.
inline constexpr std::array<int, 14> kProficiencies = {1012, 1023, 1024, 1025, 1026, 1027, 1028,
                                                       1137, 1138, 1139, 1140, 1142, 1143, 1144};
inline constexpr int kSkillList = 1344;
inline constexpr std::array<int, 8> kSlotItems = {1133, 1134, 1135, 1136, 1146, 1157, 1158, 1161};
inline constexpr std::array<int, 8> kSlotUses = {1006, 1007, 1008, 1009, 1010, 1011, 1022, 1117};
inline constexpr std::array<int, 8> kEquipped = {1246, 1247, 1248, 1249, 1250, 1251, 1252, 1253};
inline constexpr std::array<int, 8> kLocked = {1255, 1256, 1257, 1258, 1259, 1264, 1265, 1266};
inline constexpr int kBag = 1271;
inline constexpr int kConfirm = 1021, kRestore = 1285, kRestoreAll = 1286;
// Growth rates in the page's order: HP, strength, defence, agility, magic.
inline constexpr std::array<int, 5> kGrowthRates = {1162, 1163, 1164, 1165, 1166};
inline constexpr int kMale = 1274, kFemale = 1275;
inline constexpr std::array<int, 6> kLearnedLevels = {1167, 1168, 1169, 1170, 1171, 1172};
inline constexpr std::array<int, 6> kLearnedSkills = {1263, 1267, 1268, 1270, 1272, 1273};
// Proficiency growths: dagger … dark, then all shields.
inline constexpr std::array<int, 12> kProficiencyGrowths = {1029, 1120, 1121, 1122, 1123, 1124,
                                                            1125, 1173, 1174, 1175, 1176, 1177};
// Hidden for good.
inline constexpr int kNamesSource = 1348;  // AllyAndSkillNames, source of the two lists
inline constexpr int kNameList = 1325, kNameLabel = 1362, kNameIndex = 1262;
inline constexpr int kRecordWord0 = 1145;
inline constexpr int kPositionBox = 1141, kPositionLabel = 1360;
inline constexpr int kGrowthBox = 1178, kGrowthLabel = 1361;
inline constexpr int kBagItem = 474;  // "携帯袋" in the third slot shows "BAG"
// The page shows the stats as HP, strength, defence, agility, magic; the data keeps agility
// before defence. Page stat s is data stat kDataOfPageStat[s].
inline constexpr std::array<int, 5> kDataOfPageStat = {core::kHitPointsStat, core::kStrengthStat,
                                                       core::kDefenceStat, core::kAgilityStat,
                                                       core::kMagicStat};
}  // namespace charid

inline const char* const kRestoreAllAlliesQuestion = "注意，此操作将使全部人物数据还原！";

const DialogTemplate& characterTemplate();

// The ally character page: pick one of the 35 allies, edit its record, item slots and growth
// record, write them back, or restore from the image's backup tables.
class CCharacter : public UnitPage {
    Q_OBJECT
public:
    // The portrait box, in client pixels.
    static constexpr QRect kPortraitBox{287, 107, 75, 75};

    explicit CCharacter(core::ImageContext& image, QWidget* parent = nullptr);

    void load(int ally);  // Algorithm of choosing an ally; a failed load changes nothing
    void confirm();       // "修改确定"
    void restoreOne();    // "还原": the ally shown
    void restoreAll();    // "全部还原"

    int shownAlly() const { return m_ally; }
    void showGrowthChart();  // "成长预测图…"
    CGrowthChart* growthChart() const { return m_chart; }

protected:
    void reloadRecord() override {
        if (m_ally >= 0) load(m_ally);
    }
    void exchange(DataExchange& dx) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    core::GrantSkills shownGrants() const override;

private:
    struct Loaded;
    void showLoaded(const Loaded& loaded);
    void sexClicked(int id);
    void openBag();
    void updateBagButton();
    core::SkillFlags::Field listSkills() const;
    void updateGrowthChart();  // from the boxes as they are, before any confirm

    int m_ally = -1;  // the ally shown, −1 before the first load
    std::array<std::uint8_t, core::growthfield::kBytes> m_growth{};
    std::uint64_t m_growthPosition = 0;
    std::vector<std::uint8_t> m_classRecord;      // of the class in the box; empty for none
    std::vector<std::uint8_t> m_peakClassRecord;  // of the class aimed at, when not the current
    QAction* m_growthChartEntry = nullptr;
    QPointer<CGrowthChart> m_chart;

    // Values of the boxes.
    std::uint8_t m_level = 0, m_experience = 0, m_personalHp = 0;
    std::array<std::int16_t, 14> m_proficiencies{};
    std::array<bool, 8> m_locked{};
    std::array<std::uint8_t, 5> m_growthRates{};  // page order
    std::array<std::uint8_t, 6> m_learnedLevels{};
    std::array<std::uint8_t, 12> m_proficiencyGrowths{};
    std::int16_t m_nameIndex = 0, m_word0 = 0;
    QString m_positionText, m_growthText;
};

}  // namespace orvane::gui
