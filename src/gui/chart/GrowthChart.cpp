#include "gui/chart/GrowthChart.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLibrary>
#include <QMenu>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "gui/character/Character.h"
#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/UiServices.h"

namespace orvane::gui {
namespace {

// The chart module while a chart window lives: loaded when the first opens, unloaded when the
// last closes, so that Qt Charts and what it holds are not kept for the session.
struct ChartModule {
    QLibrary library;
    MakeChartPanel make = nullptr;
    int windows = 0;
};

ChartModule& chartModule() {
    static ChartModule module;
    return module;
}

MakeChartPanel loadChartModule(QString* why) {
    ChartModule& module = chartModule();
    if (module.make) return module.make;
    // Beside the program, where the build puts it, then where it is installed.
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList places{here, QDir(here).filePath(QStringLiteral(ORVANE_MODULE_FROM_BIN))};
    QStringList failures;
    for (const QString& dir : places) {
        module.library.setFileName(QDir(dir).filePath(QStringLiteral("orvane_growth_chart")));
        if (!module.library.load()) {
            failures << module.library.errorString();
            continue;
        }
        module.make =
            reinterpret_cast<MakeChartPanel>(module.library.resolve(kMakeChartPanelSymbol));
        if (module.make) return module.make;
        failures << module.library.errorString();
        module.library.unload();
    }
    *why = failures.join(QStringLiteral("\n"));
    return nullptr;
}

// Unloads the module when no window uses it any more. Deleted as a deferred deletion, it runs
// after the deletions Qt Charts posted while the last window was torn down, so that none of
// them meets unloaded code.
class ModuleRelease : public QObject {
public:
    ~ModuleRelease() override {
        ChartModule& module = chartModule();
        if (module.windows > 0 || !module.make) return;
        module.make = nullptr;
        module.library.unload();
        // The chart's own face (its bold title) stays in Qt's font cache, which lets go of no
        // face of its own accord: the cache is emptied, and the next paint fills it again with
        // the faces the windows still show.
        QFont::cleanup();
#ifdef __GLIBC__
        malloc_trim(0);  // what the chart held goes back to the system, not only to the heap
#endif
    }
};

// The size the user last gave a chart window, for the next one this session.
QSize& lastChartSize() {
    static QSize size(520, 400);
    return size;
}

QString trimmedName(const QString& name) { return name.trimmed(); }

}  // namespace

ChartData growthChartData(const QString& allyName, const std::vector<core::ProjectionRow>& rows) {
    static const char* const names[5] = {"生命", "筋力", "守备", "俊敏", "魔力"};
    // Colours a reader with any common colour blindness tells apart (Okabe and Ito's), each
    // band also hatched its own way, so that bands lying over each other stay apart in grey.
    static const QColor colors[5] = {QColor(0xcc, 0x79, 0xa7), QColor(0xe6, 0x9f, 0x00),
                                     QColor(0x00, 0x72, 0xb2), QColor(0x00, 0x9e, 0x73),
                                     QColor(0x56, 0xb4, 0xe9)};
    static const Qt::BrushStyle patterns[5] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::FDiagPattern,
                                               Qt::HorPattern, Qt::VerPattern};
    ChartData data;
    // The chart follows the boxes as they are typed; the page's 峰值能力 column is of the last
    // load. The title says which.
    data.title = trimmedName(allyName) + QStringLiteral("　成长预测（按页面上输入的值）");
    data.capName = QStringLiteral("职业上限（虚线）");
    data.font = dialogFont();
    data.levelAxis = QStringLiteral("等级");
    data.valueAxis = QStringLiteral("能力");
    data.lastLevel = 30;
    for (std::size_t s = 0; s < 5; ++s) {
        const auto stat = static_cast<std::size_t>(charid::kDataOfPageStat[s]);
        ChartCurve curve{QString::fromUtf8(names[s]), colors[s], patterns[s], {}};
        for (const core::ProjectionRow& row : rows)
            curve.levels.push_back(
                {row.level, row.range[stat].low, row.range[stat].high, row.cap[stat]});
        data.curves.push_back(std::move(curve));
    }
    return data;
}

// "a/b" with "png" becomes "a_b_成长预测.png". Trimming comes first, so a name of spaces alone counts
// as empty and falls back to "ally".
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
    const MakeChartPanel make = loadChartModule(&why);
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
    ++chartModule().windows;
    m_panel = make(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(lastChartSize());
    // A closed chart is freed, with the module, once the close is done; shown again before
    // that, it stays.
    m_release.setSingleShot(true);
    m_release.setInterval(0);
    connect(&m_release, &QTimer::timeout, this, &QObject::deleteLater);
}

CGrowthChart::~CGrowthChart() {
    // The panel's code is the module's: gone before the module may go.
    delete m_panel;
    --chartModule().windows;
    (new ModuleRelease)->deleteLater();
}

// Fills and redraws the chart but does not show the window; that is left to the caller. The name
// is kept apart from the data because the chart's title already has its suffix attached.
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
    // Cancelling returns false silently, whereas a failed write below also returns false but tells
    // the user.
    if (!chosen) return false;
    QString path = *chosen;
    // The extension decides nothing about the format, it is only completed: "a" becomes "a.png",
    // "a.PNG" stays, and "a.svg" saved as PNG becomes "a.svg.png".
    if (!path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        path += QLatin1Char('.') + extension;
    const bool saved = svg ? m_panel->saveSvg(path) : m_panel->savePng(path);
    if (!saved)
        ui().message(this, QString::fromUtf8(kChartNotSaved).arg(QDir::toNativeSeparators(path)));
    return saved;
}

// Right clicks on the chart arrive here because the panel's view declines context menus. exec()
// blocks until the menu closes, so the menu can live on the stack.
void CGrowthChart::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(kSavePngEntry), this, [this] { saveAs(false); });
    menu.addAction(QString::fromUtf8(kSaveSvgEntry), this, [this] { saveAs(true); });
    menu.exec(event->globalPos());
}

void CGrowthChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGrowthChart::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    lastChartSize() = size();
    m_release.start();
}

void CGrowthChart::showEvent(QShowEvent* event) {
    m_release.stop();
    QWidget::showEvent(event);
}

}  // namespace orvane::gui
