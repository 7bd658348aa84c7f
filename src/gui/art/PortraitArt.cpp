#include "art/PortraitArt.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <optional>

#include "platform/PictureCheck.h"

namespace orvane::gui::art {

namespace {

Sheets embedded() {
    return {QImage(QStringLiteral(":/art/portraits.png")), QImage(QStringLiteral(":/art/thumbnails.png")),
            QImage(QStringLiteral(":/art/arrow_up.png")),  QImage(QStringLiteral(":/art/arrow_down.png")),
            QImage(QStringLiteral(":/art/pages.png")),     QImage(QStringLiteral(":/art/bar.png"))};
}

// Decoded when first wanted, once: after loadArt() (which decodes them itself), or at the first
// drawing where nothing loaded them.
std::optional<Sheets>& loaded() {
    static std::optional<Sheets> s;
    return s;
}

Sheets& current() {
    if (!loaded()) loaded() = embedded();
    return *loaded();
}

// The user's sheet `base`.png or .bmp when it has the expected size; a note for a file that
// does not (or cannot be read).
void takeUserSheet(const QString& dir, const char* base, QSize expected, QImage& sheet,
                   QStringList& notes) {
    for (const char* ext : {".png", ".bmp"}) {
        const QString path = dir + QStringLiteral("/art/") + QLatin1String(base) + QLatin1String(ext);
        if (!QFileInfo(path).isFile()) continue;
        // The size is read from the header first: a huge or broken file is never decoded.
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && size != expected) {
            notes << QStringLiteral("头像图片 %1 的大小是 %2 × %3，应为 %4 × %5，已改用程序自带的图片。")
                         .arg(path)
                         .arg(size.width())
                         .arg(size.height())
                         .arg(expected.width())
                         .arg(expected.height());
            continue;
        }
        QImage image = size.isValid() && inflatesWithinItsSize(path) ? reader.read() : QImage();
        if (image.isNull()) {
            notes << QStringLiteral("头像图片 %1 无法读取，已改用程序自带的图片。").arg(path);
            continue;
        }
        sheet = std::move(image);
        return;
    }
}

}  // namespace

const Sheets& sheets() { return current(); }

QStringList loadArt(const std::string& programDir) {
    Sheets s = embedded();
    QStringList notes;
    const QString dir = QString::fromStdString(programDir);
    takeUserSheet(dir, "portraits", kPortraitSheetSize, s.portraits, notes);
    takeUserSheet(dir, "thumbnails", kThumbnailSheetSize, s.thumbnails, notes);
    loaded() = std::move(s);
    return notes;
}

QRect portraitCell(int number) {
    if (number < 0) return {};
    return {(number % kSheetColumns) * kPortraitCell, (number / kSheetColumns) * kPortraitCell,
            kPortraitCell, kPortraitCell};
}

void drawPortrait(QPainter& painter, QPoint at, int number) {
    const QRect source = portraitCell(number) & sheets().portraits.rect();
    if (source.isEmpty()) return;  // beyond the sheet: nothing to draw
    painter.drawImage(at, sheets().portraits, source);
}

}  // namespace orvane::gui::art
