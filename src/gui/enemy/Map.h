#pragma once

#include <QImage>
#include <QPoint>
#include <optional>
#include <string>

#include "platform/Dialog.h"

namespace orvane::gui {

namespace mapid {
inline constexpr int kPicture = 1358;
}

inline constexpr int kChapterMaps = 41;

const DialogTemplate& mapTemplate();

// The map of chapter `chapter` (0–40): `programDir`/maps/NN.png or .bmp (NN the chapter's
// number, 01–41) where there is one, else the program's own.
QImage chapterMap(const std::string& programDir, int chapter);

// The chapter map window: a small tool window showing the map of the enemy page's current
// chapter, centred and clipped. Dragging the picture moves the window; closing only hides it.
class CMap : public Dialog {
    Q_OBJECT
public:
    CMap(std::string programDir, QWidget* owner);

    bool userMessage(int message) override;  // WM_MAP_CHAPTER: show the current chapter's map
    int shownChapter() const { return m_chapter; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_programDir;
    int m_chapter = 0;
    std::optional<QPoint> m_grab;  // where the picture was taken hold of, from the window's corner
};

}  // namespace orvane::gui
