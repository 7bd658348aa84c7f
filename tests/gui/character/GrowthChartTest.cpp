// The ally page's growth chart window: what it draws, how it follows the page's boxes and the
// ally chosen, and the pictures it saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QAreaSeries>
#include <QChartView>
#include <QFile>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>

#include "core/lists/NameLists.h"
#include "gui/character/AllyPageFixture.h"
#include "gui/chart/GrowthChart.h"
#include "gui/dialog/DialogUnits.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::charid;
namespace core = orvane::core;

namespace {

// One stat as drawn: the lower and upper edge of its area, and the dashed line of its cap, with
// the level as x and the value as y.
struct Band {
    QString name;
    QList<QPointF> low, high, cap;
};

struct GrowthChart : AllyPage {
    CGrowthChart* open() {
        for (QAction* action : page->findChildren<QAction*>()) {
            if (action->text() == QString::fromUtf8(kGrowthChartEntry)) action->trigger();
        }
        return page->growthChart();
    }
    // What the chart's series hold, stat by stat in the legend's order.
    static std::vector<Band> bands(CGrowthChart* chart) {
        const auto* view = chart->findChild<QChartView*>();
        std::vector<Band> out;
        const QList<QAbstractSeries*> series = view->chart()->series();
        for (QAbstractSeries* s : series) {
            if (auto* area = qobject_cast<QAreaSeries*>(s)) {
                out.push_back({area->name(),
                               area->lowerSeries()->points(),
                               area->upperSeries()->points(),
                               {}});
            } else if (auto* line = qobject_cast<QLineSeries*>(s)) {
                EXPECT_EQ(line->pen().style(), Qt::DashLine);
                // The legend's entry for the caps: no points of its own.
                if (line->points().isEmpty()) continue;
                EXPECT_FALSE(out.empty());
                if (!out.empty()) out.back().cap = line->points();
            }
        }
        return out;
    }
    // The page's "峰值能力" boxes, "lo-hi" each, in the page's order.
    std::vector<std::pair<int, int>> peakBoxes() const {
        std::vector<std::pair<int, int>> out;
        for (int id : kPeaks) {
            // "%2d-%2d", where either end may be negative: "-5--1".
            static const QRegularExpression peak(R"(^\s*(-?\d+)-\s*(-?\d+)$)");
            const QRegularExpressionMatch m = peak.match(page->text(id));
            EXPECT_TRUE(m.hasMatch()) << page->text(id).toStdString();
            out.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
        }
        return out;
    }
    static std::vector<std::pair<int, int>> lastLevel(const std::vector<Band>& b) {
        std::vector<std::pair<int, int>> out;
        for (const Band& band : b)
            out.emplace_back(int(band.low.last().y()), int(band.high.last().y()));
        return out;
    }
};

}  // namespace

TEST_F(GrowthChart, OpensFromTheContextMenuAndEndsAtThePagesPeaks) {
    for (int ally : {0, 9, 20, 32}) {  // 10 and 33 are the allies under the level rule
        pick(ally);
        CGrowthChart* chart = open();
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->isVisible());
        const std::vector<Band> b = bands(chart);
        // An assertion that stops the test, because the loop below indexes five bands.
        ASSERT_EQ(b.size(), 5u);
        const char* names[] = {"生命", "筋力", "守备", "俊敏", "魔力"};
        for (std::size_t s = 0; s < 5; ++s) {
            EXPECT_EQ(b[s].name, QString::fromUtf8(names[s]));
            ASSERT_FALSE(b[s].high.isEmpty());
            // The curve starts at the level in the page's box and ends at 30.
            EXPECT_EQ(b[s].high.first().x(), page->text(kLevel).toInt()) << ally;
            EXPECT_EQ(b[s].high.last().x(), 30);
            // The caps are read below at the indices of the upper edge, so both need a point for
            // each level.
            EXPECT_EQ(b[s].cap.size(), b[s].high.size());
            for (qsizetype i = 0; i < b[s].high.size(); ++i) {
                EXPECT_LE(b[s].low[i].y(), b[s].high[i].y());
                EXPECT_LE(b[s].high[i].y(), b[s].cap[i].y());
            }
        }
        // The page and the chart have to agree: the range at the last level is the one the peak
        // boxes show.
        EXPECT_EQ(lastLevel(b), peakBoxes()) << ally;
        // Names in the list can carry padding, which the title does not have, so the name is
        // trimmed before comparing.
        EXPECT_TRUE(chart->shown().title.startsWith(
            QString::fromStdString(core::allyAndSkillNames()[std::size_t(ally)]).trimmed()));
    }
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
}

// Rates, level, modifiers and class are drawn as typed; what the chart showed before the
// confirm is what the page's peaks say once the edit is written and read back.
TEST_F(GrowthChart, FollowsTheBoxesBeforeAnythingIsWritten) {
    pick(0);
    CGrowthChart* chart = open();
    ASSERT_NE(chart, nullptr);
    const std::vector<Band> before = bands(chart);
    // The record's bytes before any typing, kept to show that redrawing the chart leaves the image
    // alone.
    const Bytes unchanged = record(0);

    type(kGrowthRates[0], "100");
    const std::vector<Band> faster = bands(chart);
    EXPECT_GT(faster[0].high.last().y(), before[0].high.last().y());
    EXPECT_EQ(record(0), unchanged);  // nothing written

    type(kLevel, "25");
    // The stats share one level axis, so looking at one of them is enough.
    EXPECT_EQ(bands(chart)[1].high.first().x(), 25);
    auto* level = page->controlAs<QLineEdit>(kLevel);
    level->selectAll();
    QTest::keyClick(level, Qt::Key_Delete);  // an empty box keeps the value last loaded
    ASSERT_TRUE(level->text().isEmpty());
    // The start falls back from the typed 25 to the level that was loaded with the ally.
    EXPECT_EQ(bands(chart)[1].high.first().x(), before[1].high.first().x());
    type(kLevel, "25");
    type(kStrength, "-15");
    // Picks a class that is sure to differ from the current one: 4 if it is 3, otherwise 3.
    const int otherClass = page->curSel(kClass) == 3 ? 4 : 3;
    choose(kClass, otherClass);
    // Taken before the confirm, so these points come from the boxes alone.
    const std::vector<Band> typed = bands(chart);

    click(kConfirm);
    // Going to another ally and back reloads the boxes from the record, so the checks below read
    // what was written and not what was typed.
    pick(1);
    pick(0);
    EXPECT_EQ(page->curSel(kClass), otherClass);
    EXPECT_EQ(page->text(kStrength), "-15");
    EXPECT_EQ(page->text(kLevel), "25");
    EXPECT_EQ(lastLevel(typed), peakBoxes());
    EXPECT_EQ(typed[0].high.first().x(), 25);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
}

TEST_F(GrowthChart, FollowsTheAllyAndIsOnePerPage) {
    pick(0);
    CGrowthChart* chart = open();
    ASSERT_NE(chart, nullptr);
    // The chart stays open while the ally changes, and the same window has to take the new name
    // and numbers.
    pick(5);
    EXPECT_TRUE(chart->shown().title.startsWith(
        QString::fromStdString(core::allyAndSkillNames()[5]).trimmed()));
    EXPECT_EQ(lastLevel(bands(chart)), peakBoxes());
    // Beside the page, never over its list.
    QWidget* list = page->control(kAllyList);
    // frameGeometry() of a window is in screen coordinates and includes its frame, so the list's
    // rectangle is mapped to the screen as well.
    EXPECT_FALSE(
        chart->frameGeometry().intersects(QRect(list->mapToGlobal(QPoint(0, 0)), list->size())));
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // Gives both windows time to paint before the screen is grabbed.
        QTest::qWait(200);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromLocal8Bit(dir) + "/ally_page_with_growth_chart.png"));
    }
    // Escape hides the chart without deleting it: the pointer is used again below, and opening
    // once more has to return the same window.
    QTest::keyClick(chart, Qt::Key_Escape);
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(open(), chart);
    EXPECT_TRUE(chart->isVisible());
}

TEST_F(GrowthChart, SavesPngAndSvgNamedAfterTheAlly) {
    pick(0);
    CGrowthChart* chart = open();
    ASSERT_NE(chart, nullptr);
    const QString dir = QString::fromStdString(image.dir().path());
    const QString name = QString::fromStdString(core::allyAndSkillNames()[0]).trimmed();

    // The answers are used up in order, one for each save dialog. The second has no extension, so
    // finding chart.svg below proves that one was added.
    scripted.fileAnswers = {dir + "/chart.png", dir + "/chart"};
    // The argument chooses the format: false saves a PNG, true an SVG.
    EXPECT_TRUE(chart->saveAs(false));
    EXPECT_TRUE(chart->saveAs(true));  // the extension added when the name has none
    EXPECT_EQ(scripted.proposed, QStringList({name + "_成长预测.png", name + "_成长预测.svg"}));
    const QImage png(dir + "/chart.png");
    EXPECT_FALSE(png.isNull());
    // A picture that loads could still be tiny, so the width is checked too.
    EXPECT_GT(png.width(), 200);
    QSvgRenderer svg(dir + "/chart.svg");
    EXPECT_TRUE(svg.isValid());
    EXPECT_GT(svg.defaultSize().width(), 200);

    // A place that cannot be written: said, nothing left there; a cancel saves nothing.
    scripted.fileAnswers = {dir + "/no/such/dir/chart.png", std::nullopt};
    EXPECT_FALSE(chart->saveAs(false));
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0],
              QString::fromUtf8(kChartNotSaved).arg(dir + "/no/such/dir/chart.png"));
    EXPECT_FALSE(QFile::exists(dir + "/no/such/dir/chart.png"));
    // A cancel returns false just like a failed save; the difference is that the message count
    // stays at 1.
    EXPECT_FALSE(chart->saveAs(true));
    EXPECT_EQ(scripted.messages.size(), 1);
}

TEST(GrowthChartName, TheFileNameIsTheAllysTrimmedAndSafe) {
    // Outer spaces go, and a slash, backslash or colon becomes an underscore. A name with nothing
    // left after trimming, or one that is just "..", is replaced by "ally", so the file still gets
    // a usable name.
    struct Case {
        const char* ally;
        const char* file;
    } cases[] = {{"リース ", "リース_成长预测.png"},
                 {"a/b\\c:d", "a_b_c_d_成长预测.png"},
                 {"  ", "ally_成长预测.png"},
                 {"..", "ally_成长预测.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(chartFileName(QString::fromUtf8(c.ally), "png"), QString::fromUtf8(c.file))
            << c.ally;
}

// Bands a reader tells apart in colour and, without colour, by their hatching; one legend entry
// for the dashed caps; every text in the dialogs' face; the title and the page's peak column
// saying which values each shows.
TEST_F(GrowthChart, BandsApartByColourAndPatternCapsInTheLegendTextInTheDialogFont) {
    pick(0);
    CGrowthChart* chart = open();
    ASSERT_NE(chart, nullptr);
    QChart* drawn = chart->findChild<QChartView*>()->chart();
    QList<QColor> colours;
    QList<Qt::BrushStyle> patterns;
    for (QAbstractSeries* s : drawn->series()) {
        if (auto* area = qobject_cast<QAreaSeries*>(s)) {
            colours << area->brush().color();
            patterns << area->brush().style();
        }
    }
    ASSERT_EQ(colours.size(), 5);
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            // Far apart in hue or in lightness, and never hatched alike.
            const int hue = std::abs(colours[a].hslHue() - colours[b].hslHue());
            const int light = std::abs(colours[a].lightness() - colours[b].lightness());
            EXPECT_TRUE(std::min(hue, 360 - hue) >= 25 || light >= 25) << a << " " << b;
            EXPECT_NE(patterns[a], patterns[b]) << a << " " << b;
        }
    }
    QStringList legend;
    for (QLegendMarker* marker : drawn->legend()->markers()) {
        if (marker->isVisible()) legend << marker->label();
    }
    EXPECT_EQ(legend, (QStringList{"生命", "筋力", "守备", "俊敏", "魔力", "职业上限（虚线）"}));
    const QString face = dialogFontFamily();
    ASSERT_FALSE(face.isEmpty());
    EXPECT_EQ(drawn->titleFont().family(), face);
    EXPECT_EQ(drawn->legend()->font().family(), face);
    for (QAbstractAxis* axis : drawn->axes()) {
        EXPECT_EQ(axis->titleFont().family(), face);
        EXPECT_EQ(axis->labelsFont().family(), face);
    }
    EXPECT_TRUE(drawn->title().endsWith(QStringLiteral("（按页面上输入的值）")))
        << drawn->title().toStdString();
    for (int id : kPeaks)
        EXPECT_EQ(page->control(id)->toolTip(), QString::fromUtf8(kPeakColumnNote));
}

namespace {

// The files mapped into this process, as the system lists them.
QSet<QString> mappedFiles() {
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0) files.insert(QString::fromLocal8Bit(line.mid(path)));
    }
    return files;
}

bool chartModuleMapped() {
    for (const QString& file : mappedFiles()) {
        if (file.contains(QStringLiteral("orvane_growth_chart"))) return true;
    }
    return false;
}

// The font files mapped: the faces in use.
QSet<QString> mappedFaces() {
    QSet<QString> faces;
    for (const QString& file : mappedFiles()) {
        for (const char* type : {".ttf", ".ttc", ".otf", ".otc"}) {
            if (file.endsWith(QLatin1String(type), Qt::CaseInsensitive)) faces.insert(file);
        }
    }
    return faces;
}

// Runs the event loop until `done` holds, or for about two seconds.
template <class Done>
bool settle(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
    }
    return done();
}

}  // namespace

// A closed chart is freed, and with it the module and the faces only it used; the page is drawn
// as before to the pixel, and the next chart opens at the size the user left and draws the same.
TEST_F(GrowthChart, ClosingFreesTheChartAndItsModuleAndTheNextOpensAsTheLastWasLeft) {
    pick(0);
    const QSet<QString> facesBefore = mappedFaces();
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close box");
        QPointer<CGrowthChart> chart = open();
        ASSERT_TRUE(chart);
        const std::vector<Band> drawn = bands(chart);
        if (!byEscape) chart->resize(610, 455);  // the user's size, kept for the next
#ifdef Q_OS_LINUX
        EXPECT_TRUE(chartModuleMapped());
#endif
        if (byEscape)
            QTest::keyClick(chart, Qt::Key_Escape);
        else
            chart->close();
        EXPECT_FALSE(chart->isVisible());
        // The page as the active window draws it, before and after the chart is freed, the
        // focus on a button (no blinking cursor).
        const auto drawnPage = [this] {
            QApplication::setActiveWindow(page.get());
            page->control(kConfirm)->setFocus();
            QCoreApplication::processEvents();
            return page->grab().toImage();
        };
        const QImage pageBefore = drawnPage();
        EXPECT_TRUE(settle([&] { return chart.isNull(); }));
        EXPECT_EQ(page->growthChart(), nullptr);
#ifdef Q_OS_LINUX
        EXPECT_TRUE(settle([] { return !chartModuleMapped(); }));
        EXPECT_TRUE(facesBefore.contains(mappedFaces()))
            << (mappedFaces() - facesBefore).values().join(' ').toStdString();
#endif
        EXPECT_EQ(drawnPage(), pageBefore);

        CGrowthChart* again = open();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isVisible());
        EXPECT_EQ(again->size(), QSize(610, 455));
        EXPECT_EQ(lastLevel(bands(again)), lastLevel(drawn));
        EXPECT_EQ(bands(again).size(), drawn.size());
        EXPECT_FALSE(again->grab().toImage().isNull());
        again->close();
        EXPECT_TRUE(settle([] { return !chartModuleMapped(); }));
    }
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
}
