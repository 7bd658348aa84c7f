// Draws the installed icons from the program's own icon drawing:
//
//   orvane_make_icons OUTDIR
//
// writes OUTDIR/hicolor/NxN/apps/orvane.png for N in 16 24 32 48 64 128 256 and
// OUTDIR/hicolor/scalable/apps/orvane.svg, the layout of the hicolor icon theme.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "gui/app/AppIcon.h"

// Both outputs go through paintAppIcon, once per raster size and once for the SVG; the first
// failed write ends the run with 1, leaving earlier icons in place.
int main(int argc, char** argv) {
    // Constructed before the argc check because Qt removes the options it recognises, such as
    // -platform, from argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane_make_icons OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // One arg() fills both %1 markers: 16 gives hicolor/16x16/apps.
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        out.mkpath(dir);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so clear it before painting.
        image.fill(Qt::transparent);
        {
            // The scope ends the painter before the image is saved.
            QPainter p(&image);
            orvane::gui::paintAppIcon(p, size);
        }
        if (!image.save(out.filePath(dir + QStringLiteral("/orvane.png")))) {
            std::fprintf(stderr, "orvane_make_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    out.mkpath(QStringLiteral("hicolor/scalable/apps"));
    QSvgGenerator svg;
    svg.setFileName(out.filePath(QStringLiteral("hicolor/scalable/apps/orvane.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Orvane"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "orvane_make_icons: cannot write the SVG icon\n");
        return 1;
    }
    orvane::gui::paintAppIcon(p, 256);
    // Ending the painter writes the SVG document out.
    p.end();
    return 0;
}
