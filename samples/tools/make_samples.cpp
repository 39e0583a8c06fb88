// Draws the sample pages: the opening words of a reference text set in
// lines, one word split across two lines, and writes each page's ground truth
// (words inside line and text blocks, content types, a few text lines) with
// the program's own writer.

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "loader/NxGtWriter.h"
#include "loader/NxLoader.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxLine.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

using namespace mrk;

namespace {

// One drawn piece of text: a whole word or one half of the split word. The box is in image pixels
// and includes the padding added in makePage.
struct Placed
{
    QString text;
    QRect box;
    int contentType;
};

// In this file attrType gives the level of the tree: 4 for the root, 3 for the text block, 2 for a
// line and 1 for a word.
NxFontAttr region(int attrType, int fontType)
{
    NxFontAttr r;
    r.attrType = attrType;
    r.fontType = fontType;
    return r;
}

NxRect rectOf(const QRect& r)
{
    return NxRect(float(r.left()), float(r.top()), float(r.width()), float(r.height()));
}

// Takes the size first, then the centre. QRect::center gives whole pixels: left 87 and width 100
// yield 136.
NxBox boxOf(const QRect& r)
{
    return NxBox(NxVector(float(r.width()), float(r.height())), NxVector(float(r.center().x()), float(r.center().y())), 0);
}

// Returns false as soon as the picture or its ground truth cannot be written. A splitAt outside
// the words taken splits nothing.
bool makePage(const QString& folder, const QString& name, int textNumber, int wordsWanted, int splitAt)
{
    const QStringList words = referenceWords(textNumber).mid(0, wordsWanted);
    const int width = 1400;
    const int height = 1000;
    const int margin = 90;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(250, 248, 240));
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Serif");
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 40));
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height() + 34;
    const int space = metrics.horizontalAdvance(' ') + 6;

    // Lines of placed words; word number splitAt is broken at the line end.
    QList<QList<Placed>> lines;
    QList<Placed> line;
    int x = margin;
    // The base line, since drawText places text by it; the first line's top thus sits on the
    // margin.
    int y = margin + metrics.ascent();
    auto place = [&](const QString& text, int contentType) {
        const int w = metrics.horizontalAdvance(text);
        // Wraps before a word would pass x = 1310. The empty-line test lets an overlong word stand
        // alone instead of leaving an empty line behind.
        if (x + w > width - margin && !line.isEmpty()) {
            lines << line;
            line.clear();
            x = margin;
            y += lineHeight;
        }
        // Three pixels of padding on each side of the font's full height, so boxes in a line share
        // top and bottom.
        const QRect box(x - 3, y - metrics.ascent() - 3, w + 6, metrics.ascent() + metrics.descent() + 6);
        painter.drawText(x, y, text);
        line << Placed{text, box, contentType};
        x += w + space;
    };
    for (int i = 0; i < words.size(); ++i) {
        // Every seventh word handwritten, for a second content type on the page.
        const int contentType = i % 7 == 6 ? 2 : 1;
        // Seven letters give three plus a hyphen, then four. The break is forced even if the line
        // has room, so the halves end one line and begin the next.
        if (i == splitAt) {
            const QString& w = words[i];
            const int cut = w.size() / 2;
            place(w.left(cut) + "-", contentType);
            lines << line;
            line.clear();
            x = margin;
            y += lineHeight;
            place(w.mid(cut), contentType);
        } else {
            place(words[i], contentType);
        }
    }
    // The loop stores a line when the next one starts, so the last is still pending here.
    if (!line.isEmpty())
        lines << line;
    painter.end();

    const QString imagePath = QDir(folder).filePath(name);
    if (!img.save(imagePath))
        return false;

    NxFontAttr root = region(4, 0);
    NxFontAttr block = region(3, 1);
    QRect blockBounds;
    for (const QList<Placed>& placedLine : lines) {
        NxFontAttr lineBlock = region(2, 1);
        QRect lineBounds;
        for (const Placed& p : placedLine) {
            NxFontAttr word = region(1, p.contentType);
            word.text = p.text.toStdString();
            word.setMinAreaRect(boxOf(p.box));
            word.bbRect.reset(new NxRect(rectOf(p.box)));
            lineBlock.children.push_back(word);
            // Uniting with a null QRect returns the other one, so the first box needs no special
            // case. The bounds are complete after the loop, hence bbRect is set there.
            lineBounds |= p.box;
        }
        lineBlock.bbRect.reset(new NxRect(rectOf(lineBounds)));
        block.children.push_back(lineBlock);
        blockBounds |= lineBounds;
    }
    block.bbRect.reset(new NxRect(rectOf(blockBounds)));
    root.children.push_back(block);
    root.setFilename(name.toStdString());
    root.setImageWidth(width);
    root.setImageHeight(height);

    std::unique_ptr<NxGT> page(createGT(root));
    page->paperType = 0;
    // The base lines of the first three lines.
    for (int i = 0; i < 3 && i < lines.size(); ++i) {
        const QRect first = lines[i].front().box;
        const QRect last = lines[i].back().box;
        // Takes descent and padding off the box again. QRect::bottom is the last row inside, so
        // this gives the drawing base line minus one.
        const float base = float(first.bottom() - metrics.descent() - 3);
        page->textLines.emplace_back(NxVector(float(first.left()), base), NxVector(float(last.right()), base));
    }

    const QString xml = NxLoader::xmlFileOf(QFileInfo(imagePath)).filePath();
    // Removed first, so a failed write does not leave old ground truth beside a new picture.
    QFile::remove(xml);
    NxGtWriter writer(*page, xml);
    if (!writer.write()) {
        fprintf(stderr, "could not write %s: %s\n", qPrintable(xml), qPrintable(writer.errorText()));
        return false;
    }
    printf("%s: %d words in %d lines\n", qPrintable(imagePath), int(words.size()), int(lines.size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and their metrics need the application object, although no window opens.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("samples");
    buildReferenceTexts();
    bool ok = makePage(folder, "page-1.png", 0, 48, 15);
    // makePage stands before && so that it runs even after an earlier page failed.
    ok = makePage(folder, "page-3.png", 2, 40, 8) && ok;
    ok = makePage(folder, "page-6.png", 5, 36, 6) && ok;
    return ok ? 0 : 1;
}
