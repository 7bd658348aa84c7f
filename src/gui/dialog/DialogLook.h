#pragma once

#include <QProxyStyle>

class QApplication;
class QCoreApplication;

namespace orvane::gui {

// How the dialogs look, set once for the whole program: the style below, and Qt's own Chinese
// translation, so that standard buttons read 是/否/确定 and the file dialog is Chinese.
void installDialogLook(QApplication& app);
// Qt's own Chinese texts alone: what the command line's answers need before any window.
void installQtTranslation(QCoreApplication& app);

// The metrics the dialog templates were laid out for: a 12 px text line (at 96 dpi), check and
// radio squares of 12 px with 3 px before the caption, and group boxes whose frame runs
// through the middle of their title.
class DialogStyle : public QProxyStyle {
public:
    DialogStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole role = QPalette::NoRole) const override;
};

// Square of a check or radio box, and the gap between it and its caption, in pixels.
int indicatorSize();
int indicatorSpacing();

}  // namespace orvane::gui
