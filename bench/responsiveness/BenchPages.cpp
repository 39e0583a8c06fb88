/*
 * Makes synthetic benchmark input: scan-like page images, word-level ground truth XML, and folders
 * holding many image entries. The functions share no state. Random choices come from a generator
 * seeded by the caller, so equal arguments give equal pages and texts. Image and XML agree on size
 * only if the caller passes both the same one; the words in the XML do not follow the bars drawn
 * in the image.
 */
#include "BenchPages.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

#include <unistd.h>

namespace bench {

QSize a4At300Dpi()
{
    return QSize(2480, 3508);
}

// 297 x 420 mm at 600 dots per 25.4 mm, rounded: about 70 million pixels, eight times the A4 page.
QSize a3At600Dpi()
{
    return QSize(7016, 9921);
}

QImage scanLikePage(QSize size, bool grey, int seed)
{
    QImage page(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    page.fill(QColor(236, 232, 222));
    QRandomGenerator rng{quint32(seed)};
    QPainter painter(&page);
    const int margin = size.width() / 12;
    // On A4 this is 3508 / 60 = 58, giving bars 38 high, 87 apart and 58 to 232 wide; the minimum
    // of 8 keeps the row step above zero on tiny images.
    const int lineHeight = qMax(8, size.height() / 60);
    for (int y = margin; y + lineHeight < size.height() - margin; y += lineHeight * 3 / 2) {
        int x = margin;
        while (x < size.width() - margin) {
            const int w = lineHeight * int(rng.bounded(2, 9)) / 2;
            const int shade = int(rng.bounded(20, 90));
            painter.fillRect(x, y, qMin(w, size.width() - margin - x), lineHeight * 2 / 3, QColor(shade, shade, shade + 10));
            x += w + lineHeight / 2;
        }
    }
    // Painting has to end before the loop below writes to the pixel memory directly.
    painter.end();
    // Paper grain, so that the page compresses like a scan and not like a drawing.
    for (int y = 0; y < size.height(); y += 2) {
        uchar* line = page.scanLine(y);
        const int bytes = int(page.bytesPerLine());
        // Flipping the low four bits shifts a byte by at most 15. In RGB32 a stride of 7 moves
        // through all four byte positions of a pixel, so the grain is not tied to one channel.
        for (int i = 0; i < bytes; i += 7)
            line[i] = uchar(line[i] ^ (rng.generate() & 0x0f));
    }
    return page;
}

bool writePage(const QImage& page, const QString& path)
{
    QImageWriter writer(path);
    if (path.endsWith(".jpg"))
        writer.setQuality(90);
    return writer.write(page);
}

QByteArray groundTruthXml(const QString& imageName, QSize size, int words, int seed)
{
    QRandomGenerator rng{quint32(seed)};
    // Makes cells roughly square: 1000 words on A4 give ceil(sqrt(707)) = 27 columns and 38 rows.
    // With no words, the lower bounds here and on the rows avoid dividing by zero.
    const int columns = qMax(1, int(std::ceil(std::sqrt(words * double(size.width()) / size.height()))));
    const int rows = (words + columns - 1) / columns;
    const double cellW = double(size.width()) / columns;
    const double cellH = double(size.height()) / qMax(rows, 1);

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                     "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\" pcGtsId=\"pc-bench\">\n"
                     "    <Metadata>\n        <Creator>bench</Creator>\n"
                     "        <Created>2020-01-01T00:00:00</Created>\n"
                     "        <LastChange>2020-01-01T00:00:00</LastChange>\n    </Metadata>\n"
                     "    <Page imageFilename=\"" + imageName.toUtf8() + "\" imageHeight=\"" + QByteArray::number(size.height())
        + "\" imageWidth=\"" + QByteArray::number(size.width()) + "\">\n"
          "<AttrRegion attrType=\"4\" fontType=\"0\"><AttrRegion attrType=\"3\" fontType=\"0\">"
          "<AttrRegion attrType=\"2\" fontType=\"0\">\n";
    xml.reserve(words * 320);
    for (int i = 0; i < words; ++i) {
        const double x = (i % columns) * cellW + cellW * 0.1;
        const double y = (i / columns) * cellH + cellH * 0.2;
        const double w = cellW * 0.8;
        const double h = cellH * 0.5;
        QByteArray text;
        const int letters = int(rng.bounded(2, 10));
        for (int k = 0; k < letters; ++k)
            text += char('a' + rng.bounded(26));
        auto n = [](double v) { return QByteArray::number(v, 'f', 1); };
        xml += "<AttrRegion attrType=\"1\" fontType=\"" + QByteArray::number(1 + i % 6) + "\" text=\"" + text + "\">"
               "<minAreaRect><Point x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><Point x=\"" + n(x + w) + "\" y=\"" + n(y)
            + "\"/><Point x=\"" + n(x + w) + "\" y=\"" + n(y + h) + "\"/><Point x=\"" + n(x) + "\" y=\"" + n(y + h)
            + "\"/></minAreaRect></AttrRegion>\n";
    }
    xml += "</AttrRegion></AttrRegion></AttrRegion>\n    </Page>\n</PcGts>\n";
    return xml;
}

// Returns false at the first failure and leaves the entries made so far. link() does not replace
// an existing name, so the folder must not already hold these entries.
bool fillFolder(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    // File systems limit the links of one file (65,000 on ext4): a new
    // source every so many entries.
    constexpr int kLinksPerSource = 50000;
    QImage small(64, 48, QImage::Format_Grayscale8);
    small.fill(200);
    QByteArray source;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QString("scan-%1.png").arg(i, 6, 10, QChar('0')));
        // For 120,000 entries, real images are written at 0, 50,000 and 100,000; the others are
        // hard links to the latest one.
        if (i % kLinksPerSource == 0) {
            if (!small.save(path))
                return false;
            source = QFile::encodeName(path);
            continue;
        }
        if (::link(source.constData(), QFile::encodeName(path).constData()) != 0)
            return false;
    }
    return true;
}

} // namespace bench
