/*
 * Lays the words out in lines across a page of fixed width, paints their glyph outlines in dark
 * ink on a grey image and then spoils the pixels with uneven light, grain and dust. The layout
 * comes first because the image height depends on where the last line falls. Each piece is
 * recorded with the bounds of its outline as painted, page turn included. All chance comes from
 * one generator seeded by the style, so the order of the draws is part of what a seed yields.
 */
#include "ProposePage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Works in place on one byte per pixel, so the image has to be Format_Grayscale8 and not empty.
// Without noise no grain is drawn from the generator, which puts the dust elsewhere for the same
// seed.
void roughen(QImage& image, const ProposePage::Style& style, QRandomGenerator& random)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = line[x];
            // The darkening grows with x times y: none along the top and left edges, nearly a
            // quarter at the bottom right, where white 255 comes to about 191.
            if (style.unevenLight)
                v *= 1.0 - 0.25 * (double(x) / w) * (double(y) / h);
            if (style.noise > 0) {
                // Sum of uniforms: near enough to a normal grain, and cheap.
                const double u = random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5;
                // Three uniforms have a variance of 3/12 and so a deviation of 0.5; doubling it
                // makes style.noise the deviation.
                v += u * 2 * style.noise;
            }
            line[x] = uchar(std::clamp(v, 0.0, 255.0));
        }
    }
    // Specks of dust.
    for (int k = 0; k < 150; ++k) {
        const int x = random.bounded(w);
        const int y = random.bounded(h);
        const int r = 1 + random.bounded(2);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                    image.scanLine(y + dy)[x + dx] = 60;
    }
}

} // namespace

ProposePage ProposePage::draw(const QStringList& text, const Style& style)
{
    QRandomGenerator random(quint32(style.seed));
    const int width = 1800;
    const int margin = 130;
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    const QFontMetricsF metrics(font);
    const double space = metrics.horizontalAdvance(' ');
    const double lineStep = metrics.height() * (style.handwriting ? 1.2 : 1.5);

    struct Placed {
        QString text;
        QPointF at; // baseline start, page coordinates before the page is turned
        double turn = 0;
        double scale = 1;
    };
    QList<Placed> placed;
    double x = margin;
    double y = margin + metrics.ascent();
    auto advance = [&](const QString& t, double scale) { return metrics.horizontalAdvance(t) * scale; };
    for (const QString& word : text) {
        const double scale = style.handwriting ? 0.92 + 0.16 * random.generateDouble() : 1.0;
        const double turn = style.handwriting ? (random.generateDouble() - 0.5) * 4 : 0;
        const double lift = style.handwriting ? (random.generateDouble() - 0.5) * 6 : 0;
        const double w = advance(word, scale);
        // x > margin keeps a word wider than the line from opening an empty line: it is placed at
        // the margin and runs over.
        if (x + w > width - margin && x > margin) {
            // Split now and then, as a typesetter or a writer at the edge would.
            const int room = int(word.size());
            bool split = false;
            if (room >= 7 && random.bounded(3) == 0) {
                // Both pieces keep at least three characters: a word of seven is cut after 3 or 4,
                // one of ten after 3 to 7.
                const int cut = 3 + random.bounded(room - 5);
                const QString head = word.left(cut) + "-";
                if (x + advance(head, scale) <= width - margin) {
                    placed << Placed{head, QPointF(x, y + lift), turn, scale};
                    placed << Placed{word.mid(cut), QPointF(margin, y + lineStep + lift), turn, scale};
                    x = margin + advance(word.mid(cut), scale) + space;
                    y += lineStep;
                    split = true;
                }
            }
            if (split)
                continue;
            x = margin;
            y += lineStep;
        }
        placed << Placed{word, QPointF(x, y + lift), turn, scale};
        // A hand leaves gaps of its own between words, wide and narrow.
        x += w + space * (style.handwriting ? 0.9 + 0.6 * random.generateDouble() : 1.0);
    }
    const int height = int(y + margin + metrics.descent());

    ProposePage page;
    page.image = QImage(width, height, QImage::Format_Grayscale8);
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(25, 25, 40));
    QTransform pageTurn;
    pageTurn.translate(width / 2.0, height / 2.0);
    pageTurn.rotate(style.degrees);
    pageTurn.translate(-width / 2.0, -height / 2.0);
    for (const Placed& p : placed) {
        QPainterPath path;
        path.addText(0, 0, font, p.text);
        QTransform t;
        t.translate(p.at.x(), p.at.y());
        t.rotate(p.turn);
        t.scale(p.scale, p.scale);
        // The left operand acts first: a piece is scaled and turned about its baseline start,
        // moved to its place and then turned with the page.
        const QPainterPath onPage = (t * pageTurn).map(path);
        painter.drawPath(onPage);
        page.words << Word{onPage.boundingRect(), p.text};
    }
    painter.end();
    roughen(page.image, style, random);
    return page;
}
