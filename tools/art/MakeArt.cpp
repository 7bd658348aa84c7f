// Draws the program's own portrait and picker art: run by the build, which embeds the PNG
// files it writes. Every portrait is a bust whose colours, hair, headgear and crest follow from
// its number, with the number small in a corner, so that neighbours are told apart at a glance.
//
//   orvane_make_art OUTDIR
//
// writes into OUTDIR/art the portrait sheet (1200 × 3225: 16 × 43 cells of 75 × 75) as its rows of
// cells portraits/00.png … 42.png (1200 × 75 each), thumbnails.png (480
// × 1440: three pages of 16 × 16 cells of 30 × 30), arrow_up.png and arrow_down.png (12 frames of
// 30 × 60: 0–9 an animation, 10 and 11 blank), pages.png (the digits 0, 1, 2 in frames of
// 30 × 60), bar.png (30 × 360) and into OUTDIR/maps the 41 chapter maps 01.png … 41.png: 8-bit
// palette battlefields of 203–500 × 163–335 pixels whose numbered markers follow the entries of the
// demo EnemyList.txt, coloured by numbering series.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/demo/DemoEnemies.h"
#include "core/lists/NameLists.h"

namespace {

// 687 portraits fill 42 rows of 16 (672) and 15 cells of a 43rd, which is where the row count 43
// in main comes from; one cell of the sheet stays empty.
constexpr int kPortraits = 687;
constexpr int kCell = 75, kThumb = 30, kColumns = 16;

// Digits in a 3 × 5 grid, drawn with squares: no font is needed to build the art.
constexpr const char* kDigitRows[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
};

// Each digit is 3 squares wide with a gap of one, so x moves on by 4 * scale; at scale 2 a digit
// is 6 × 10 pixels. The text must hold decimal digits only, as digitValue() gives -1 for anything
// else and d indexes the table.
void drawDigits(QPainter& p, int x, int y, const QString& text, int scale, const QColor& colour) {
    for (const QChar c : text) {
        const int d = c.digitValue();
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (kDigitRows[d][row][col] == '#')
                    p.fillRect(x + col * scale, y + row * scale, scale, scale, colour);
            }
        }
        x += 4 * scale;
    }
}

// A small deterministic mix, so that neighbouring numbers differ in every trait.
std::uint32_t mix(std::uint32_t n, std::uint32_t salt) {
    // Unsigned arithmetic wraps, so the result is the same on every run. The shifts fold high bits
    // into the low ones, on which the remainder in pick() depends.
    std::uint32_t x = n * 0x9E3779B1u + salt * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}
// Gives 0 to choices - 1, so choices must be above zero. The same n and salt give the same answer
// again, which is why each trait of a portrait has a salt of its own.
int pick(int n, int salt, int choices) {
    return static_cast<int>(mix(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(salt)) %
                            static_cast<std::uint32_t>(choices));
}

// The sizes of these palettes are repeated as literals in the pick() calls of portrait() (5, 8, 4
// and 4): shortening one without its call would index past the end.
const QColor kSkins[] = {
    {250, 224, 196}, {236, 196, 160}, {204, 156, 116}, {150, 104, 72}, {255, 236, 220}};
const QColor kHair[] = {{30, 28, 32},    {96, 60, 32},  {226, 190, 90}, {170, 50, 30},
                        {200, 200, 210}, {50, 80, 170}, {60, 130, 70},  {120, 60, 140}};
const QColor kEyes[] = {{40, 80, 160}, {60, 120, 60}, {90, 50, 30}, {150, 30, 40}};
const QColor kMetals[] = {{232, 196, 64}, {200, 204, 214}, {190, 60, 50}, {90, 160, 210}};

// Paints from back to front, so the order of the steps decides what hides what. Pen and brush stay
// set from one step to the next, and a step that needs no outline relies on the last Qt::NoPen.
QImage portrait(int n) {
    QImage img(kCell, kCell, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Background: a hue of its own, darker towards the bottom.
    const int hue = (n * 47) % 360;
    // 47 and 360 share no factor, so a hue comes back only after 360 numbers, and neighbours lie
    // 47 degrees apart: 7 gives 329, 8 gives 376 % 360 = 16.
    QLinearGradient sky(0, 0, 0, kCell);
    sky.setColorAt(0, QColor::fromHsv(hue, 70, 235));
    sky.setColorAt(1, QColor::fromHsv(hue, 140, 140));
    p.fillRect(img.rect(), sky);

    const QColor skin = kSkins[pick(n, 1, 5)];
    const QColor hair = kHair[pick(n, 2, 8)];
    const QColor armour =
        QColor::fromHsv((n * 97 + 40) % 360, 60 + pick(n, 3, 3) * 60, 90 + pick(n, 4, 3) * 50);
    const QColor metal = kMetals[pick(n, 5, 4)];
    // Taken straight from the number, not from pick(), so two neighbours never share a style. The
    // switch below has a case for each of the values 0 to 6.
    const int style = n % 7;
    const int faceWidth = 22 + 2 * pick(n, 6, 4);
    const double cx = 37.5;

    // Shoulders and chest, with pauldrons on some.
    QPainterPath body;
    // The outline mirrors about cx: the x values pair up to 75 (6 and 69, 8 and 67, 22 and 53).
    // Closing it runs along the bottom edge of the cell.
    body.moveTo(6, kCell);
    body.cubicTo(8, 56, 22, 52, cx, 52);
    body.cubicTo(53, 52, 67, 56, 69, kCell);
    body.closeSubpath();
    p.setPen(QPen(armour.darker(160), 1.2));
    p.setBrush(armour);
    p.drawPath(body);
    if (pick(n, 7, 2)) {
        p.setBrush(armour.lighter(130));
        p.drawEllipse(QRectF(4, 56, 18, 12));
        p.drawEllipse(QRectF(53, 56, 18, 12));
    }
    // Neck and head.
    p.setPen(Qt::NoPen);
    // The neck spans y 42 to 54, overlapping both the shoulders, whose top is at 52, and the head,
    // which ends at 46 and is drawn later, so no background shows between them.
    p.setBrush(skin.darker(112));
    p.drawRect(QRectF(cx - 5, 42, 10, 12));
    const QRectF head(cx - faceWidth / 2.0, 16, faceWidth, 30);
    // Long hair falls behind the head.
    if (style == 1 || style == 6) {
        // Must come before the head, which then covers all but the rim. Style 1 reaches down to y
        // 54, style 6 only to 44.
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(head.left() - 4, 14, head.width() + 8, style == 1 ? 40 : 30), 8,
                          8);
    }
    p.setPen(QPen(skin.darker(140), 1));
    p.setBrush(skin);
    p.drawEllipse(head);
    p.setPen(Qt::NoPen);

    // Hair or headgear.
    switch (style) {
        case 0:  // short
        case 1:  // long
        case 6:  // bun
            p.setBrush(hair);
            // Qt counts arc angles in sixteenths of a degree, so 0 and 180 * 16 keep the upper
            // half: the hair ends in a flat edge at y 23, the middle of the rectangle.
            p.drawChord(QRectF(head.left() - 2, 12, head.width() + 4, 22), 0, 180 * 16);
            if (style == 6) p.drawEllipse(QRectF(cx - 6, 6, 12, 10));
            break;
        case 2: {  // spiky
            p.setBrush(hair);
            QPainterPath spikes;
            spikes.moveTo(head.left() - 3, 26);
            // Six spikes, their tips alternating between y 10 and 15, each followed by a drop to
            // 24. With a face 24 wide, x starts at 22.5 and grows by 6, so the first tip is at
            // 20.5 and the second at 26.5.
            for (int i = 0; i <= 5; ++i) {
                const double x = head.left() - 3 + (head.width() + 6) * i / 5.0;
                spikes.lineTo(x - 2, 10 + (i % 2) * 5);
                spikes.lineTo(x + 2, 24);
            }
            spikes.lineTo(head.right() + 3, 26);
            spikes.closeSubpath();
            p.drawPath(spikes);
            break;
        }
        case 3: {  // helmet with a plume
            p.setBrush(metal.darker(110));
            p.drawChord(QRectF(head.left() - 3, 11, head.width() + 6, 28), 0, 180 * 16);
            // The brim covers the flat lower edge of the half ellipse, which lies at y 25, and
            // ends at 27, above the eyes.
            p.fillRect(QRectF(head.left() - 3, 24, head.width() + 6, 3), metal.darker(150));
            p.setBrush(hair);
            p.drawEllipse(QRectF(cx - 3, 3, 6, 12));
            break;
        }
        case 4: {  // hood
            p.setBrush(armour.darker(130));
            QPainterPath hood;
            hood.addEllipse(QRectF(head.left() - 6, 10, head.width() + 12, 44));
            QPainterPath face;
            // The opening is cut out of the hood, so the head painted earlier shows through it; a
            // plain ellipse would cover the face.
            face.addEllipse(head.adjusted(2, 4, -2, 0));
            p.drawPath(hood.subtracted(face));
            break;
        }
        case 5:  // bald with a beard
            p.setBrush(hair);
            // Starting at 180 degrees keeps the lower half, so the beard fills y 37 to 48. The
            // mouth would lie on it at 39 and is left out for this style further down.
            p.drawChord(QRectF(head.left() + 1, 26, head.width() - 2, 22), 180 * 16, 180 * 16);
            break;
    }
    // A circlet on some.
    if (style != 3 && style != 4 && pick(n, 8, 3) == 0)
        p.fillRect(QRectF(head.left(), 22, head.width(), 2.5), metal);

    // Eyes and mouth.
    const QColor eye = kEyes[pick(n, 9, 4)];
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(cx - 8, 29, 6, 4));
    p.drawEllipse(QRectF(cx + 2, 29, 6, 4));
    // Each iris shares the centre of its white, 5 pixels to either side of cx and at y 31.
    p.setBrush(eye);
    p.drawEllipse(QRectF(cx - 6.5, 29.5, 3, 3));
    p.drawEllipse(QRectF(cx + 3.5, 29.5, 3, 3));
    if (style != 5) {
        p.setPen(QPen(skin.darker(170), 1.2));
        p.drawLine(QPointF(cx - 3, 39), QPointF(cx + 3, 39));
        p.setPen(Qt::NoPen);
    }

    // The crest on the chest.
    p.setBrush(metal);
    p.setPen(QPen(metal.darker(170), 1));
    const QPointF c(cx, 64);
    switch (pick(n, 10, 5)) {
        case 0:
            p.drawEllipse(c, 5, 5);
            break;
        case 1:
            p.drawPolygon(QPolygonF(
                {c + QPointF(0, -6), c + QPointF(6, 0), c + QPointF(0, 6), c + QPointF(-6, 0)}));
            break;
        case 2:
            p.drawPolygon(QPolygonF({c + QPointF(0, -6), c + QPointF(6, 5), c + QPointF(-6, 5)}));
            break;
        case 3:
            p.drawRect(QRectF(c.x() - 1.5, c.y() - 6, 3, 12));
            p.drawRect(QRectF(c.x() - 6, c.y() - 1.5, 12, 3));
            break;
        case 4:
            p.drawRect(QRectF(c.x() - 7, c.y() - 2, 14, 4));
            break;
    }

    // Frame and number.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 48));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen makes the outline one pixel larger than the rectangle, hence kCell - 1 to
    // keep the right and bottom lines inside the image.
    p.drawRect(0, 0, kCell - 1, kCell - 1);
    const QString number = QString::number(n);
    // Four squares of 2 pixels per digit, less the gap after the last: "686" gives 4 * 3 * 2 - 2 =
    // 22. The panel then covers x 49 to 73 and leaves the frame line at 74 visible.
    const int width = 4 * static_cast<int>(number.size()) * 2 - 2;
    p.fillRect(kCell - width - 4, kCell - 14, width + 3, 13, QColor(20, 20, 28, 200));
    drawDigits(p, kCell - width - 2, kCell - 12, number, 2, QColor(250, 250, 240));
    return img;
}

const QColor kBar(58, 72, 104);

QImage arrows(bool up) {
    QImage img(12 * 30, 60, QImage::Format_RGB32);
    img.fill(kBar);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Ten steps make one full turn, so frame 9 leads smoothly back to frame 0. Frame 0 is
    // brightest (glow 255) and frame 5 dimmest (170); the arrow drifts at most 4 pixels and stays
    // within its own 30-pixel frame.
    for (int f = 0; f < 10; ++f) {
        const double phase = 2 * M_PI * f / 10.0;
        const double shift = 4 * std::sin(phase) * (up ? -1 : 1);
        const int glow = static_cast<int>(170 + 85 * (0.5 + 0.5 * std::cos(phase)));
        const double x = f * 30 + 15, y = 30 + shift;
        QPolygonF tri = up ? QPolygonF({{x, y - 12}, {x + 11, y + 8}, {x - 11, y + 8}})
                           : QPolygonF({{x, y + 12}, {x + 11, y - 8}, {x - 11, y - 8}});
        p.setBrush(QColor(glow, glow, 120 + glow / 3));
        p.drawPolygon(tri);
    }
    return img;  // frames 10 and 11 stay blank
}

QImage pageDigits() {
    QImage img(90, 60, QImage::Format_RGB32);
    img.fill(kBar);
    QPainter p(&img);
    for (int d = 0; d < 3; ++d) {
        // A digit at scale 4 is 12 × 20 pixels, so offsets of 6 and 8 from the corner of this 24 ×
        // 36 panel centre it.
        p.fillRect(d * 30 + 3, 12, 24, 36, QColor(230, 226, 200));
        drawDigits(p, d * 30 + 9, 20, QString::number(d), 4, QColor(40, 40, 60));
    }
    return img;
}

QImage bar() {
    QImage img(30, 360, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient runs across the width only, lightest in the middle, where the dark line takes
    // the two central columns, 14 and 15.
    QLinearGradient g(0, 0, 30, 0);
    g.setColorAt(0, kBar.darker(130));
    g.setColorAt(0.5, kBar.lighter(120));
    g.setColorAt(1, kBar.darker(130));
    p.fillRect(img.rect(), g);
    p.fillRect(14, 0, 2, 360, kBar.darker(170));
    return img;
}

// The entries of every chapter of the demo EnemyList.txt: their number and numbering series.
struct Marker {
    // number counts from 1 within its series; series is 0 to 2 and indexes kSeriesColours.
    int number, series;
};
// Walks the list in two states: chapter < 0 looks for a line equal to a chapter name and skips the
// others, chapter >= 0 collects entries. The result has one element per chapter name, in that
// order, and it is empty for a chapter without entries.
std::vector<std::vector<Marker>> chapterMarkers() {
    const std::vector<std::string> lines = orvane::core::demoEnemyListLines();
    const auto& chapters = orvane::core::chapterNames();
    std::vector<std::vector<Marker>> out(chapters.size());
    int chapter = -1, series = 0;
    int counters[3] = {0, 0, 0};
    for (const std::string& line : lines) {
        if (chapter < 0) {
            for (std::size_t c = 0; c < chapters.size(); ++c) {
                if (chapters[c] == line) chapter = static_cast<int>(c);
            }
            series = 0;
            counters[0] = counters[1] = counters[2] = 0;
            continue;
        }
        if (line == "////////") {
            chapter = -1;
        } else if (line == "////" || line == "/////" || line == "//////") {
            // The slash count picks the series: 4 gives 0, 5 gives 1, 6 gives 2. The counters are
            // kept, so going back to a series continues its numbering: three entries, "/////", two
            // entries, "////" and one more give 1 2 3, then 1 2, then 4.
            series = static_cast<int>(line.size()) - 4;
        } else {
            out[static_cast<std::size_t>(chapter)].push_back({++counters[series], series});
        }
    }
    return out;
}

const QColor kSeriesColours[3] = {{210, 40, 40}, {40, 90, 210}, {160, 60, 190}};

QImage chapterMap(int chapter, const std::vector<Marker>& markers) {
    // The remainders keep the width in 203 to 500 and the height in 163 to 335. Chapter 4 gives
    // 203 + 388 % 298 = 293 by 163 + 244 % 173 = 234.
    const int w = 203 + (chapter * 97) % 298, h = 163 + (chapter * 61) % 173;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = chapter + 1;
    // Grass, or sand for a few chapters, with patches of forest and a few hills.
    const bool desert = n % 9 == 4;
    img.fill(desert ? QColor(222, 200, 140) : QColor(120, 170, 90));
    p.setPen(Qt::NoPen);
    // 6 to 13 clumps of five ellipses scattered around a centre; what falls beyond the edge is
    // clipped by the painter.
    for (int i = 0; i < 6 + pick(n, 20, 8); ++i) {
        p.setBrush(desert ? QColor(200, 176, 110) : QColor(60, 120, 60));
        const QPointF c(pick(n, 30 + i, w), pick(n, 50 + i, h));
        for (int j = 0; j < 5; ++j)
            p.drawEllipse(
                c + QPointF(pick(n, 70 + 7 * i + j, 30) - 15, pick(n, 90 + 7 * i + j, 24) - 12), 9,
                8);
    }
    for (int i = 0; i < 2 + pick(n, 21, 3); ++i) {
        const double x = pick(n, 110 + i, w), y = pick(n, 130 + i, h);
        p.setBrush(QColor(140, 110, 80));
        p.drawPolygon(QPolygonF({{x, y - 18}, {x + 20, y + 10}, {x - 20, y + 10}}));
        // The snow cap shares the peak. Nine pixels down, the slope is about 6.4 wide on each side
        // (20 * 9 / 28), so a cap of 6 stays inside it.
        p.setBrush(QColor(240, 240, 245));
        p.drawPolygon(QPolygonF({{x, y - 18}, {x + 6, y - 9}, {x - 6, y - 9}}));
    }
    // A river across, a road along it.
    QPainterPath river;
    river.moveTo(0, h * (0.2 + 0.1 * pick(n, 22, 5)));
    river.cubicTo(w * 0.3, pick(n, 23, h), w * 0.6, pick(n, 24, h), w,
                  h * (0.3 + 0.1 * pick(n, 25, 5)));
    // The path is open, but a brush would still fill the area between the curve and its chord, and
    // one is left over from the hills.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 120, 200), 7 + pick(n, 26, 5), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    p.setPen(QPen(QColor(190, 160, 110), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river.translated(0, 16));
    // Villages: houses with roofs.
    p.setPen(QPen(QColor(60, 40, 30), 1));
    for (int i = 0; i < 3 + pick(n, 27, 4); ++i) {
        // Leaving out the last 20 pixels keeps the house, which reaches x + 16 and y + 16, inside
        // the right and bottom edges.
        const double x = pick(n, 150 + i, w - 20), y = pick(n, 170 + i, h - 20);
        p.setBrush(QColor(230, 220, 200));
        p.drawRect(QRectF(x, y + 6, 14, 10));
        p.setBrush(QColor(170, 60, 40));
        p.drawPolygon(QPolygonF({{x - 2, y + 6}, {x + 7, y}, {x + 16, y + 6}}));
    }
    // The markers, on a jittered grid so that they do not overlap.
    const int columns = std::max(1, (w - 20) / 24), rows = std::max(1, (h - 24) / 24);
    std::vector<bool> used(static_cast<std::size_t>(columns * rows));
    // Stopping at used.size() guarantees a free cell for each marker drawn; without it the probing
    // loop below would never end on a full grid. Markers beyond that number are not drawn.
    for (std::size_t m = 0; m < markers.size() && m < used.size(); ++m) {
        int cell = pick(n, 200 + static_cast<int>(m), columns * rows);
        while (used[static_cast<std::size_t>(cell)]) cell = (cell + 1) % (columns * rows);
        // A taken cell passes the marker on to the next free one, wrapping at the end: with 35
        // cells, 34 is followed by 0. Column and row are the remainder and quotient by columns, so
        // with 7 columns cell 9 is column 2, row 1.
        used[static_cast<std::size_t>(cell)] = true;
        const QPointF c(14 + (cell % columns) * 24 + pick(n, 400 + static_cast<int>(m), 6),
                        14 + (cell / columns) * 24 + pick(n, 600 + static_cast<int>(m), 6));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(kSeriesColours[markers[m].series]);
        p.drawEllipse(c, 10, 10);
        const QString number = QString::number(markers[m].number);
        // As in portrait(): two digits are 14 pixels wide and 10 high, so starting 7 left of and 5
        // above the centre puts them in the middle of the disc.
        const int width = 4 * static_cast<int>(number.size()) * 2 - 2;
        p.setRenderHint(QPainter::Antialiasing, false);
        drawDigits(p, static_cast<int>(c.x()) - width / 2, static_cast<int>(c.y()) - 5, number, 2,
                   Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
    }
    // Painting is done in RGB32, since QPainter cannot draw on an indexed image, and has to end
    // before the finished pixels are converted.
    p.end();
    // Stored as the game stores its maps: 8-bit palette pictures.
    return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// The directory must exist, as QImage::save() creates none. For PNG the quality only sets the
// compression: a low value such as 9 means a smaller file, not a poorer picture.
bool save(const QImage& image, const QString& dir, const char* name) {
    const QString path = dir + "/" + name;
    if (image.save(path, "PNG", 9)) return true;
    std::fprintf(stderr, "orvane_make_art: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which picks its platform plugin then;
    // offscreen lets the build run this without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object, which takes the options Qt knows out of argc and argv.
    // Wrong usage returns 2, a failed write 1.
    if (argc != 2) {
        std::fputs("usage: orvane_make_art OUTDIR\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString dir = root + "/art";
    QDir().mkpath(dir);

    QImage sheet(kColumns * kCell, 43 * kCell, QImage::Format_RGB32);
    sheet.fill(QColor(64, 64, 64));  // cells without a portrait
    QImage thumbs(kColumns * kThumb, 3 * 16 * kThumb, QImage::Format_RGB32);
    thumbs.fill(QColor(64, 64, 64));
    {
        // The block ends both painters before the sheets are copied and saved below.
        QPainter ps(&sheet), pt(&thumbs);
        pt.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int n = 0; n < kPortraits; ++n) {
            const QImage face = portrait(n);
            ps.drawImage((n % kColumns) * kCell, (n / kColumns) * kCell, face);
            const QImage small =
                face.scaled(kThumb, kThumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // 480 is one page of 16 rows of 30. Portrait 300 is on page 1, row 44 / 16 = 2, column
            // 12, so it lands at x 360, y 480 + 60 = 540.
            pt.drawImage((n % kColumns) * kThumb, (n / 256) * 480 + ((n % 256) / kColumns) * kThumb,
                         small);
        }
    }
    // The portrait sheet as its 43 rows of cells, one file each, so that the editor decodes only
    // the row of the portrait it draws.
    QDir().mkpath(dir + "/portraits");
    // Once a save fails, the && chains skip the remaining ones, so a single message is printed.
    bool ok = true;
    for (int row = 0; row < 43; ++row) {
        const QString name = QString::asprintf("portraits/%02d.png", row);
        ok = ok && save(sheet.copy(0, row * kCell, kColumns * kCell, kCell), dir,
                        name.toUtf8().constData());
    }
    ok = ok && save(thumbs, dir, "thumbnails.png") && save(arrows(true), dir, "arrow_up.png") &&
         save(arrows(false), dir, "arrow_down.png") && save(pageDigits(), dir, "pages.png") &&
         save(bar(), dir, "bar.png");
    if (!ok) return 1;
    QDir().mkpath(root + "/maps");
    // Indexed by chapter from 0 to 40 below, so chapterNames() must hold at least 41 names.
    const auto markers = chapterMarkers();
    for (int c = 0; c < 41; ++c) {
        // Files count from 1 and are padded to two digits: c = 0 writes maps/01.png.
        const QString name = QStringLiteral("maps/%1.png").arg(c + 1, 2, 10, QLatin1Char('0'));
        if (!save(chapterMap(c, markers[static_cast<std::size_t>(c)]), root, qPrintable(name)))
            return 1;
    }
    return 0;
}
