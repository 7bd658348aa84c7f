#include "enemy/Map.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

#include "enemy/Enemy.h"
#include "platform/WindowMessages.h"

namespace orvane::gui {

const DialogTemplate& mapTemplate() {
    static const DialogTemplate t{161, "MAP", 333, 223, {{mapid::kPicture, ControlKind::Static, nullptr, 0, 0, 333, 223}}};
    return t;
}

QImage chapterMap(const std::string& programDir, int chapter) {
    const QString dir = QString::fromStdString(programDir) + QStringLiteral("/maps/");
    const QString number = QStringLiteral("%1").arg(chapter + 1, 2, 10, QLatin1Char('0'));
    for (const QString& name : {number + ".png", number + ".bmp"}) {
        if (!QFileInfo(dir + name).isFile()) continue;
        QImage user(dir + name);
        if (!user.isNull()) return user;
    }
    return QImage(QStringLiteral(":/maps/") + number + QStringLiteral(".png"));
}

CMap::CMap(std::string programDir, QWidget* owner)
    : Dialog(mapTemplate(), owner), m_programDir(std::move(programDir)) {
    // A small caption and no task-bar button, as a tool window has.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    move(0, 0);
    auto* picture = controlAs<QLabel>(mapid::kPicture);
    picture->setAlignment(Qt::AlignCenter);  // centred, never scaled: a larger map is clipped
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);  // the window takes the drag
    picture->setPixmap(QPixmap::fromImage(chapterMap(m_programDir, 0)));
}

bool CMap::userMessage(int message) {
    if (message != WM_MAP_CHAPTER) return false;
    m_chapter = currentChapter();
    controlAs<QLabel>(mapid::kPicture)->setPixmap(QPixmap::fromImage(chapterMap(m_programDir, m_chapter)));
    return true;
}

void CMap::mousePressEvent(QMouseEvent* event) {
    // The whole picture is a handle: pressing anywhere on it drags the window.
    if (event->button() == Qt::LeftButton) m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    Dialog::mousePressEvent(event);
}

void CMap::mouseMoveEvent(QMouseEvent* event) {
    if (m_grab && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - *m_grab);
    Dialog::mouseMoveEvent(event);
}

void CMap::mouseReleaseEvent(QMouseEvent* event) {
    m_grab.reset();
    Dialog::mouseReleaseEvent(event);
}

}  // namespace orvane::gui
