/*
 * Paints one A4 page of serif text as a slightly skewed scan and returns it as an 8-bit grey
 * image. samplePage() tilts the painter before anything but the paper colour is drawn, so the
 * title, body and page number share one angle. The body goes through QTextLayout, one layout for
 * each paragraph, and a running y hands the position on to the next. A QGuiApplication must exist
 * before the call, because fonts and text drawing depend on it.
 */
#include "SamplePage.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace icons {

// ---- sample page ------------------------------------------------------------

namespace {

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

} // namespace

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
    // Sizes are set in pixels, not points, so the layout does not change with the resolution of
    // the screen or image.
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
        // The bytes are decoded as Latin-1, so text added to the paragraphs must stay within it: a
        // UTF-8 dash or curly quote would come out as several wrong characters.
        QTextLayout layout(QString::fromLatin1(paragraph), body);
        layout.setTextOption(option);
        layout.beginLayout();
        bool first = true;
        while (true) {
            // An invalid line means the paragraph is used up. Each line needs its width before the
            // next is created, since the width decides where the text breaks.
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The first line starts 60 pixels in and is 880 wide, the others take the full 940, so
            // all share the same right edge.
            const double indent = first ? 60 : 0;
            line.setLineWidth(width - indent);
            line.setPosition(QPointF(indent, 0));
            first = false;
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            // The first pass left every line at height 0. This one keeps the indent and spaces the
            // lines evenly: the third, i = 2, goes to 90 below the paragraph's top.
            line.setPosition(QPointF(line.position().x(), i * leading));
        }
        layout.draw(&p, QPointF(left, y));
        // A paragraph of six lines moves y by 6 * 45 + 30 = 300.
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

} // namespace icons
