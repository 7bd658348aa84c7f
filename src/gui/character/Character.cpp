#include "character/Character.h"

namespace orvane::gui {

namespace {
// Until its editor lands the page is an empty child dialog of the right size.
const DialogTemplate kTemplate{134, nullptr, 640, 320, {}, true};
}  // namespace

CCharacter::CCharacter(core::ImageContext& image, QWidget* parent)
    : Page(kTemplate, image, parent) {}

}  // namespace orvane::gui
