/*
 * Holds the program's icon as a list of filled and outlined paths and renders that list in two
 * ways, through a painter and as SVG text. Both walk the list from front to back, so a later shape
 * covers an earlier one. Coordinates are units of a 32 x 32 grid, which the SVG states as its view
 * box and a painter must already be scaled to. A new shape property has to be handled in both
 * renderers, or the two pictures drift apart.
 */
#include "AppIcon.h"

#include "IconPainting.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace icons {

// ---- application icon (window, desktop menu) -----------------------------

// One list of shapes gives the PNGs of every size and the scalable SVG, so
// the desktop shows the same picture however large.

namespace {

// An invalid QColor, which is what QColor() makes, switches a part off; width counts only with a
// valid stroke.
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
    // Each bar is 1.8 high and centred on its row, and a radius of half that height rounds its
    // ends fully: {9, 14} in row 8 becomes a box from (9, 7.1) to (14, 8.9).
    for (const auto &row : rows)
        for (const auto &word : row.words)
            shapes.push_back({roundedRect(QRectF(word.first, row.y - 0.9, word.second - word.first, 1.8), 0.9),
                              lineGrey, QColor(), QColor(), 0});

    // One word picked for labelling: its region with the handles of an edit.
    const QRectF picked(13.3, 14.6, 11.9, 4.8);
    // The alpha 0x55, a third of full, lets the bars drawn before show through.
    shapes.push_back({rectPath(picked), QColor(0x74, 0xb1, 0xf5, 0x55), QColor(), blueDark, 1.3});
    // Each handle is a 2.4 square centred on its corner, so it has to come after the region's
    // outline to cover it.
    for (const QPointF &corner : {picked.topLeft(), picked.topRight(), picked.bottomLeft(), picked.bottomRight()})
        shapes.push_back({rectPath(QRectF(corner - QPointF(1.2, 1.2), QSizeF(2.4, 2.4))), Qt::white, QColor(),
                          blueDark, 0.9});
    // A second region of another content type.
    shapes.push_back({rectPath(QRectF(7.6, 19.3, 5.8, 4.4)), QColor(), QColor(), amberDark, 1.1});
    return shapes;
}

} // namespace

void drawAppIcon(QPainter &p)
{
    for (const Shape &shape : appIconShapes()) {
        // Brush and pen are set anew for each shape, as the painter would otherwise go on with
        // those of the shape before.
        if (!shape.fill.isValid()) {
            p.setBrush(Qt::NoBrush);
        } else if (shape.fillBottom.isValid()) {
            // The gradient runs over the path's own bounds without the outline, for the sheet from
            // y = 3 to y = 29.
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

namespace {

QString svgColor(const QColor &c)
{
    // HexRgb leaves the alpha out; appIconSvg() writes it as a separate opacity.
    return c.name(QColor::HexRgb);
}

QString svgNumber(double v)
{
    // QString::number() writes a decimal point whatever the locale, as SVG needs.
    return QString::number(v, 'g', 6);
}

QString svgPath(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = svgNumber(e.x) + ' ' + svgNumber(e.y);
        if (e.isMoveTo()) {
            // A further subpath first closes the one before it, and the last is closed on return,
            // so an open path would come out closed.
            d += (d.isEmpty() ? "M" : " Z M") + xy;
        } else if (e.isLineTo()) {
            d += " L" + xy;
        } else if (e.isCurveTo()) {
            // Qt stores a cubic curve as three elements: the first control point, the second and
            // the end point. The two read ahead here are skipped below, else they would be looked
            // at as elements of their own.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += " C" + xy + ' ' + svgNumber(c2.x) + ' ' + svgNumber(c2.y) + ' ' + svgNumber(end.x) + ' '
                 + svgNumber(end.y);
            i += 2;
        }
    }
    return d + " Z";
}

} // namespace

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
            // Numbering the gradients g1, g2 and so on keeps their ids unique within the document.
            // The stops carry no opacity, so both colours of a gradient must be opaque for the SVG
            // to match the painted icon.
            const QString id = QString("g%1").arg(++gradients);
            defs += QString("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" "
                            "x2=\"0\" y2=\"%3\"><stop offset=\"0\" stop-color=\"%4\"/>"
                            "<stop offset=\"1\" stop-color=\"%5\"/></linearGradient>\n")
                        .arg(id, svgNumber(box.top()), svgNumber(box.bottom()), svgColor(shape.fill),
                             svgColor(shape.fillBottom));
            fill = "url(#" + id + ")";
        } else if (shape.fill.isValid()) {
            fill = svgColor(shape.fill);
            // The added text closes the fill attribute and opens fill-opacity, whose closing quote
            // is the one written after fill below. For alpha 0x55 this gives
            // fill-opacity="0.333333".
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

} // namespace icons
