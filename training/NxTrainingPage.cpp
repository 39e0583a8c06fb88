/*
 * Turns a page image and its ground truth into text samples for recognisers. load() comes first:
 * it fills size, page and check and, when decoding, also pixels, histogram and binary, which the
 * const methods then only read. lines() takes its grouping and reading order from NxPageLayout,
 * while words() walks the region list itself. Both clean texts and settle angles through the
 * helpers at the top, and greyLevel() works from the histogram alone.
 */
#include "training/NxTrainingPage.h"

#include "loader/NxImageRead.h"
#include "loader/NxLoader.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxPageSource.h"

#include <QImageReader>
#include <QLineF>

#include <cmath>

namespace mrk {

namespace {

// Turns under half a degree are scanning noise, not a slant worth a turned cut.
const double levelLimit = 0.5 * M_PI / 180.0;

QPolygonF polygonOf(const NxGtRegion& region)
{
    QPolygonF polygon;
    for (const NxVector& v : region.polygon)
        polygon << QPointF(v.x, v.y);
    return polygon;
}

// The angle of a region drawn as a turned rectangle, folded into
// -45 to 45 degrees so that the order its corners were stored in does not
// stand a word on its side; 0 for any other outline.
double rectangleAngle(const QPolygonF& p)
{
    // Four corners alone are not enough: the tests below also want a right angle and opposite
    // sides that run against each other.
    if (p.size() != 4)
        return 0;
    const QLineF a(p[0], p[1]);
    const QLineF b(p[1], p[2]);
    const QLineF c(p[2], p[3]);
    if (a.length() < 1 || b.length() < 1)
        return 0;
    // Cosines between sides: dot is near 0 at a right angle (0.01 allows about 0.6 degrees),
    // parallel is near -1 when the third side runs back along the first.
    const double dot = (a.dx() * b.dx() + a.dy() * b.dy()) / (a.length() * b.length());
    const double parallel = (a.dx() * c.dx() + a.dy() * c.dy()) / (a.length() * c.length());
    if (std::fabs(dot) > 0.01 || parallel > -0.99)
        return 0;
    // If the first stored side is the right edge of a word, running down at 93 degrees, one
    // quarter turn back gives the true slant of 3 degrees. Exactly -45 becomes 45, so each slant
    // has one value.
    double angle = std::atan2(a.dy(), a.dx());
    while (angle > M_PI / 4)
        angle -= M_PI / 2;
    while (angle <= -M_PI / 4)
        angle += M_PI / 2;
    return angle;
}

// The result is exactly 0 for small turns, which NxTrainingSample::height() tests for to use the
// plain box height.
double levelled(double angle)
{
    return std::fabs(angle) <= levelLimit ? 0.0 : angle;
}

// Leaves single spaces between words and none at the ends, so a text of nothing but white space
// comes out empty and lines() can skip it.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

} // namespace

// Pass a fresh page as out: the histogram is added to, not reset, and after a failure the fields
// set so far stay filled.
bool NxTrainingPage::load(const QFileInfo& image, bool decode, const NxCorpusTexts& corpus, NxTrainingPage* out,
                          QString* error)
{
    out->image = image;
    out->name = image.completeBaseName();

    QImageReader reader(image.absoluteFilePath());
    if (decode) {
        QString problem;
        QImage read = NxImageRead::read(reader, &problem);
        if (read.isNull()) {
            *error = "not a readable image (" + (problem.isEmpty() ? reader.errorString() : problem) + ")";
            return false;
        }
        out->size = read.size();
        // allGray: isGrayscale() says no for a black-and-white page.
        const bool grey = read.allGray();
        // With just these two formats, the counting loop can read a row either as one byte or as
        // one QRgb per pixel.
        out->pixels = read.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        // Gives up the first decoded image, so that a converted page is not held in memory twice
        // during the rest of the work.
        read = QImage();
        const QImage& pixels = out->pixels;
        const int width = pixels.width();
        for (int y = 0; y < pixels.height(); ++y) {
            if (grey) {
                const uchar* line = pixels.constScanLine(y);
                for (int x = 0; x < width; ++x)
                    ++out->histogram[line[x]];
            } else {
                const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    ++out->histogram[size_t(qGray(line[x]))];
            }
        }
        // Counts the pixels at levels 1 to 254. A single pixel of level 254 is enough to make the
        // page not binary, while a wholly white page still counts as binary.
        qint64 between = 0;
        for (int level = 1; level < 255; ++level)
            between += out->histogram[size_t(level)];
        out->binary = grey && between == 0;
    } else {
        // The header is enough for the size.
        out->size = reader.size();
        // Some image formats do not give their size without decoding; the whole image is then read
        // just to measure it.
        if (!out->size.isValid()) {
            const QImage read = NxImageRead::read(reader);
            if (read.isNull()) {
                *error = "not a readable image (" + reader.errorString() + ")";
                return false;
            }
            out->size = read.size();
        }
    }

    NxPageSource::Origin origin = NxPageSource::Origin::None;
    if (!NxPageSource::read(image, NxLoader::xmlFileOf(image), &out->page, &origin, error))
        return false;
    // Has to follow the reading of the ground truth, as the check compares that page's words;
    // words() later looks up its result by region index.
    out->check = NxPageCheck::of(image, out->page, corpus);
    return true;
}

std::vector<NxTrainingSample> NxTrainingPage::lines() const
{
    std::vector<NxTrainingSample> samples;
    const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size);
    for (const NxPageLayout::Block& block : blocks) {
        for (const NxPageLayout::Line& line : block.lines) {
            NxTrainingSample s;
            // Counts on across blocks: after a first block of three lines, the next block starts
            // with number 4.
            s.number = int(samples.size()) + 1;
            s.box = line.box;
            QStringList texts;
            for (const NxPageLayout::Word& w : line.words) {
                const NxGtRegion& region = page.regions[size_t(w.region)];
                s.outlines.push_back(polygonOf(region));
                // A word without text adds its outline but no text, so "the", "" and "cat" give
                // "the cat" with three outlines and no double space.
                const QString t = oneLine(QString::fromStdString(region.text));
                if (!t.isEmpty())
                    texts << t;
            }
            s.text = texts.join(QLatin1Char(' '));
            // A single word has its own rectangle to take the slant from; longer lines rely on a
            // baseline of two points.
            if (line.words.size() == 1) {
                s.angle = rectangleAngle(s.outlines.front());
            } else if (line.baseline.size() == 2) {
                // The baseline is in whole pixels: a step of one pixel along
                // a short line is rounding, not slant.
                const QPoint d = line.baseline[1] - line.baseline[0];
                // From (100, 50) to (300, 56) the step is (200, 6), a slant of about 1.7 degrees.
                // A step of (400, 2) passes here too, but at about 0.3 degrees it is levelled
                // below.
                if (std::abs(d.y()) > 1 && d.x() > 0)
                    s.angle = std::atan2(double(d.y()), double(d.x()));
            }
            s.angle = levelled(s.angle);
            samples.push_back(std::move(s));
        }
    }
    return samples;
}

std::vector<NxTrainingSample> NxTrainingPage::words() const
{
    std::vector<NxTrainingSample> samples;
    samples.reserve(page.regions.size());
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtRegion& region = page.regions[i];
        // A text line or text region of another tool's page that has no
        // words holds a whole line or more: it is no word sample.
        if (region.attrType == 2 || region.attrType == 3)
            continue;
        NxTrainingSample s;
        // Taken from the region's index, not from the samples so far: when the second of three
        // regions is skipped, the samples are numbered 1 and 3.
        s.number = int(i) + 1;
        s.text = oneLine(QString::fromStdString(region.text));
        s.outlines.push_back(polygonOf(region));
        s.box = NxPageLayout::boundingBox(NxPageLayout::integerOutline(region.polygon, size));
        s.angle = levelled(rectangleAngle(s.outlines.front()));
        s.contentType = region.contentType;
        // The check may hold fewer entries than there are regions; a word beyond its end counts as
        // not following.
        s.follows = i < check.follows.size() && check.follows[i];
        samples.push_back(std::move(s));
    }
    return samples;
}

int NxTrainingPage::greyLevel() const
{
    qint64 total = 0;
    double sum = 0;
    for (int level = 0; level < 256; ++level) {
        total += histogram[size_t(level)];
        sum += double(level) * double(histogram[size_t(level)]);
    }
    if (total == 0)
        return 128;
    // Otsu: the threshold that best separates ink from paper, the level
    // where the variance between the two classes peaks.
    qint64 below = 0;
    // Running count and sum of the dark class, levels 0 up to the current one. Each step adds one
    // level, so a single pass over the histogram is enough.
    double sumBelow = 0;
    double best = -1;
    int threshold = 128;
    for (int level = 0; level < 256; ++level) {
        below += histogram[size_t(level)];
        if (below == 0)
            continue;
        const qint64 above = total - below;
        // No paper class is left from here on. A page of one single grey level ends here before
        // any comparison and keeps 128.
        if (above == 0)
            break;
        sumBelow += double(level) * double(histogram[size_t(level)]);
        const double meanBelow = sumBelow / double(below);
        const double meanAbove = (sum - sumBelow) / double(above);
        // This is the variance between the classes times the squared pixel count, a constant
        // factor that does not move the peak.
        const double between = double(below) * double(above) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        // On equal values the lowest level stays: a page with only levels 0 and 255 scores the
        // same from 0 to 254 and gets 0. The threshold itself belongs to the dark class.
        if (between > best) {
            best = between;
            threshold = level;
        }
    }
    return threshold;
}

// Four digits are a minimum width: 7 becomes "0007", while 12345 keeps all five digits.
QString NxTrainingPage::sampleName(int number) const
{
    return QString("%1_%2").arg(name).arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace mrk
