#pragma once

#include <QStringList>

#include "core/image/ImageContext.h"
#include "core/item/PersonalWeapons.h"
#include "gui/dialog/Dialog.h"

namespace orvane::gui {

namespace itemuserid {
inline constexpr int kEntries = 1327;  // "1" … "21"
inline constexpr int kItems = 1323, kItemCombo = 1324;
inline constexpr int kOwners = 1325, kOwnerCombo = 1326;
inline constexpr int kChange = 1259, kFix = 1258, kReset = 3, kCancel = 2;
inline constexpr int kLoadTimer = 0;
}  // namespace itemuserid

inline const char* const kReadIsoError = "Read iso file error!";
inline const char* const kWriteIsoError = "Write iso file error!";

const DialogTemplate& itemUserTemplate();

// The personal weapon dialog: the 21 pairs of an item and the character who owns it. "CHANGE"
// edits an entry, "FIX" writes the table packed, "RESET" writes the game's own table.
class CItemUser : public Dialog {
    Q_OBJECT
public:
    explicit CItemUser(core::ImageContext& image, QWidget* parent = nullptr);

    const core::personalweapons::Table& entries() const { return m_table; }

    void load();           // read the table (the first time when timer 0 fires)
    void showEntry();      // the entry selected in the number list
    void changeEntry();    // "CHANGE"
    void writeTable();     // "FIX"
    void writeDefaults();  // "RESET"

protected:
    void onTimer(int timerId) override;

private:
    void rebuildLists();
    bool write(const core::personalweapons::Bytes& bytes, const std::string& operation);

    core::ImageContext& m_image;
    core::personalweapons::Table m_table{};
};

}  // namespace orvane::gui
