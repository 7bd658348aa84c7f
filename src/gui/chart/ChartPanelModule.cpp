// The growth chart's drawing, built as a module of its own: Qt Charts and Qt SVG are loaded
// with it, when the first chart window opens, never at the editor's start.
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "gui/chart/ChartPanel.h"

namespace orvane::gui {
namespace {

class GrowthChartPanel final : public ChartPanel {
public:
    explicit GrowthChartPanel(QWidget* parent) : ChartPanel(parent) {
        m_chart = new QChart;
        m_chart->legend()->setAlignment(Qt::AlignBottom);
        // A line series's entry drawn as its line: the caps' entry shows their dashes.
        m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
        m_chart->setMargins(QMargins(4, 4, 4, 4));
        m_view = new QChartView(m_chart, this);
        m_view->setRenderHint(QPainter::Antialiasing);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        // The context menu belongs to the window around the panel.
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
    }

    void draw(const ChartData& shown) override {
        m_chart->removeAllSeries();
        for (QAbstractAxis* axis : m_chart->axes()) {
            m_chart->removeAxis(axis);
            delete axis;
        }
        m_chart->setTitle(shown.title);
        QFont titleFont = shown.font;
        titleFont.setBold(true);
        m_chart->setTitleFont(titleFont);
        m_chart->legend()->setFont(shown.font);

        int first = shown.lastLevel, top = 0;
        for (const ChartCurve& curve : shown.curves) {
            for (const ChartLevel& l : curve.levels) {
                first = std::min(first, l.level);
                top = std::max({top, l.high, l.cap});
            }
        }
        auto* levels = new QValueAxis;
        levels->setTitleText(shown.levelAxis);
        levels->setLabelFormat("%d");
        // A unit already at the last level still gets an axis one level wide.
        levels->setRange(std::min(first, shown.lastLevel - 1), shown.lastLevel);
        levels->setTickType(QValueAxis::TicksDynamic);
        levels->setTickAnchor(0);
        levels->setTickInterval(shown.lastLevel - first > 12 ? 5 : 1);
        auto* values = new QValueAxis;
        values->setTitleText(shown.valueAxis);
        values->setLabelFormat("%d");
        values->setRange(0, std::max(10, (top + 9) / 10 * 10));
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        values->setTickInterval(top > 60 ? 20 : 10);
        for (QValueAxis* axis : {levels, values}) {
            axis->setTitleFont(shown.font);
            axis->setLabelsFont(shown.font);
        }
        m_chart->addAxis(levels, Qt::AlignBottom);
        m_chart->addAxis(values, Qt::AlignLeft);

        for (const ChartCurve& curve : shown.curves) {
            auto* low = new QLineSeries(m_chart);
            auto* high = new QLineSeries(m_chart);
            auto* cap = new QLineSeries(m_chart);
            for (const ChartLevel& l : curve.levels) {
                low->append(l.level, l.low);
                high->append(l.level, l.high);
                cap->append(l.level, l.cap);
            }
            auto* band = new QAreaSeries(high, low);
            band->setName(curve.name);
            QColor fill = curve.color;
            // A solid band lightly, a hatched one strongly: hatching covers little of what is
            // under it.
            fill.setAlpha(curve.pattern == Qt::SolidPattern ? 70 : 230);
            band->setBrush(QBrush(fill, curve.pattern));
            band->setPen(QPen(curve.color, 1.5));
            cap->setName(curve.name);
            cap->setPen(QPen(curve.color, 1.2, Qt::DashLine));
            for (QAbstractSeries* series :
                 {static_cast<QAbstractSeries*>(band), static_cast<QAbstractSeries*>(cap)}) {
                m_chart->addSeries(series);
                series->attachAxis(levels);
                series->attachAxis(values);
            }
            // One legend entry per stat: the band's; the caps have one of their own below.
            for (QLegendMarker* marker : m_chart->legend()->markers(cap)) marker->setVisible(false);
        }
        if (!shown.capName.isEmpty()) {
            // No points: a legend entry alone, its dashes as the caps are drawn.
            auto* caps = new QLineSeries(m_chart);
            caps->setName(shown.capName);
            caps->setPen(QPen(QColor(0x55, 0x55, 0x55), 1.2, Qt::DashLine));
            m_chart->addSeries(caps);
            caps->attachAxis(levels);
            caps->attachAxis(values);
        }
    }

    // QSaveFile collects the output in a temporary file and replaces the target only in commit(),
    // so a failure on the way leaves an existing picture as it was.
    bool savePng(const QString& path) override {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        if (!m_view->grab().save(&file, "PNG")) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }

    bool saveSvg(const QString& path) override {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // Size and view box are equal, so one unit in the drawing is one pixel of the view.
        svg.setSize(m_view->size());
        svg.setViewBox(QRect(QPoint(0, 0), m_view->size()));
        svg.setTitle(m_chart->title());
        QPainter painter;
        if (!painter.begin(&svg)) {
            file.cancelWriting();
            return false;
        }
        m_view->render(&painter);
        // The generator completes the document when painting ends, so this must come before
        // commit().
        painter.end();
        return file.commit();
    }

private:
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
};

}  // namespace
}  // namespace orvane::gui

// C linkage keeps the exported name unmangled; it must match kMakeChartPanelSymbol, and the
// signature must match MakeChartPanel, since the loader casts the address without a check.
extern "C" Q_DECL_EXPORT orvane::gui::ChartPanel* orvane_make_chart_panel(QWidget* parent) {
    return new orvane::gui::GrowthChartPanel(parent);
}
