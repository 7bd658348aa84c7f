#pragma once

#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

#include "core/enemy/EnemyList.h"
#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitSearch.h"
#include "core/tables/EnemyUnits.h"
#include "gui/enemy/Map.h"
#include "gui/unit/UnitPage.h"

namespace orvane::gui {

namespace enemyid {
inline constexpr int kChapter = 1162, kEnemyList = 1321;
inline constexpr int kClass = 1159, kHorse = 1269, kChangePortrait = 1254;
inline constexpr int kHorseHp = 1260, kHorseMaxHp = 1261;
inline constexpr int kLevel = 1118, kExperience = 1119, kMaxHp = 1001, kHp = 1120;
inline constexpr int kStrength = 1002, kDefence = 1003, kAgility = 1004, kMagic = 1005;
// Abilities: maximum HP, strength, defence, agility, magic.
inline constexpr std::array<int, 5> kAbilities = {1147, 1148, 1149, 1150, 1151};
// Weapon levels in the order of the record: dagger … large shield.
inline constexpr std::array<int, 14> kLevels = {1012, 1023, 1024, 1025, 1026, 1027, 1028,
                                                1137, 1138, 1139, 1140, 1142, 1143, 1144};
inline constexpr std::array<int, 8> kItems = {1133, 1134, 1135, 1136, 1146, 1157, 1158, 1161};
inline constexpr std::array<int, 8> kUses = {1006, 1007, 1008, 1009, 1010, 1011, 1022, 1117};
inline constexpr std::array<int, 8> kEquipped = {1246, 1247, 1248, 1249, 1250, 1251, 1252, 1253};
inline constexpr std::array<int, 8> kDrop = {1255, 1256, 1257, 1258, 1259, 1264, 1265, 1266};
inline constexpr std::array<int, 8> kLocked = {1267, 1273, 1274, 1275, 1276, 1277, 1278, 1279};
inline constexpr std::array<int, 8> kSpecial = {1350, 1351, 1352, 1353, 1354, 1355, 1356, 1357};
inline constexpr std::array<int, 8> kBehaviours = {1286, 1287, 1288, 1289, 1290, 1291, 1292, 1293};
inline constexpr int kLightWound = 1294, kUnableToFight = 1295, kUnknownStatus = 1296;
inline constexpr int kConfirm = 1021, kMap = 1358, kRestoreChapter = 1369;
inline constexpr int kNameList = 1325, kNameLabel = 1363;
// The skill boxes that widen what the unit may equip: ランス, 大剑, フォーク.
inline constexpr int kLanceBox = 1081, kGreatSwordBox = 1082, kForkBox = 1096;
}  // namespace enemyid

inline const char* const kRestoreChapterQuestion = "注意，此操作将使本章全部敌人数据还原！";
inline const char* const kNoBlockMessage =
    "“%1”的第%2组在本章的数据块表中没有对应的数据块，没有读取敌人。";
inline const char* const kTooFewUnitsMessage =
    "“%1”的第%2组在镜像中只有%3个敌人，找不到列表中的第%4个，没有读取敌人。";

// The chapter chosen last on the enemy page (0 before any); the map window shows its map.
std::uint8_t& currentChapter();

const DialogTemplate& enemyTemplate();

// The enemy page: choose a chapter and one of its enemies (named by EnemyList.txt), edit the
// unit record, its item slots and behaviour codes, write them back, or restore the chapter's
// unit blocks from their reference copies.
class CEnemy : public UnitPage {
    Q_OBJECT
public:
    // The portrait, in client pixels.
    static constexpr QRect kPortraitBox{326, 56, 75, 75};

    explicit CEnemy(core::ImageContext& image, QWidget* parent = nullptr);

    void chooseChapter();  // the chapter combo's selection
    void chooseEnemy();    // the enemy list's selection
    // Shows the chapter of a unit key ("C04-B3-U00") and chooses its entry; false when the key
    // names no entry of EnemyList.txt.
    bool chooseByKey(const QString& key);
    // What chooseByKey would show for `key`, said as the find bar says it ("第10章 C10-B1-U00
    // 名字"), without showing it; empty when the key names no entry.
    QString describeKey(const QString& key) const;
    void confirm();         // "修改确定"
    void restoreChapter();  // "本章还原"
    void showMap();         // "地图"

    int shownEntry() const { return m_entry; }
    CMap* mapWindow() const { return m_map; }

protected:
    void reloadRecord() override;
    void exchange(DataExchange& dx) override;
    core::GrantSkills shownGrants() const override;

private:
    // The enemies table bound to the one unit block of a chapter, as every table binds it.
    std::optional<core::tables::Table> bindBlock(core::ImageFile& file, int chapter,
                                                 int block) const;
    // Shows unit `index` of a table `bindBlock` bound; false (nothing shown) when its bytes
    // could not be read.
    bool readUnit(core::ImageFile& file, const core::tables::Table& bound, int index);
    void refreshEquipBoxes();                       // opens the image for it
    void refreshEquipBoxes(core::ImageFile& file);  // from an image already open
    // m_record, m_slots and m_behaviours from m_unitBytes.
    void takeUnitBytes();
    void unload();
    void revertSelection();
    core::SkillFlags::Field boxSkills() const;

    core::EnemySection m_section;
    // The chapter and the list entry a unit key names (the list read for another chapter).
    struct KeyEntry {
        int chapter;
        int entry;
        std::string name;
    };
    std::optional<KeyEntry> entryOfKey(const QString& key) const;
    int m_listChapter = -1;                   // the chapter whose enemies the list shows
    int m_shownChapter = -1;                  // the chapter of the enemy shown
    int m_entry = -1;                         // the entry of the enemy shown, −1 when none
    std::string m_shownName;                  // its entry in the enemy list, as the list shows it
    core::tables::FoundUnit m_unit{};         // the unit shown
    std::vector<std::uint8_t> m_unitBytes{};  // its runs as read (or written), joined
    core::BehaviourSlots m_behaviours{};
    QPointer<CMap> m_map;

    std::uint8_t m_experience = 0, m_level = 0, m_maxHp = 0, m_hp = 0;
    std::array<std::int16_t, 14> m_levels{};
    std::array<bool, 8> m_drop{}, m_locked{}, m_special{};
    bool m_lightWound = false, m_unableToFight = false, m_unknownStatus = false;
};

}  // namespace orvane::gui
