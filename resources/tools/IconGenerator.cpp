// Draws every picture of the resource tree and the bundled sample page.
//
//   glyphmark_icons <image folder> [<sample folder>]
//
// Tool-bar icons are drawn on a 32 x 32 grid and shown at 16 x 16, so strokes
// stay at least two grid units wide. Cursors keep their hot spot where the
// view expects it: the tip at (0, 0) for the tool cursors, the centre for the
// rotating cursor.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// One palette for the whole set.
const QColor ink(0x27, 0x31, 0x45);          // outlines
const QColor blueLight(0x74, 0xb1, 0xf5);
const QColor blueDark(0x2a, 0x69, 0xc4);
const QColor glass(0xe6, 0xf1, 0xff);
const QColor amberLight(0xff, 0xd7, 0x6e);
const QColor amberDark(0xe3, 0x9d, 0x1c);
const QColor amberInk(0x8a, 0x55, 0x07);
const QColor red(0xd9, 0x4b, 0x45);
const QColor redDark(0xa8, 0x2b, 0x27);

using Drawing = std::function<void(QPainter &)>;

// Draws on a size x size canvas whose coordinates run from 0 to `grid`.
QImage render(int size, double grid, const Drawing &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / grid, size / grid);
    draw(p);
    p.end();
    return image;
}

QLinearGradient vertical(double top, double bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &fill,
                  const QColor &outline, double width = 1.6)
{
    p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath polygonPath(const QVector<QPointF> &points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath mirrored(const QPainterPath &path, double grid = 32)
{
    return QTransform(-1, 0, 0, 1, grid, 0).map(path);
}

// ---- navigation -----------------------------------------------------------

QPainterPath rightArrow()
{
    return polygonPath({{4.5, 12.5}, {16, 12.5}, {16, 5}, {28, 16}, {16, 27}, {16, 19.5}, {4.5, 19.5}});
}

void drawNext(QPainter &p)
{
    fillOutlined(p, rightArrow(), vertical(5, 27, blueLight, blueDark), ink);
}

void drawPrevious(QPainter &p)
{
    fillOutlined(p, mirrored(rightArrow()), vertical(5, 27, blueLight, blueDark), ink);
}

// ---- rotation -------------------------------------------------------------

// A thick arc ending in an arrow head; the arc runs clockwise on screen.
QPainterPath clockwiseArrow(QPointF centre, double radius, double startDeg, double sweepDeg,
                            double thickness, double head)
{
    QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, -sweepDeg);

    QPainterPathStroker stroker;
    stroker.setWidth(thickness);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath shape = stroker.createStroke(arc);

    // On screen (y down) a point at angle a moves clockwise along (sin a, cos a).
    const double end = qDegreesToRadians(startDeg - sweepDeg);
    const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    const QPointF t(qSin(end), qCos(end));
    const QPointF n(-t.y(), t.x());
    QPainterPath arrow = polygonPath({tip + t * head * 0.95, tip + n * head, tip - n * head});

    return shape.united(arrow).simplified();
}

void drawRotateCw(QPainter &p)
{
    const QPainterPath path = clockwiseArrow({15, 17}, 9.5, -35, 235, 4.6, 6.8);
    fillOutlined(p, path, vertical(4, 28, blueLight, blueDark), ink, 1.4);
}

void drawRotateCc(QPainter &p)
{
    const QPainterPath path = mirrored(clockwiseArrow({15, 17}, 9.5, -35, 235, 4.6, 6.8));
    fillOutlined(p, path, vertical(4, 28, blueLight, blueDark), ink, 1.4);
}

// ---- view -----------------------------------------------------------------

void drawScreen(QPainter &p, const QRectF &r)
{
    QPainterPath screen;
    screen.addRoundedRect(r, 2.5, 2.5);
    fillOutlined(p, screen, vertical(r.top(), r.bottom(), QColor(0xff, 0xff, 0xff), glass), ink, 1.8);
}

void drawFullscreen(QPainter &p)
{
    drawScreen(p, QRectF(3.5, 5.5, 25, 21));
    // four arrows pushing the corners outwards
    const QPointF c(16, 16);
    const QPointF corners[] = {{6.5, 8.5}, {25.5, 8.5}, {6.5, 23.5}, {25.5, 23.5}};
    for (const QPointF &corner : corners) {
        const QPointF d = corner - c;
        const double len = qSqrt(d.x() * d.x() + d.y() * d.y());
        const QPointF u = d / len;
        const QPointF n(-u.y(), u.x());
        const QPointF base = corner - u * 5.5;
        QPainterPath head = polygonPath({corner, base + n * 3.6, base - n * 3.6});
        p.setPen(QPen(blueDark, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + u * 2.5, base);
        fillOutlined(p, head, blueDark, blueDark, 0.8);
    }
}

void drawLens(QPainter &p)
{
    // handle first, so the ring covers its end
    p.setPen(QPen(ink, 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27.5, 27.5));
    p.setPen(QPen(QColor(0x5a, 0x67, 0x80), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(26.8, 26.8));

    QRadialGradient shine(QPointF(10, 9), 12);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, glass);
    p.setBrush(shine);
    p.setPen(QPen(ink, 2.6));
    p.drawEllipse(QPointF(13, 13), 10, 10);
}

void drawZoomReset(QPainter &p)
{
    drawLens(p);
    // the whole page fitted into the lens
    QPainterPath page;
    page.addRoundedRect(QRectF(8.2, 8.6, 9.6, 8.8), 1, 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(blueDark, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(page);
}

void drawZoom100(QPainter &p)
{
    drawLens(p);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    p.setFont(font);
    p.setPen(blueDark);
    p.drawText(QRectF(3, 3, 20, 20), Qt::AlignCenter, "1:1");
}

// ---- application icon (window, desktop menu) -----------------------------

// One list of shapes gives the PNGs of every size and the scalable SVG, so
// the desktop shows the same picture however large.
struct Shape {
    QPainterPath path;
    QColor fill;        // invalid: not filled
    QColor fillBottom;  // valid: a vertical gradient from fill down to this
    QColor stroke;      // invalid: no outline
    double width = 1.0;
};

QPainterPath roundedRect(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

std::vector<Shape> appIconShapes()
{
    std::vector<Shape> shapes;
    const QColor lineGrey(0x9a, 0xa5, 0xb8);

    // A scanned page with its corner turned down.
    QPainterPath sheet;
    sheet.moveTo(6, 3);
    sheet.lineTo(21, 3);
    sheet.lineTo(27, 9);
    sheet.lineTo(27, 29);
    sheet.lineTo(6, 29);
    sheet.closeSubpath();
    shapes.push_back({sheet, QColor(0xfd, 0xfe, 0xff), QColor(0xe2, 0xe8, 0xf2), ink, 1.2});
    shapes.push_back({polygonPath({{21, 3}, {21, 9}, {27, 9}}), QColor(0xcf, 0xd7, 0xe4), QColor(), ink, 1.0});

    // Its lines of words.
    const struct { double y; std::vector<std::pair<double, double>> words; } rows[] = {
        {8.0, {{9, 14}, {15.5, 19}}},
        {12.5, {{9, 13}, {14.5, 20}, {21.5, 24}}},
        {17.0, {{9, 16}, {17.5, 24}}},
        {21.5, {{9, 12}, {13.5, 19}, {20.5, 24}}},
        {26.0, {{9, 15}, {16.5, 20}}},
    };
    for (const auto &row : rows)
        for (const auto &word : row.words)
            shapes.push_back({roundedRect(QRectF(word.first, row.y - 0.9, word.second - word.first, 1.8), 0.9),
                              lineGrey, QColor(), QColor(), 0});

    // One word picked for labelling: its region with the handles of an edit.
    const QRectF picked(13.3, 14.6, 11.9, 4.8);
    shapes.push_back({rectPath(picked), QColor(0x74, 0xb1, 0xf5, 0x55), QColor(), blueDark, 1.3});
    for (const QPointF &corner : {picked.topLeft(), picked.topRight(), picked.bottomLeft(), picked.bottomRight()})
        shapes.push_back({rectPath(QRectF(corner - QPointF(1.2, 1.2), QSizeF(2.4, 2.4))), Qt::white, QColor(),
                          blueDark, 0.9});
    // A second region of another content type.
    shapes.push_back({rectPath(QRectF(7.6, 19.3, 5.8, 4.4)), QColor(), QColor(), amberDark, 1.1});
    return shapes;
}

void drawAppIcon(QPainter &p)
{
    for (const Shape &shape : appIconShapes()) {
        if (!shape.fill.isValid()) {
            p.setBrush(Qt::NoBrush);
        } else if (shape.fillBottom.isValid()) {
            const QRectF box = shape.path.boundingRect();
            p.setBrush(vertical(box.top(), box.bottom(), shape.fill, shape.fillBottom));
        } else {
            p.setBrush(shape.fill);
        }
        if (shape.stroke.isValid())
            p.setPen(QPen(shape.stroke, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.drawPath(shape.path);
    }
}

QString svgColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString svgNumber(double v)
{
    return QString::number(v, 'g', 6);
}

QString svgPath(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = svgNumber(e.x) + ' ' + svgNumber(e.y);
        if (e.isMoveTo()) {
            d += (d.isEmpty() ? "M" : " Z M") + xy;
        } else if (e.isLineTo()) {
            d += " L" + xy;
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += " C" + xy + ' ' + svgNumber(c2.x) + ' ' + svgNumber(c2.y) + ' ' + svgNumber(end.x) + ' '
                 + svgNumber(end.y);
            i += 2;
        }
    }
    return d + " Z";
}

QByteArray appIconSvg()
{
    QString svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    QString defs;
    QString body;
    int gradients = 0;
    for (const Shape &shape : appIconShapes()) {
        QString fill = "none";
        if (shape.fill.isValid() && shape.fillBottom.isValid()) {
            const QRectF box = shape.path.boundingRect();
            const QString id = QString("g%1").arg(++gradients);
            defs += QString("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" "
                            "x2=\"0\" y2=\"%3\"><stop offset=\"0\" stop-color=\"%4\"/>"
                            "<stop offset=\"1\" stop-color=\"%5\"/></linearGradient>\n")
                        .arg(id, svgNumber(box.top()), svgNumber(box.bottom()), svgColor(shape.fill),
                             svgColor(shape.fillBottom));
            fill = "url(#" + id + ")";
        } else if (shape.fill.isValid()) {
            fill = svgColor(shape.fill);
            if (shape.fill.alpha() != 255)
                fill += "\" fill-opacity=\"" + svgNumber(shape.fill.alphaF());
        }
        body += "  <path d=\"" + svgPath(shape.path) + "\" fill=\"" + fill + '"';
        if (shape.stroke.isValid())
            body += " stroke=\"" + svgColor(shape.stroke) + "\" stroke-width=\"" + svgNumber(shape.width)
                    + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        body += "/>\n";
    }
    if (!defs.isEmpty())
        svg += "  <defs>\n" + defs + "  </defs>\n";
    return (svg + body + "</svg>\n").toUtf8();
}

// ---- cursors and tool icons ------------------------------------------------

// The classic pointer with its tip at the origin, `scale` grid units per unit.
QPainterPath pointer(double scale, QPointF tip)
{
    const QVector<QPointF> unit = {{0, 0}, {0, 17}, {4, 13.2}, {6.9, 19.6}, {9.6, 18.4},
                                   {6.8, 12.2}, {12, 12.2}};
    QVector<QPointF> points;
    for (const QPointF &q : unit)
        points.append(tip + q * scale);
    return polygonPath(points);
}

void drawPointer(QPainter &p, double scale, QPointF tip, double outline)
{
    fillOutlined(p, pointer(scale, tip), Qt::white, Qt::black, outline);
}

// Four-way arrows: the panning tool.
void drawMoveBadge(QPainter &p, QPointF c, double r)
{
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r - 1, 0), c + QPointF(r - 1, 0));
    p.drawLine(c - QPointF(0, r - 1), c + QPointF(0, r - 1));
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r - 1.5, 0), c + QPointF(r - 1.5, 0));
    p.drawLine(c - QPointF(0, r - 1.5), c + QPointF(0, r - 1.5));
    const double h = 2.6;
    const QPointF dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const QPointF &d : dirs) {
        const QPointF tip = c + d * r;
        const QPointF n(-d.y(), d.x());
        const QPointF base = tip - d * h;
        fillOutlined(p, polygonPath({tip, base + n * h, base - n * h}), blueDark, Qt::white, 0.9);
    }
}

void drawRectBadge(QPainter &p, const QRectF &r)
{
    p.setBrush(QColor(0x2a, 0x69, 0xc4, 50));
    p.setPen(QPen(Qt::white, 3.2));
    p.drawRect(r);
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r);
    p.setBrush(Qt::white);
    p.setPen(QPen(blueDark, 1.0));
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawRect(QRectF(c - QPointF(1.4, 1.4), QSizeF(2.8, 2.8)));
}

void drawPolyBadge(QPainter &p, const QVector<QPointF> &points)
{
    const QPolygonF poly(points);
    p.setBrush(QColor(0x2a, 0x69, 0xc4, 50));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(poly);
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(poly);
    p.setBrush(Qt::white);
    p.setPen(QPen(blueDark, 1.0));
    for (const QPointF &c : points)
        p.drawEllipse(c, 1.6, 1.6);
}

const QVector<QPointF> polyIcon = {{17, 18}, {28.5, 16.5}, {29.5, 27}, {22, 29.5}, {16, 25}};
const QVector<QPointF> polyCursor = {{16.5, 17.5}, {29, 16}, {30, 29}, {21.5, 30.5}, {15.5, 25.5}};

void drawCursorIcon(QPainter &p)
{
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
    drawMoveBadge(p, {23.5, 23.5}, 6.8);
}

void drawCursorRectIcon(QPainter &p)
{
    drawRectBadge(p, QRectF(16.5, 17.5, 12, 10));
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
}

void drawCursorPolyIcon(QPainter &p)
{
    drawPolyBadge(p, polyIcon);
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
}

// Cursors: the tip is the hot spot (0, 0).
void drawCursor32(QPainter &p)
{
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
    drawMoveBadge(p, {22.5, 22.5}, 7.2);
}

void drawCursorRect32(QPainter &p)
{
    drawRectBadge(p, QRectF(16.5, 18.5, 13, 11));
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
}

void drawCursorPoly32(QPainter &p)
{
    drawPolyBadge(p, polyCursor);
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
}

// Two arrows chasing each other round the centre, which is the hot spot.
void drawRotatingCursor(QPainter &p)
{
    const QPointF c(16, 16);
    QPainterPath arrows = clockwiseArrow(c, 10, 160, 130, 3.2, 5)
                              .united(clockwiseArrow(c, 10, -20, 130, 3.2, 5));
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrows);
    fillOutlined(p, arrows, Qt::black, Qt::black, 0.6);

    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    p.drawEllipse(c, 2.2, 2.2);
}

void drawClose(QPainter &p)
{
    QRadialGradient g(QPointF(13, 11), 15);
    g.setColorAt(0, QColor(0xf0, 0x73, 0x6c));
    g.setColorAt(1, red);
    p.setBrush(g);
    p.setPen(QPen(redDark, 1.6));
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

// ---- about picture ----------------------------------------------------------

// The text of the about dialog starts at (110, 180); the lower part stays light for it.
QImage splashScreen()
{
    const QSize size(540, 340);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(4, 4, size.width() - 8, size.height() - 8);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);

    // soft shadow
    for (int i = 4; i >= 1; --i) {
        QPainterPath s;
        s.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 18 + i, 18 + i);
        p.fillPath(s, QColor(0, 0, 0, 14));
    }

    p.fillPath(shape, QColor(0xf6, 0xf8, 0xfc));
    p.save();
    p.setClipPath(shape);
    QLinearGradient band(0, 0, size.width(), 160);
    band.setColorAt(0, QColor(0x1b, 0x2f, 0x52));
    band.setColorAt(1, QColor(0x2a, 0x69, 0xc4));
    p.fillRect(QRectF(0, 0, size.width(), 156), band);
    p.fillRect(QRectF(0, 156, size.width(), 3), amberDark);

    // faint word boxes along the bottom: what the program is for
    p.setPen(QPen(QColor(0x2a, 0x69, 0xc4, 40), 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QRandomGenerator rng(7);
    for (int row = 0; row < 3; ++row) {
        double x = 360 + (row % 2) * 18;
        const double y = 190 + row * 34;
        while (true) {
            const double w = 24 + rng.bounded(40);
            if (x + w > size.width() - 26)
                break;
            p.drawRoundedRect(QRectF(x, y, w, 20), 3, 3);
            x += w + 10;
        }
    }
    p.restore();

    // logo: a page with text lines, one of them boxed as ground truth
    p.save();
    p.translate(28, 30);
    QPainterPath page;
    page.moveTo(0, 0);
    page.lineTo(46, 0);
    page.lineTo(62, 16);
    page.lineTo(62, 92);
    page.lineTo(0, 92);
    page.closeSubpath();
    p.fillPath(page, Qt::white);
    QPainterPath fold = polygonPath({{46, 0}, {46, 16}, {62, 16}});
    p.fillPath(fold, QColor(0xc9, 0xd6, 0xea));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa9, 0xb3, 0xc4));
    const double lines[][2] = {{8, 32}, {8, 40}, {8, 46}, {8, 36}, {8, 44}, {8, 28}};
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(lines[i][0], 26 + i * 10, lines[i][1], 4), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(amberDark, 2.0));
    p.drawRoundedRect(QRectF(4, 42, 48, 12), 2, 2);
    p.restore();

    QFont title("DejaVu Sans");
    title.setPixelSize(50);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QPointF(108, 92), "Glyphmark");

    QFont sub("DejaVu Sans");
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(0xc9, 0xdc, 0xf7));
    p.drawText(QPointF(111, 124), "ground truth for scanned document pages");

    p.end();
    return image;
}

// ---- sample page ------------------------------------------------------------

const char *const sampleTitle = "On Reading Old Ledgers";
const char *const sampleText[] = {
    "The first thing one notices in the ledgers of a small harbour town is how little the "
    "handwriting changes from year to year. The same clerk kept the books for three decades, "
    "and his capital letters lean a little further to the right with every winter, as if the "
    "wind off the water had slowly pushed them over.",
    "Each page holds a day of trade: barrels of salt fish, rope by the fathom, lamp oil, a "
    "crate of oranges that arrived once and never again. The columns are ruled by hand and the "
    "sums are carried from page to page without a single correction, which says more about the "
    "clerk than any letter he might have left behind.",
    "Reading such pages by machine is harder than it looks. Ink fades unevenly, the paper "
    "yellows at the edges, and a word that breaks at the end of a line continues on the next "
    "one in a hand that has already moved on to the following entry. Before any program can "
    "learn to read them, somebody has to mark where every word sits on the page and write down "
    "what it says.",
    "That patient work is the ground truth. It is slow, it is careful, and it is never quite "
    "finished, because every new ledger brings a new clerk with new habits. Yet once a few "
    "hundred pages are marked, the machine begins to read the rest, and the harbour town "
    "speaks again in the numbers it left behind.",
};

QImage samplePage()
{
    // A4 at 150 dots per inch
    const QSize size(1240, 1754);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xfb, 0xf8, 0xf1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // scanned pages are never quite straight
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(0.35);
    p.translate(-size.width() / 2.0, -size.height() / 2.0);

    const double left = 150;
    const double width = size.width() - 2 * left;
    const QColor printInk(0x22, 0x20, 0x1c);

    QFont title("DejaVu Serif");
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(printInk);
    p.drawText(QRectF(left, 170, width, 90), Qt::AlignLeft | Qt::AlignVCenter, sampleTitle);
    p.setPen(QPen(printInk, 2));
    p.drawLine(QPointF(left, 275), QPointF(left + width, 275));

    QFont body("DejaVu Serif");
    body.setPixelSize(28);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignJustify);

    double y = 330;
    const double leading = 45;
    p.setPen(printInk);
    for (const char *paragraph : sampleText) {
        QTextLayout layout(QString::fromLatin1(paragraph), body);
        layout.setTextOption(option);
        layout.beginLayout();
        bool first = true;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            const double indent = first ? 60 : 0;
            line.setLineWidth(width - indent);
            line.setPosition(QPointF(indent, 0));
            first = false;
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            line.setPosition(QPointF(line.position().x(), i * leading));
        }
        layout.draw(&p, QPointF(left, y));
        y += layout.lineCount() * leading + 30;
    }

    QFont foot("DejaVu Serif");
    foot.setPixelSize(24);
    foot.setItalic(true);
    p.setFont(foot);
    p.drawText(QRectF(left, size.height() - 130, width, 40), Qt::AlignHCenter, "- 5 -");
    p.end();

    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <image folder> [<sample folder> [<icon theme folder>]]\n", argv[0]);
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    if (!images.exists() && !QDir().mkpath(images.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    struct Icon { const char *name; int size; Drawing draw; };
    const Icon icons[] = {
        {"previous", 32, drawPrevious},
        {"next", 32, drawNext},
        {"rotate-cw", 32, drawRotateCw},
        {"rotate-cc", 32, drawRotateCc},
        {"fullscreen", 32, drawFullscreen},
        {"zoomReset", 32, drawZoomReset},
        {"zoom100", 32, drawZoom100},
        {"dir", 64, drawAppIcon},
        {"cursor", 32, drawCursorIcon},
        {"cursor-rect", 32, drawCursorRectIcon},
        {"cursor-poly", 32, drawCursorPolyIcon},
        {"cursor32", 32, drawCursor32},
        {"cursor-rect32", 32, drawCursorRect32},
        {"cursor-poly32", 32, drawCursorPoly32},
        {"close", 32, drawClose},
        {"rotating-cursor", 32, drawRotatingCursor},
    };

    bool ok = true;
    for (const Icon &icon : icons)
        ok &= save(render(icon.size, 32, icon.draw), images.filePath(QString(icon.name) + ".png"));
    ok &= save(splashScreen(), images.filePath("splash-screen.png"));

    if (argc > 2) {
        const QDir samples(QString::fromLocal8Bit(argv[2]));
        if (!samples.exists())
            QDir().mkpath(samples.path());
        ok &= save(samplePage(), samples.filePath("page-5.png"));
    }

    // The desktop's icons of the program, in the layout of the hicolor theme.
    if (argc > 3) {
        const QDir theme(QString::fromLocal8Bit(argv[3]));
        const QString name = "example.brightfold.Glyphmark";
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString folder = theme.filePath(QString("%1x%1/apps").arg(size));
            QDir().mkpath(folder);
            ok &= save(render(size, 32, drawAppIcon), folder + '/' + name + ".png");
        }
        const QString scalable = theme.filePath("scalable/apps");
        QDir().mkpath(scalable);
        QFile svg(scalable + '/' + name + ".svg");
        if (svg.open(QIODevice::WriteOnly) && svg.write(appIconSvg()) >= 0) {
            std::printf("%s\n", qPrintable(svg.fileName()));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
