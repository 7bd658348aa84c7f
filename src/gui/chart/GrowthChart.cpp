#include "gui/chart/GrowthChart.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLibrary>
#include <QMenu>
#include <QVBoxLayout>

#include "gui/character/Character.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {
namespace {

// The module's entry point, the module loaded on first use and kept for the program's life.
MakeChartPanel chartModule(QString* why) {
    static QLibrary library;
    static MakeChartPanel make = nullptr;
    if (make) return make;
    // Beside the program, where the build puts it, then where it is installed.
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList places{here, QDir(here).filePath(QStringLiteral(ORVANE_MODULE_FROM_BIN))};
    QStringList failures;
    for (const QString& dir : places) {
        library.setFileName(QDir(dir).filePath(QStringLiteral("orvane_growth_chart")));
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        make = reinterpret_cast<MakeChartPanel>(library.resolve(kMakeChartPanelSymbol));
        if (make) return make;
        failures << library.errorString();
        library.unload();
    }
    *why = failures.join(QStringLiteral("\n"));
    return nullptr;
}

QString trimmedName(const QString& name) { return name.trimmed(); }

}  // namespace

ChartData growthChartData(const QString& allyName, const std::vector<core::ProjectionRow>& rows) {
    static const char* const names[5] = {"生命", "筋力", "守备", "俊敏", "魔力"};
    static const QColor colors[5] = {QColor(0xc0, 0x39, 0x2b), QColor(0xd3, 0x84, 0x00),
                                     QColor(0x29, 0x6f, 0xb8), QColor(0x2e, 0x8b, 0x57),
                                     QColor(0x8e, 0x44, 0xad)};
    ChartData data;
    data.title = trimmedName(allyName) + QStringLiteral("　成长预测");
    data.levelAxis = QStringLiteral("等级");
    data.valueAxis = QStringLiteral("能力");
    data.lastLevel = 30;
    for (std::size_t s = 0; s < 5; ++s) {
        const auto stat = static_cast<std::size_t>(charid::kDataOfPageStat[s]);
        ChartCurve curve{QString::fromUtf8(names[s]), colors[s], {}};
        for (const core::ProjectionRow& row : rows)
            curve.levels.push_back(
                {row.level, row.range[stat].low, row.range[stat].high, row.cap[stat]});
        data.curves.push_back(std::move(curve));
    }
    return data;
}

QString chartFileName(const QString& allyName, const QString& extension) {
    QString name = trimmedName(allyName);
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("ally");
    return name + QStringLiteral("_成长预测.") + extension;
}

CGrowthChart* CGrowthChart::create(QWidget* owner) {
    QString why;
    const MakeChartPanel make = chartModule(&why);
    if (!make) {
        ui().message(owner, QString::fromUtf8(kChartModuleMissing).arg(why));
        return nullptr;
    }
    return new CGrowthChart(make, owner);
}

CGrowthChart::CGrowthChart(ChartPanel* (*make)(QWidget*), QWidget* owner) : QWidget(owner) {
    // A small caption and no task-bar button, as the map window has.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("成长预测图"));
    m_panel = make(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(520, 400);
}

void CGrowthChart::showProjection(const QString& allyName,
                                  const std::vector<core::ProjectionRow>& rows) {
    m_allyName = allyName;
    m_shown = growthChartData(allyName, rows);
    m_panel->draw(m_shown);
}

bool CGrowthChart::saveAs(bool svg) {
    const QString extension = svg ? QStringLiteral("svg") : QStringLiteral("png");
    const auto chosen = ui().saveFile(this, chartFileName(m_allyName, extension),
                                      QString::fromUtf8(svg ? kSvgFilter : kPngFilter));
    if (!chosen) return false;
    QString path = *chosen;
    if (!path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        path += QLatin1Char('.') + extension;
    const bool saved = svg ? m_panel->saveSvg(path) : m_panel->savePng(path);
    if (!saved)
        ui().message(this, QString::fromUtf8(kChartNotSaved).arg(QDir::toNativeSeparators(path)));
    return saved;
}

void CGrowthChart::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(kSavePngEntry), this, [this] { saveAs(false); });
    menu.addAction(QString::fromUtf8(kSaveSvgEntry), this, [this] { saveAs(true); });
    menu.exec(event->globalPos());
}

void CGrowthChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane::gui
