#include "item/Item.h"

namespace orvane::gui {

namespace {
// Until its editor lands the page is an empty child dialog of the right size.
const DialogTemplate kTemplate{132, nullptr, 640, 320, {}, true};
}  // namespace

CItem::CItem(core::ImageContext& image, QWidget* parent) : Page(kTemplate, image, parent) {}

}  // namespace orvane::gui
