#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

// What the growth chart draws, and the panel that draws it. The panel lives in a module of its
// own (it needs Qt Charts and Qt SVG), loaded when a chart window first opens, so the editor
// starts without those libraries. This header is all the module and the editor share: plain
// data and one abstract widget, nothing of either side's libraries.

namespace orvane::gui {

struct ChartLevel {
    int level = 0;
    int low = 0, high = 0, cap = 0;
};

// One stat: a band between its low and high ends, and its class cap as a dashed line.
struct ChartCurve {
    QString name;
    QColor color;
    Qt::BrushStyle pattern = Qt::SolidPattern;  // the band's hatching, for readers without colour
    std::vector<ChartLevel> levels;             // by level, ascending
};

struct ChartData {
    QString title;
    QString capName;               // the legend's one entry for the dashed cap lines
    QString levelAxis, valueAxis;  // the axes' titles
    int lastLevel = 30;
    std::vector<ChartCurve> curves;
    QFont font;  // every text of the chart: the dialogs' face
};

class ChartPanel : public QWidget {
public:
    using QWidget::QWidget;
    ~ChartPanel() override = default;

    virtual void draw(const ChartData& data) = 0;
    // The chart as a picture, written whole or not at all; false, with nothing written, when
    // the file could not be written.
    virtual bool savePng(const QString& path) = 0;
    virtual bool saveSvg(const QString& path) = 0;
};

// The module's one entry point: a new panel owned by `parent`.
using MakeChartPanel = ChartPanel* (*)(QWidget* parent);
inline constexpr const char* kMakeChartPanelSymbol = "orvane_make_chart_panel";

}  // namespace orvane::gui
