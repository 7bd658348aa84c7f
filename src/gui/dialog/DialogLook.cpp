#include "gui/dialog/DialogLook.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTranslator>
#include <cmath>

#include "gui/dialog/DialogUnits.h"

namespace orvane::gui {

namespace {

// The top of a full-width glyph lies this far above the baseline, in ems; the rest of the em
// lies below it. Fonts with tall lines (Noto CJK: 17 px for a 12 px em) are placed by their em,
// as the 12 px line of the templates' font would be.
constexpr double kEmAscent = 0.88;

int emPixels(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

}  // namespace

int indicatorSize() { return dialogUnitsToPixels(8); }

int indicatorSpacing() { return std::max(1, dialogUnitsToPixels(2)); }

DialogStyle::DialogStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DialogStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return indicatorSize();
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return indicatorSpacing();
        case PM_TabBarTabVSpace: {
            // Tabs as high as with a 12 px line, whatever the font's own line height.
            const QFont font = widget ? widget->font() : QApplication::font();
            const int extra = std::max(0, QFontMetrics(font).height() - emPixels(font));
            return std::max(2, QProxyStyle::pixelMetric(metric, option, widget) - extra);
        }
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect DialogStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl sub, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QFontMetrics metrics(widget ? widget->font() : QApplication::font());
    const int line =
        std::min(metrics.height(), emPixels(widget ? widget->font() : QApplication::font()) + 2);
    const QRect r = box->rect;
    const QRect label(r.left() + dialogUnitsToPixels(5), r.top(),
                      metrics.horizontalAdvance(box->text) + 2, line);
    switch (sub) {
        case SC_GroupBoxLabel:
            return box->text.isEmpty() ? QRect() : label;
        case SC_GroupBoxFrame:
            return r.adjusted(0, line / 2, 0, 0);
        case SC_GroupBoxContents:
            return r.adjusted(2, line, -2, -2);
        default:
            return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void DialogStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // The frame, broken where the title sits on its top line.
    const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    painter->save();
    QRegion clip(box->rect);
    if (!label.isEmpty()) clip -= label.adjusted(-2, 0, 2, 0);
    painter->setClipRegion(clip);
    // An etched frame: a dark line with a light one inside it (the base style's own frame
    // leaves room for the title above itself).
    const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
    painter->setPen(box->palette.color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(box->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->restore();
    if (!label.isEmpty()) {
        proxy()->drawItemText(painter, label,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                              box->state & State_Enabled, box->text, QPalette::WindowText);
    }
}

void DialogStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                               const QPalette& palette, bool enabled, const QString& text,
                               QPalette::ColorRole role) const {
    const QFontMetrics metrics(painter->font());
    const int em = emPixels(painter->font());
    if (metrics.height() <= em + 1 || text.contains(QLatin1Char('\n'))) {
        return QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    // Where Qt would put the baseline, and where the 12 px line of the templates puts it.
    double qtBaseline, wanted;
    if (flags & Qt::AlignTop) {
        qtBaseline = metrics.ascent();
        wanted = kEmAscent * em;
    } else if (flags & Qt::AlignBottom) {
        qtBaseline = rect.height() - metrics.descent();
        wanted = rect.height() - (1.0 - kEmAscent) * em;
    } else {
        qtBaseline = (rect.height() - metrics.height()) / 2.0 + metrics.ascent();
        wanted = (rect.height() - em) / 2.0 + kEmAscent * em;
    }
    const QRect moved = rect.translated(0, static_cast<int>(std::lround(wanted - qtBaseline)));
    QProxyStyle::drawItemText(painter, moved, flags | Qt::TextDontClip, palette, enabled, text,
                              role);
}

void installQtTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

void installDialogLook(QApplication& app) {
    QApplication::setStyle(new DialogStyle);
    // The dialogs' face everywhere: menus, message boxes, tool windows and the chart too, not
    // the system's sans face beside the pages' serif one. Menus and tool tips are named as
    // well, since a desktop's platform theme may give them fonts of their own.
    const QFont font = dialogFont();
    QApplication::setFont(font);
    for (const char* kind : {"QMenu", "QMenuBar", "QToolTip", "QMessageBox", "QHeaderView"})
        QApplication::setFont(font, kind);
    installQtTranslation(app);
}

}  // namespace orvane::gui
