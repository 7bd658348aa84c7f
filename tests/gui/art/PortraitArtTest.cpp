// The portrait art: the generated sheets, the one drawing function of the portrait boxes, and
// the user's own sheets beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSet>

#include "core/image/ImageContext.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/art/PortraitArt.h"
#include "support/InflatingPng.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {
// A new QImage has undefined pixels, so it is filled at once; the tests compare whole canvases
// made here.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
// The loaded sheets are shared by the whole process, so a test that loads user art declares this
// first. The destructor also runs when an assertion leaves the test early, and the next test does
// not inherit the user's sheets.
struct ArtReset {
    ~ArtReset() { art::loadArt("/nonexistent"); }  // back to the embedded art
};
}  // namespace

TEST(PortraitArt, SheetsHaveTheirSizesAndEveryPortraitIsDistinct) {
    const art::Sheets& s = art::sheets();
    EXPECT_EQ(s.portraits.size(), art::kPortraitSheetSize);
    EXPECT_EQ(s.thumbnails.size(), art::kThumbnailSheetSize);
    EXPECT_EQ(s.arrowUp.size(), QSize(360, 60));
    EXPECT_EQ(s.arrowDown.size(), QSize(360, 60));
    EXPECT_EQ(s.pages.size(), QSize(90, 60));
    EXPECT_EQ(s.bar.size(), QSize(30, 360));
    // The raw pixels of each cell are the keys. Equal cells would fall together, so a set as large
    // as the number of portraits proves that no two are alike.
    QSet<QByteArray> portraits, thumbnails;
    for (int n = 0; n < art::kPortraits; ++n) {
        // copy() gives an image of its own, whose bytes are the cell's rows alone; constBits() on
        // the whole sheet would run across neighbouring cells.
        const QImage p = s.portraits.copy(art::portraitCell(n));
        portraits.insert(QByteArray(reinterpret_cast<const char*>(p.constBits()), p.sizeInBytes()));
        // Thumbnails lie 16 to a row in blocks of 256 numbers, each block 480 pixels high. Number
        // 300 is at x = 12 × 30 = 360 and y = 480 + 2 × 30 = 540.
        const QImage t =
            s.thumbnails.copy((n % 16) * 30, (n / 256) * 480 + ((n % 256) / 16) * 30, 30, 30);
        thumbnails.insert(
            QByteArray(reinterpret_cast<const char*>(t.constBits()), t.sizeInBytes()));
    }
    EXPECT_EQ(portraits.size(), art::kPortraits);
    EXPECT_EQ(thumbnails.size(), art::kPortraits);
    // The animation frames differ; the two last frames of each arrow are blank and alike.
    const auto frame = [](const QImage& strip, int f) { return strip.copy(30 * f, 0, 30, 60); };
    // A frame is 30 pixels wide, so the 360-pixel arrow strip holds frames 0 to 11.
    EXPECT_NE(frame(s.arrowUp, 0), frame(s.arrowUp, 3));
    EXPECT_EQ(frame(s.arrowUp, 10), frame(s.arrowUp, 11));
    EXPECT_NE(frame(s.arrowUp, 9), frame(s.arrowUp, 10));
    // The page strip is 90 pixels wide and ends with frame 2.
    EXPECT_NE(frame(s.pages, 0), frame(s.pages, 2));
}

TEST(PortraitArt, DrawPortraitCopiesTheCellUnscaled) {
    const QColor paper(1, 2, 3);
    const struct {
        // Number 687 is the last with a portrait and 688 the first without; numbers outside the
        // range must draw nothing at all.
        int number;
        bool drawn;
    } cases[] = {{0, true},    {17, true},     {686, true}, {687, true},
                 {688, false}, {65535, false}, {-1, false}};
    for (const auto& c : cases) {
        QImage canvas = solid({120, 120}, paper);
        {
            // The inner scope ends the painter before the canvas is compared.
            QPainter p(&canvas);
            art::drawPortrait(p, {20, 30}, c.number);
        }
        if (!c.drawn) {
            EXPECT_EQ(canvas, solid({120, 120}, paper)) << c.number;
            continue;
        }
        // Images of different formats never compare equal, so the expected cell is converted to
        // the canvas's format first.
        EXPECT_EQ(canvas.copy(20, 30, 75, 75), art::sheets()
                                                   .portraits.copy(art::portraitCell(c.number))
                                                   .convertToFormat(canvas.format()))
            << c.number;
        // The cell covers x 20 to 94 and y 30 to 104, so this pixel and the next one checked lie
        // just outside two opposite corners.
        EXPECT_EQ(canvas.pixelColor(19, 29), paper);
        EXPECT_EQ(canvas.pixelColor(95, 105), paper);
    }
}

TEST(PortraitArt, UserSheetsOfTheRightSizeReplaceTheGeneratedOnes) {
    ArtReset reset;
    TempDir home;
    QDir().mkpath(QString::fromStdString(home.file("art")));
    const QString dir = QString::fromStdString(home.file("art"));
    // One sheet has the right size and the other has not: each must be judged by itself, and the
    // refused one must not stop the good one.
    ASSERT_TRUE(solid(art::kPortraitSheetSize, Qt::red).save(dir + "/portraits.png"));
    ASSERT_TRUE(solid({100, 100}, Qt::blue).save(dir + "/thumbnails.bmp"));
    const QStringList notes = art::loadArt(home.path());
    EXPECT_EQ(art::sheets().portraits.pixelColor(600, 3000), QColor(Qt::red));
    // The accepted sheet gives no note.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(dir + "/thumbnails.bmp")) << notes[0].toStdString();
    // The note tells both the size found and the size needed.
    EXPECT_TRUE(notes[0].contains("100 × 100")) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains("480 × 1440")) << notes[0].toStdString();
    EXPECT_NE(art::sheets().thumbnails.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(art::sheets().thumbnails.size(), art::kThumbnailSheetSize);

    // A broken file of the right header size is passed over too; the main window names it.
    writeAll(home.file("art/portraits.png"), "not a picture");
    // Has to exist before the window, whose constructor already reports the art it passed over.
    ScriptedUi scripted;
    orvane::core::ImageContext context;
    context.setProgramDir(home.path());
    COrvaneDlg window(context);
    // One message for the broken portraits.png and one for thumbnails.bmp, which still has the
    // wrong size.
    EXPECT_EQ(scripted.messages.size(), 2) << scripted.messages.join("\n").toStdString();
    // The red sheet loaded earlier is not kept when its file can no longer be read.
    EXPECT_NE(art::sheets().portraits.pixelColor(600, 3000), QColor(Qt::red));
}

TEST(PortraitArt, AFileThatInflatesWithoutEndIsPassedOverQuickly) {
    ArtReset reset;
    TempDir home;
    QDir().mkpath(QString::fromStdString(home.file("art")));
    // Made for the sheet's own size, so that the size check alone does not turn it away.
    writeAll(home.file("art/portraits.png"), inflatingPng(art::kPortraitSheetSize));
    QElapsedTimer timer;
    // Started after the file is written, so that only the load is measured.
    timer.start();
    const QStringList notes = art::loadArt(home.path());
    EXPECT_LT(timer.elapsed(), 2000);  // decoding the rows alone takes a few milliseconds
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains("portraits.png")) << notes[0].toStdString();
    EXPECT_NE(art::sheets().portraits.pixelColor(600, 3000), QColor(Qt::black));
}

// A portrait is drawn from its row of the embedded sheet, decoded alone, or from the user's own
// sheet: every cell, in an order that keeps taking rows in and out of those kept, draws as the
// sheet put together whole holds it.
TEST(PortraitArt, EveryPortraitDrawsAsTheWholeSheetHoldsIt) {
    ArtReset reset;
    art::loadArt("/nonexistent");
    const auto drawn = [](int number) {
        QImage cell(art::kPortraitCell, art::kPortraitCell, QImage::Format_RGB32);
        cell.fill(Qt::black);
        QPainter painter(&cell);
        art::drawPortrait(painter, {0, 0}, number);
        return cell;
    };
    std::vector<QImage> cells;
    const int last = art::kSheetColumns * 43 - 1;  // the sheet's last cell, empty
    for (int i = 0; i <= last; ++i) cells.push_back(drawn(i % 2 ? last - i / 2 : i / 2));
    EXPECT_TRUE(art::pickerSheets().portraits.isNull());  // the picker needs no whole sheet
    const QImage& sheet = art::sheets().portraits;
    for (int i = 0; i <= last; ++i) {
        const int number = i % 2 ? last - i / 2 : i / 2;
        ASSERT_EQ(cells[static_cast<std::size_t>(i)],
                  sheet.copy(art::portraitCell(number)).convertToFormat(QImage::Format_RGB32))
            << number;
    }

    TempDir home;
    QDir().mkpath(QString::fromStdString(home.file("art")));
    ASSERT_TRUE(solid(art::kPortraitSheetSize, Qt::red)
                    .save(QString::fromStdString(home.file("art/portraits.png"))));
    art::loadArt(home.path());
    EXPECT_EQ(drawn(5).pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(drawn(686).pixelColor(1, 1), QColor(Qt::red));
}
