#pragma once

#include <array>
#include <cstdint>

#include "core/character/CharacterRecord.h"
#include "core/image/ImageContext.h"
#include "gui/dialog/Dialog.h"

namespace orvane::gui {

namespace bagid {
inline constexpr std::array<int, 4> kItems = {1273, 1275, 1276, 1277};
inline constexpr std::array<int, 4> kUses = {1006, 1007, 1008, 1009};
inline constexpr int kSave = 1258;       // "修改"
inline constexpr int kCancel = 2;        // "放弃"
inline constexpr int kTargetBox = 1141;  // hidden: the target offset, "%x"
}  // namespace bagid

// What the ally page hands the inventory dialog: where the inventory begins and how many
// entries it has (inventory kind 1, 2 or 3: two, four or three entries).
struct InventoryRequest {
    std::uint64_t target = 0;
    int kind = 0;
};
InventoryRequest& inventoryRequest();

const DialogTemplate& bagTemplate();

// The inventory dialog: the items and uses of an ally's inventory, written back on "修改".
class CBag : public Dialog {
    Q_OBJECT
public:
    explicit CBag(core::ImageContext& image, QWidget* parent = nullptr);

    // Reads the entries. When the image cannot be opened the image-missing message has been
    // shown and the dialog is not to be run.
    bool load();
    void save();  // "修改"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void itemChanged(int entry);
    void exchange(class DataExchange& dx);
    int entries() const;

    core::ImageContext& m_image;
    std::array<std::uint8_t, core::inventory::kEntryBytes * core::inventory::kMaxEntries>
        m_buffer{};
    std::array<std::uint8_t, 4> m_uses{};
    QString m_targetText;
};

}  // namespace orvane::gui
