#include "gui/art/PortraitArt.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <vector>

#include "gui/dialog/PictureCheck.h"

namespace orvane::gui::art {

namespace {

// A sheet as kept: an opaque one at three bytes a pixel rather than four (the portrait sheet
// is 1200 × 3225), which drawing converts cell by cell at no visible cost. Converted in the
// decoded image's own memory: a second whole sheet beside it would double the peak.
QImage kept(QImage image) {
    if (!image.isNull() && !image.hasAlphaChannel() && image.format() != QImage::Format_RGB888)
        return std::move(image).convertToFormat(QImage::Format_RGB888);
    return image;
}

// The user's own portrait and thumbnail sheets, where loadArt took them.
struct UserSheets {
    QImage portraits, thumbnails;
};
UserSheets& userSheets() {
    static UserSheets s;
    return s;
}

// The embedded portrait sheet's row of cells `row` (0–42), as kept.
QImage embeddedPortraitRow(int row) {
    return kept(QImage(QStringLiteral(":/art/portraits/%1.png").arg(row, 2, 10, QLatin1Char('0'))));
}

// The embedded portrait sheet whole, put together from its rows.
QImage embeddedPortraitSheet() {
    QImage sheet(kPortraitSheetSize, QImage::Format_RGB888);
    QPainter painter(&sheet);
    for (int row = 0; row * kPortraitCell < kPortraitSheetSize.height(); ++row)
        painter.drawImage(0, row * kPortraitCell, embeddedPortraitRow(row));
    return sheet;
}

// Decoded when first drawn, not at start-up: the embedded sheets cost a good part of a start,
// and the first page shows no portrait until an ally is chosen. The embedded portrait sheet
// is put together only when asked for whole: drawing a portrait decodes its row alone.
std::optional<Sheets>& decoded() {
    static std::optional<Sheets> s;
    return s;
}

Sheets& current(bool withPortraits) {
    if (!decoded()) {
        const UserSheets& user = userSheets();
        const auto own = [](const char* name) {
            return QImage(QStringLiteral(":/art/") + QLatin1String(name));
        };
        // The user's sheets were kept as they are drawn when loadArt read them: shared here.
        decoded() = Sheets{user.portraits,
                           user.thumbnails.isNull() ? kept(own("thumbnails.png")) : user.thumbnails,
                           own("arrow_up.png"),
                           own("arrow_down.png"),
                           own("pages.png"),
                           own("bar.png")};
    }
    if (withPortraits && decoded()->portraits.isNull())
        decoded()->portraits = embeddedPortraitSheet();
    return *decoded();
}

// The rows of the embedded portrait sheet drawn last, newest first: a page shows one portrait,
// the picker one preview, so a few rows (270 KiB each) serve them where the whole sheet would
// hold 11 MiB.
struct PortraitRow {
    int row;
    QImage image;
};
std::vector<PortraitRow>& recentRows() {
    static std::vector<PortraitRow> rows;
    return rows;
}

const QImage& embeddedRow(int row) {
    std::vector<PortraitRow>& rows = recentRows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [row](const PortraitRow& r) { return r.row == row; });
    if (it != rows.end()) {
        std::rotate(rows.begin(), it, it + 1);
    } else {
        constexpr std::size_t kKept = 4;
        if (rows.size() == kKept) rows.pop_back();
        rows.insert(rows.begin(), {row, embeddedPortraitRow(row)});
    }
    return rows.front().image;
}

// The user's sheet `base`.png or .bmp when it has the expected size; a note for a file that
// does not (or cannot be read).
void takeUserSheet(const QString& dir, const char* base, QSize expected, QImage& sheet,
                   QStringList& notes) {
    for (const char* ext : {".png", ".bmp"}) {
        const QString path =
            dir + QStringLiteral("/art/") + QLatin1String(base) + QLatin1String(ext);
        if (!QFileInfo(path).isFile()) continue;
        // The size is read from the header first: a huge or broken file is never decoded.
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && size != expected) {
            notes << QStringLiteral(
                         "头像图片 %1 的大小是 %2 × %3，应为 %4 × %5，已改用程序自带的图片。")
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
        sheet = kept(std::move(image));
        return;
    }
}

}  // namespace

const Sheets& sheets() { return current(true); }

const Sheets& pickerSheets() { return current(false); }

QStringList loadArt(const std::string& programDir) {
    // The user's sheets are read now, so that a file passed over is said at start-up; the
    // program's own wait for the first drawing.
    UserSheets user;
    QStringList notes;
    const QString dir = QString::fromStdString(programDir);
    takeUserSheet(dir, "portraits", kPortraitSheetSize, user.portraits, notes);
    takeUserSheet(dir, "thumbnails", kThumbnailSheetSize, user.thumbnails, notes);
    userSheets() = std::move(user);
    decoded().reset();
    recentRows().clear();
    return notes;
}

QRect portraitCell(int number) {
    if (number < 0) return {};
    return {(number % kSheetColumns) * kPortraitCell, (number / kSheetColumns) * kPortraitCell,
            kPortraitCell, kPortraitCell};
}

void drawPortrait(QPainter& painter, QPoint at, int number) {
    const QRect source = portraitCell(number) & QRect(QPoint(0, 0), kPortraitSheetSize);
    if (source.isEmpty()) return;  // beyond the sheet: nothing to draw
    if (const QImage& user = userSheets().portraits; !user.isNull()) {
        painter.drawImage(at, user, source);
        return;
    }
    const QImage& row = embeddedRow(source.y() / kPortraitCell);
    painter.drawImage(at, row, source.translated(0, -source.y()));
}

}  // namespace orvane::gui::art
