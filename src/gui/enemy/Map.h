#pragma once

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <optional>
#include <string>

#include "gui/dialog/Dialog.h"

namespace orvane::gui {

namespace mapid {
inline constexpr int kPicture = 1358;
}

inline constexpr int kChapterMaps = 41;

const DialogTemplate& mapTemplate();

// The largest user map taken: its size is read from the file's header before anything is
// decoded, so that no file can make a chapter change slow or the editor's memory large.
inline constexpr QSize kLargestMap{4096, 4096};

// The map of chapter `chapter` (0–40): `programDir`/maps/NN.png or .bmp (NN the chapter's
// number, 01–41) where there is one that can be read and is at most `kLargestMap`, else the
// program's own. A user map passed over is said in `passedOver` (when given), in words.
QImage chapterMap(const std::string& programDir, int chapter, QString* passedOver = nullptr);

// The chapter map window: a small tool window showing the map of the enemy page's current
// chapter, centred and clipped. Dragging the picture moves the window; closing (the close
// box, Escape or Enter) only hides it. It opens beside its owner's window.
class CMap : public Dialog {
    Q_OBJECT
public:
    CMap(std::string programDir, QWidget* owner);

    bool userMessage(int message) override;  // WM_MAP_CHAPTER: show the current chapter's map
    int shownChapter() const { return m_chapter; }

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter hides the window, as Escape does
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_programDir;
    int m_chapter = 0;
    std::optional<QPoint> m_grab;  // where the picture was taken hold of, from the window's corner
    QSet<QString> m_toldAbout;     // the user maps passed over that the user was told of
};

}  // namespace orvane::gui
