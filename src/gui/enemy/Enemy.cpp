#include "enemy/Enemy.h"

namespace orvane::gui {

namespace {
// Until its editor lands the page is an empty child dialog of the right size.
const DialogTemplate kTemplate{155, nullptr, 640, 320, {}, true};
}  // namespace

CEnemy::CEnemy(core::ImageContext& image, QWidget* parent) : Page(kTemplate, image, parent) {}

}  // namespace orvane::gui
