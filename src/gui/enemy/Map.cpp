#include "gui/enemy/Map.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "gui/dialog/PictureCheck.h"
#include "gui/dialog/UiServices.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Enemy.h"

namespace orvane::gui {

const DialogTemplate& mapTemplate() {
    static const DialogTemplate t{
        161, "MAP", 333, 223, {{mapid::kPicture, ControlKind::Static, nullptr, 0, 0, 333, 223}}};
    return t;
}

QImage chapterMap(const std::string& programDir, int chapter, QString* passedOver) {
    const QString dir = QString::fromStdString(programDir) + QStringLiteral("/maps/");
    const QString number = QStringLiteral("%1").arg(chapter + 1, 2, 10, QLatin1Char('0'));
    for (const QString& name : {number + ".png", number + ".bmp"}) {
        const QString path = dir + name;
        if (!QFileInfo(path).isFile()) continue;
        QImageReader reader(path);
        const QSize size = reader.size();  // from the header only
        if (size.isValid() &&
            (size.width() > kLargestMap.width() || size.height() > kLargestMap.height())) {
            if (passedOver) {
                *passedOver = QStringLiteral(
                                  "地图 %1 的大小是 %2 × %3，超过了可显示的最大尺寸 %4 × "
                                  "%5，已改用程序自带的地图。")
                                  .arg(path)
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(kLargestMap.width())
                                  .arg(kLargestMap.height());
            }
            continue;
        }
        // A header that lies about the size still cannot make the decoder take more than this.
        reader.setAllocationLimit(kLargestMap.width() * kLargestMap.height() * 4 / (1024 * 1024) +
                                  1);
        QImage user = size.isValid() && inflatesWithinItsSize(path) ? reader.read() : QImage();
        if (!user.isNull()) return user;
        if (passedOver)
            *passedOver = QStringLiteral("地图 %1 无法读取，已改用程序自带的地图。").arg(path);
    }
    return QImage(QStringLiteral(":/maps/") + number + QStringLiteral(".png"));
}

CMap::CMap(std::string programDir, QWidget* owner)
    : Dialog(mapTemplate(), owner), m_programDir(std::move(programDir)) {
    // A small caption and no task-bar button, as a tool window has.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* picture = controlAs<QLabel>(mapid::kPicture);
    picture->setAlignment(Qt::AlignCenter);  // centred, never scaled: a larger map is clipped
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);  // the window takes the drag
    picture->setPixmap(QPixmap::fromImage(chapterMap(m_programDir, 0)));
}

bool CMap::userMessage(int message) {
    if (message != WM_MAP_CHAPTER) return false;
    m_chapter = currentChapter();
    QString passedOver;
    controlAs<QLabel>(mapid::kPicture)
        ->setPixmap(QPixmap::fromImage(chapterMap(m_programDir, m_chapter, &passedOver)));
    // Said once for each file, not at every chapter change.
    if (!passedOver.isEmpty() && !m_toldAbout.contains(passedOver)) {
        m_toldAbout.insert(passedOver);
        ui().message(this, passedOver);
    }
    return true;
}

void CMap::keyPressEvent(QKeyEvent* event) {
    // A dialog without buttons: Enter ends it as Escape does, which only hides it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        done(QDialog::Accepted);
        return;
    }
    Dialog::keyPressEvent(event);
}

void CMap::mousePressEvent(QMouseEvent* event) {
    // The whole picture is a handle: pressing anywhere on it drags the window.
    if (event->button() == Qt::LeftButton)
        m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    Dialog::mousePressEvent(event);
}

void CMap::mouseMoveEvent(QMouseEvent* event) {
    if (m_grab && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_grab);
    Dialog::mouseMoveEvent(event);
}

void CMap::mouseReleaseEvent(QMouseEvent* event) {
    m_grab.reset();
    Dialog::mouseReleaseEvent(event);
}

}  // namespace orvane::gui
