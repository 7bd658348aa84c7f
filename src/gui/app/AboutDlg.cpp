/*
 * Lays out a small dialog from a fixed template and closes it when its one button is pressed.
 */
#include "gui/app/AboutDlg.h"

#include <QLabel>

#include "gui/app/AppIcon.h"

namespace orvane::gui {

namespace aboutid {
inline constexpr int kIcon = 128;
inline constexpr int kName = 1200;
inline constexpr int kCredit = 1201;
inline constexpr int kOk = 1;
}  // namespace aboutid

const DialogTemplate& aboutTemplate() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DialogTemplate t{
        100,
        "关于 Orvane",
        210,
        51,
        {
            {aboutid::kIcon, ControlKind::Icon, nullptr, 13, 14, 21, 20},
            {aboutid::kName, ControlKind::Static, "Orvane镜像修改器 版本2.0", 41, 15, 98, 8},
            {aboutid::kCredit, ControlKind::Static, "Orvane 开发组 20090829", 41, 26, 98, 8},
            {aboutid::kOk, ControlKind::PushButton, "确定", 141, 17, 50, 14, kDefault | kGroup},
        }};
    return t;
}

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(aboutTemplate(), parent) {
    // The base class has built the controls by now, so the pixmap can be asked for at the label's
    // own size.
    controlAs<QLabel>(aboutid::kIcon)->setPixmap(appIcon().pixmap(control(aboutid::kIcon)->size()));
    onClicked(aboutid::kOk, [this] { accept(); });
}

}  // namespace orvane::gui
