#pragma once

#include <array>
#include <cstdint>

#include "core/class/ClassRecord.h"
#include "gui/dialog/DataExchange.h"
#include "gui/dialog/Page.h"
#include "gui/usage/WhereUsed.h"

namespace orvane::gui {

namespace classid {
inline constexpr int kClassList = 1363;
inline constexpr int kClassCombo = 1145;  // hidden: holds the names, its selection is the class
inline constexpr int kConfirm = 1021;
inline constexpr int kRestore = 1283;
inline constexpr int kRestoreAll = 1284;
inline constexpr int kPositionBox = 1141;  // hidden: record position, "%x"
inline constexpr int kIndexBox = 1268;     // hidden: class index + 1, "%x"
inline constexpr int kHitPoints = 1001, kStrength = 1002, kDefence = 1003, kAgility = 1004,
                     kMagic = 1005;
inline constexpr int kHitPointsCap = 1148, kStrengthCap = 1149, kDefenceCap = 1150,
                     kAgilityCap = 1151, kMagicCap = 1152;
inline constexpr int kMovement = 1006;
inline constexpr int kExperience = 1007, kExperienceLabel = 1364;
inline constexpr int kWalk = 1277, kRide = 1278, kFly = 1279;
inline constexpr int kMoveType = 1022;
inline constexpr int kBracelet = 1133, kSmallShield = 1134, kMediumShield = 1135,
                     kLargeShield = 1136;
inline constexpr int kBow = 1121, kCrossbow = 1122;
// Maximum proficiencies, in the order of the record's fields.
inline constexpr std::array<int, 14> kProficiencies = {1012, 1023, 1024, 1025, 1026, 1027, 1028,
                                                       1137, 1138, 1139, 1140, 1142, 1143, 1144};
// The weapon permission box of item type t.
inline constexpr std::array<int, 16> kWeaponBoxOfType = {
    1117, 1118, 1119, 1120, 1124, 1125, 1126, 1127, 1121, 1122, 1123, 1128, 1129, 1130, 1131, 1132};
// Their captions are the fields' (core::classdefs::kWeaponTypes).
}  // namespace classid

inline const char* const kRestoreAllClassesQuestion = "注意，此操作将使全部职业数据还原！";

const DialogTemplate& classTemplate();

// The class page: pick one of the 244 classes, edit its abilities, movement, permissions,
// proficiency limits and skills, write them back, or restore from the image's backup table.
class CClass : public Page {
    Q_OBJECT
public:
    explicit CClass(core::ImageContext& image, QWidget* parent = nullptr);

    void load();        // the class selected in the hidden combo
    void confirm();     // "修改确定"
    void restoreOne();  // "还原"
    void restoreAll();  // "全部还原"
    // "查找引用…" of the context menu: the allies and enemy units of the class shown.
    WhereUsedEntry* whereUsed() const { return m_whereUsed; }

protected:
    void reloadRecord() override { load(); }
    void exchange(DataExchange& dx) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void selectFromList();
    void equipmentClicked(int id);
    void movementClicked(int id);

    core::ClassBytes m_record{};
    core::ClassValues m_values;
    // Edit box values (bytes) and the hidden boxes' texts.
    std::uint8_t m_hitPoints = 0, m_strength = 0, m_defence = 0, m_agility = 0, m_magic = 0;
    std::uint8_t m_movement = 0, m_experience = 0;
    std::array<std::uint8_t, 14> m_proficiencies{};
    QString m_positionText, m_indexText;
    WhereUsedEntry* m_whereUsed = nullptr;
};

}  // namespace orvane::gui
