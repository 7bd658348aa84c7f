/*
 * Supplies the font and the scale with which dialogs are drawn.
 */
#include "platform/DialogUnits.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <cmath>

namespace orvane::gui {

QFont dialogFont() {
    // The installed fonts are searched once, at the first call, which needs a running
    // QGuiApplication. The first name found wins; if none is installed, Qt's default family is
    // used at 9 pt.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        // Song (Simplified) first, then Ming (Traditional) faces, which carry the kana too.
        for (const char* name :
             {"宋体", "SimSun", "NSimSun", "AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK",
              "AR PL SungtiL GB", "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}) {
            if (installed.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
        }
        return QString();
    }();
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    font.setPointSize(9);
    return font;
}

// At 120 dpi 10 units give 18.75, rounded to 19 pixels. Without a screen 96 dpi is assumed.
int dialogUnitsToPixels(int units) {
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    return static_cast<int>(std::lround(units * 1.5 * dpi / 96.0));
}

}  // namespace orvane::gui
