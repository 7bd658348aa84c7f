#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "core/unit/UnitRules.h"
#include "gui/chart/ChartPanel.h"

namespace orvane::gui {

inline const char* const kGrowthChartEntry = "成长预测图…";
inline const char* const kSavePngEntry = "保存为 PNG 图片…";
inline const char* const kSaveSvgEntry = "保存为 SVG 图片…";
inline const char* const kPngFilter = "PNG 图片 (*.png)";
inline const char* const kSvgFilter = "SVG 图片 (*.svg)";
// "%1": the module's file and why it could not be loaded.
inline const char* const kChartModuleMissing = "无法载入成长预测图的模块：%1";
inline const char* const kChartNotSaved = "无法保存图片：%1";

// The chart's data from an ally's projection: the stats in the page's order (生命, 筋力, 守备,
// 俊敏, 魔力), each level's low and high ends and the class cap.
ChartData growthChartData(const QString& allyName, const std::vector<core::ProjectionRow>& rows);

// A file name made from an ally's name: its spaces trimmed, characters no file system takes
// replaced.
QString chartFileName(const QString& allyName, const QString& extension);

// The growth chart window of the ally page: a small tool window beside the page, its drawing
// done by the chart module. Closing it (the close box or Escape) frees it and, with the last
// chart window, the module, once the close is done; the next chart opens at the size this one
// had. Its context menu saves the chart as PNG or SVG.
class CGrowthChart : public QWidget {
    Q_OBJECT
public:
    // A new window owned by `owner`, or nullptr, the user told why, when the chart module
    // cannot be loaded.
    static CGrowthChart* create(QWidget* owner);
    ~CGrowthChart() override;

    void showProjection(const QString& allyName, const std::vector<core::ProjectionRow>& rows);
    const ChartData& shown() const { return m_shown; }
    // "保存为 …": the save dialog, proposing the ally's name; false when nothing was saved.
    bool saveAs(bool svg);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CGrowthChart(ChartPanel* (*make)(QWidget*), QWidget* owner);

    ChartPanel* m_panel = nullptr;
    QTimer m_release;
    QString m_allyName;
    ChartData m_shown;
};

}  // namespace orvane::gui
