#include "gui/dialog/DialogUnits.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <cmath>

namespace orvane::gui {

QString dialogFontFamily() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        // SimSun where Windows' fonts are installed; else Noto Serif CJK SC, a Song face that
        // has the Japanese forms of the names too (戦, 黒, 薬); else AR PL UMing.
        for (const char* name : {"宋体", "SimSun", "Noto Serif CJK SC", "AR PL UMing CN"}) {
            if (installed.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
        }
        return QString();
    }();
    return family;
}

QFont dialogFont() {
    QFont font;
    if (!dialogFontFamily().isEmpty()) font.setFamily(dialogFontFamily());
    // 9 pt at 96 dpi: full-width glyphs of 12 px, which the templates' widths assume.
    font.setPixelSize(dialogUnitsToPixels(8));
    return font;
}

int dialogUnitsToPixels(int units) {
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    return static_cast<int>(std::lround(units * 1.5 * dpi / 96.0));
}

}  // namespace orvane::gui
