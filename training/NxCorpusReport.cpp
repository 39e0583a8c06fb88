/*
 * Builds a self-contained HTML report on a set of training images, with its style, charts and
 * thumbnails embedded in the one document. Images are read in parallel, each into its own Page
 * record, and the records are gathered in the order the images were given. The totals, the charts
 * and a table sorted worst first are then made from those records alone, without opening an image
 * again. An unreadable image becomes a record with an error text, so it appears in the report
 * instead of stopping it.
 */
#include "training/NxCorpusReport.h"

#include "nxcore/NxAtomicFile.h"
#include "training/NxTrainingPage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

// Makes text fit for both element content and quoted attribute values. Apply it exactly once: a
// second pass would escape the ampersands added by the first.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Control characters are not allowed in the document at all.
            if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
                out += QLatin1Char(' ');
            else
                out += c;
        }
    }
    return out;
}

// Rounds to one decimal and drops trailing zeros, which keeps the many SVG coordinates short:
// 12.34 becomes 12.3 and 40.0 becomes 40. The decimal separator is a point in any locale, as SVG
// needs.
QString number(double value)
{
    return QString::number(std::round(value * 10) / 10, 'g', 12);
}

QString colourName(int type)
{
    return NxContentTypes::colour(type).name();
}

// Returns finished markup, so the result must not go through escaped(). An empty whole gives a
// dash instead of a division by zero; 1 of 3 gives 33.3 with a non-breaking space before the sign.
QString percent(int part, int whole)
{
    if (whole <= 0)
        return "–";
    return QString::number(100.0 * part / whole, 'f', 1) + "&#160;%";
}

// The class names here are repeated as plain strings in the markup built below, so a rename has to
// be made in both places.
const char style[] = R"(body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.6em; } h2 { font-size: 1.2em; margin-top: 2em; }
table { border-collapse: collapse; }
td, th { padding: 0.25em 0.6em; border-bottom: 1px solid #ddd; text-align: left; vertical-align: top; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.swatch { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 0.4em; vertical-align: middle; }
.failed { color: #a00; }
svg.chart { background: #fafafa; border: 1px solid #ddd; }
.legend span { margin-right: 1.5em; }
)";

// A bar chart of one value per page, or of three stacked values.
QString barChart(const QString& id, const QList<NxCorpusReport::Page>& pages,
                 const std::function<std::array<int, 3>(const NxCorpusReport::Page&)>& values,
                 const std::array<const char*, 3>& colours, const std::array<QString, 3>& names)
{
    const double width = 800;
    const double height = 160;
    // Starts at 1 so that a corpus without words still has a nonzero scale to divide by. The sum
    // of the three values counts, because they are stacked in one bar.
    int top = 1;
    for (const NxCorpusReport::Page& p : pages) {
        const std::array<int, 3> v = values(p);
        top = std::max(top, v[0] + v[1] + v[2]);
    }
    // All pages share the 800 units of width: 200 pages get 4 units each. Without pages the full
    // width stands in, which avoids dividing by zero.
    const double step = pages.isEmpty() ? width : width / pages.size();
    // Each arg() call fills the lowest marker left wherever it occurs, so one value sets both the
    // width and the viewBox. The extra 50 units on the right hold the scale labels and the extra
    // 24 below hold the caption.
    QString svg = QString("<svg id=\"%1\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%2\" "
                          "height=\"%3\" viewBox=\"0 0 %2 %4\" role=\"img\">\n")
                      .arg(id)
                      .arg(width + 50)
                      .arg(height + 24)
                      .arg(height + 24);
    svg += QString("<text x=\"%1\" y=\"12\" font-size=\"11\">%2</text>\n").arg(width + 4).arg(top);
    svg += QString("<text x=\"%1\" y=\"%2\" font-size=\"11\">0</text>\n").arg(width + 4).arg(height);
    svg += QString("<text x=\"0\" y=\"%1\" font-size=\"11\">%2 page%3, in the order given</text>\n")
               .arg(height + 18)
               .arg(pages.size())
               .arg(pages.size() == 1 ? "" : "s");
    for (int i = 0; i < pages.size(); ++i) {
        const std::array<int, 3> v = values(pages[i]);
        double base = height;
        QString tip = escaped(pages[i].name);
        for (int k = 0; k < 3; ++k) {
            // An empty name marks a series that is not in use, which keeps it out of the tooltip.
            if (!names[size_t(k)].isEmpty())
                tip += QString(", %1 %2").arg(v[size_t(k)]).arg(names[size_t(k)]);
        }
        // The tooltip is joined with + and not passed through a later arg(), so a file name
        // containing something like %1 stays intact.
        svg += "<g><title>" + tip + "</title>";
        for (int k = 0; k < 3; ++k) {
            if (v[size_t(k)] <= 0)
                continue;
            // SVG counts y downwards, so base climbs from the bottom as parts are stacked. With
            // top 40 and values 30 and 10, the first part is 120 high and starts at y 40, the
            // second is 40 high and starts at y 0.
            const double h = height * v[size_t(k)] / top;
            base -= h;
            // The minimum width keeps bars visible in a large corpus: 2000 pages leave 0.4 units
            // each, 85 % of which would be 0.34, so 0.5 is used.
            svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                       .arg(number(i * step), number(base), number(std::max(0.5, step * 0.85)), number(h),
                            colours[size_t(k)]);
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// Pools the word heights of all pages into 20 bins of equal whole-pixel width. collect() records
// heights only for words with a text, hence the message when there are none.
QString heightHistogram(const QList<NxCorpusReport::Page>& pages)
{
    std::vector<int> heights;
    for (const NxCorpusReport::Page& p : pages)
        heights.insert(heights.end(), p.wordHeights.begin(), p.wordHeights.end());
    if (heights.empty())
        return "<p>No word has a text yet.</p>\n";
    const int highest = *std::max_element(heights.begin(), heights.end());
    const int binCount = 20;
    // The + 1 makes room for the highest value itself. For 40 it gives ceil(41 / 20) = 3, and 40 /
    // 3 falls in bin 13; without it the width would be 2 and 40 / 2 = 20 would lie past the last
    // bin, 19.
    const int binWidth = std::max(1, int(std::ceil((highest + 1) / double(binCount))));
    std::vector<int> bins(size_t(binCount), 0);
    for (int h : heights)
        ++bins[size_t(std::min(binCount - 1, h / binWidth))];
    const int top = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const double width = 800;
    const double height = 160;
    const double step = width / binCount;
    QString svg = QString("<svg id=\"word-heights\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" "
                          "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\">\n")
                      .arg(width + 50)
                      .arg(height + 24);
    svg += QString("<text x=\"%1\" y=\"12\" font-size=\"11\">%2</text>\n").arg(width + 4).arg(top);
    for (int b = 0; b < binCount; ++b) {
        const double h = height * bins[size_t(b)] / top;
        // Bounds are inclusive at both ends: with a bin width of 3, bin 2 is shown as 6 to 8
        // pixels.
        svg += QString("<g><title>%1 to %2 pixels: %3 word%4</title><rect x=\"%5\" y=\"%6\" width=\"%7\" "
                       "height=\"%8\" fill=\"#4a78a8\"/></g>\n")
                   .arg(b * binWidth)
                   .arg((b + 1) * binWidth - 1)
                   .arg(bins[size_t(b)])
                   .arg(bins[size_t(b)] == 1 ? "" : "s")
                   .arg(number(b * step), number(height - h), number(step * 0.9), number(h));
        // Labels every fourth bin with its lower bound, so the numbers do not run into each other.
        if (b % 4 == 0)
            svg += QString("<text x=\"%1\" y=\"%2\" font-size=\"11\">%3</text>\n")
                       .arg(number(b * step))
                       .arg(height + 16)
                       .arg(b * binWidth);
    }
    svg += QString("<text x=\"%1\" y=\"%2\" font-size=\"11\">pixels</text>\n").arg(width + 4).arg(height + 16);
    svg += "</svg>\n";
    return svg;
}

// Shows the small picture with the word outlines drawn over it. The viewBox has the size of the
// full page, so outlines can be written in page pixels and the browser scales them along with the
// image. Without a picture the table cell stays empty.
QString thumbnail(const NxCorpusReport::Page& p)
{
    if (p.thumbnail.isEmpty() || !p.size.isValid())
        return QString();
    const double scale = double(NxCorpusReport::thumbnailSide) / std::max(p.size.width(), p.size.height());
    const int w = std::max(1, int(std::lround(p.size.width() * scale)));
    const int h = std::max(1, int(std::lround(p.size.height() * scale)));
    QString svg = QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %3 %4\">")
                      .arg(w)
                      .arg(h)
                      .arg(p.size.width())
                      .arg(p.size.height());
    svg += QString("<image href=\"data:image/jpeg;base64,%1\" x=\"0\" y=\"0\" width=\"%2\" height=\"%3\"/>")
               .arg(QString::fromLatin1(p.thumbnail.toBase64()))
               .arg(p.size.width())
               .arg(p.size.height());
    // The width is given in page pixels and shrinks with the drawing: at a scale of 0.1 it is 12,
    // which shows as 1.2 pixels on screen.
    const QString stroke = number(std::max(1.0, 1.2 / scale));
    for (const auto& [type, outline] : p.outlines) {
        QStringList points;
        for (const QPointF& pt : outline)
            points << number(pt.x()) + "," + number(pt.y());
        svg += QString("<polygon points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\"/>")
                   .arg(points.join(' '), colourName(type), stroke);
    }
    svg += "</svg>";
    return svg;
}

} // namespace

// Gathers everything the report needs about one image. write() runs it on several threads at once,
// so it fills only its own record and just reads the shared corpus.
NxCorpusReport::Page NxCorpusReport::collect(const QFileInfo& image, const NxCorpusTexts& corpus)
{
    Page p;
    p.file = image.filePath();
    p.name = image.fileName();
    NxTrainingPage page;
    // On failure the record keeps its file, name and error, while the counts stay as they were
    // initialised; html() shows such a page as a failed row.
    if (!NxTrainingPage::load(image, false, corpus, &page, &p.error))
        return p;
    p.size = page.size;
    p.regions = int(page.page.regions.size());
    p.words = page.check.words;
    p.following = page.check.following;
    p.hasReference = page.check.hasReference;
    p.mismatch = page.check.mismatch;
    // Lines without a text are left out, matching the wording of the totals table.
    for (const NxTrainingSample& line : page.lines())
        p.lines += line.text.isEmpty() ? 0 : 1;
    for (const NxTrainingSample& word : page.words()) {
        // Normalising first brings the content type into the range of the array, so unset or
        // unknown types are counted too.
        ++p.types[size_t(NxContentTypes::normalised(word.contentType))];
        if (!word.text.isEmpty())
            p.wordHeights.push_back(int(std::lround(word.height())));
        // Takes the first outline of the word, so each sample must have at least one.
        p.outlines.emplace_back(NxContentTypes::normalised(word.contentType), word.outlines.front());
    }

    QImageReader reader(image.absoluteFilePath());
    // Prefers the size stated by the image file and falls back to the page size when the format
    // does not tell it before decoding.
    const QSize full = reader.size().isValid() ? reader.size() : page.size;
    const double scale = double(thumbnailSide) / std::max(1, std::max(full.width(), full.height()));
    // Set before read(), so the reader delivers the reduced image directly. The longer side
    // becomes thumbnailSide, and the shorter one is held at 1 or more for very narrow images.
    reader.setScaledSize(QSize(std::max(1, int(std::lround(full.width() * scale))),
                               std::max(1, int(std::lround(full.height() * scale)))));
    const QImage small = reader.read();
    // If the picture cannot be decoded, the thumbnail stays empty and the figures collected so far
    // are still reported; no error is set.
    if (!small.isNull()) {
        QBuffer buffer(&p.thumbnail);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        // A picture without colour is stored with a single channel, which makes the embedded data
        // smaller.
        writer.write(small.convertToFormat(small.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32));
    }
    return p;
}

// Adds up the totals first, then writes the document from top to bottom: numbers, charts, page
// table.
QByteArray NxCorpusReport::html(const QList<Page>& pages)
{
    int failed = 0;
    int labelled = 0;
    int regions = 0;
    int words = 0;
    int lines = 0;
    int following = 0;
    int checked = 0; // words on pages that have a reference text
    int referenced = 0;
    std::array<int, NxContentTypes::count> types{};
    for (const Page& p : pages) {
        failed += p.error.isEmpty() ? 0 : 1;
        labelled += p.labelled() ? 1 : 0;
        regions += p.regions;
        words += p.words;
        lines += p.lines;
        following += p.following;
        checked += p.hasReference ? p.words : 0;
        referenced += p.hasReference && p.labelled() ? 1 : 0;
        for (int t = 0; t < NxContentTypes::count; ++t)
            types[size_t(t)] += p.types[size_t(t)];
    }

    QString out;
    out += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
           "<meta charset=\"utf-8\"/>\n<title>Corpus report</title>\n<style>\n";
    out += style;
    out += "</style>\n</head>\n<body>\n<h1>Corpus report</h1>\n";

    // Inserts its arguments as they are, so a caller must escape free text beforehand; the content
    // type rows rely on this to pass a coloured swatch.
    const auto row = [](const QString& id, const QString& label, const QString& value, const QString& extra) {
        return QString("<tr><th>%1</th><td class=\"n\" id=\"%2\">%3</td><td>%4</td></tr>\n")
            .arg(label, id, value, extra);
    };
    out += "<h2>The corpus in numbers</h2>\n<table class=\"numbers\">\n";
    out += row("pages", "Pages", QString::number(pages.size()), QString());
    out += row("failed-pages", "Pages that could not be read", QString::number(failed), QString());
    out += row("labelled-pages", "Labelled pages", QString::number(labelled),
               percent(labelled, int(pages.size())) + " of the pages have words with a text");
    out += row("regions", "Regions", QString::number(regions), QString());
    out += row("words", "Words", QString::number(words), "regions with a text");
    out += row("lines", "Lines", QString::number(lines), "text lines with a text");
    out += row("referenced-pages", "Labelled pages with a reference text", QString::number(referenced), QString());
    // Gives two shares of the same count. With 100 words, 50 of them on pages with a reference
    // text and 40 following, it reads 40.0 % of the words and 80.0 % of those on referenced pages.
    out += row("following", "Words following their texts", QString::number(following),
               percent(following, words) + " of the words; " + percent(following, checked)
                   + " of the words on pages with a reference text");
    for (int t = 0; t < NxContentTypes::count; ++t) {
        out += row("type-" + NxContentTypes::tag(t),
                   QString("<span class=\"swatch\" style=\"background: %1\"></span>%2")
                       .arg(colourName(t), escaped(NxContentTypes::name(t))),
                   QString::number(types[size_t(t)]), "regions");
    }
    out += "</table>\n";

    out += "<h2>Words per page</h2>\n";
    // One series only; the empty names keep the two unused ones out of the tooltips, and their
    // zero values draw nothing.
    out += barChart(
        "words-per-page", pages, [](const Page& p) { return std::array<int, 3>{{p.words, 0, 0}}; },
        {{"#4a78a8", "", ""}}, {{"words", "", ""}});
    out += "<h2>Word check per page</h2>\n<p class=\"legend\"><span><span class=\"swatch\" style=\"background: "
           "#3a9a4a\"></span>following the text</span><span><span class=\"swatch\" style=\"background: "
           "#c83c3c\"></span>not following it</span><span><span class=\"swatch\" style=\"background: "
           "#b0b0b0\"></span>no reference text</span></p>\n";
    // A page of 30 words with 20 following gives 20, 10 and 0. Without a reference text it gives
    // 0, 0 and 30, so its words appear as unchecked and not as wrong.
    out += barChart(
        "check-per-page", pages,
        [](const Page& p) {
            return p.hasReference ? std::array<int, 3>{{p.following, p.words - p.following, 0}}
                                  : std::array<int, 3>{{0, 0, p.words}};
        },
        {{"#3a9a4a", "#c83c3c", "#b0b0b0"}}, {{"following", "not following", "unchecked"}});
    out += "<h2>Word heights</h2>\n";
    out += heightHistogram(pages);

    // Worst first: pages that could not be read, then by the share of their
    // words that follow the text.
    QList<int> order;
    for (int i = 0; i < pages.size(); ++i)
        order << i;
    // A page without words counts as fully following, which sends it towards the end and avoids
    // dividing by zero.
    const auto share = [](const Page& p) { return p.words > 0 ? double(p.following) / p.words : 1.0; };
    // Sorts indices, so the records stay in place for the charts. On equal shares the page with
    // more words not following comes first: 10 of 20 ranks before 1 of 2. Remaining ties keep the
    // given order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Page& x = pages[a];
        const Page& y = pages[b];
        if (x.error.isEmpty() != y.error.isEmpty())
            return !x.error.isEmpty();
        if (share(x) != share(y))
            return share(x) < share(y);
        return x.words - x.following > y.words - y.following;
    });
    out += "<h2>Pages, worst first</h2>\n<table id=\"pages-table\">\n<tr><th></th><th>Page</th><th>Words</th>"
           "<th>Lines</th><th>Following</th><th>Not following</th><th>First mismatch</th></tr>\n";
    for (int i : order) {
        const Page& p = pages[i];
        out += QString("<tr class=\"page\" data-file=\"%1\">").arg(escaped(p.name));
        out += "<td>" + thumbnail(p) + "</td><td>" + escaped(p.file) + "</td>";
        if (!p.error.isEmpty()) {
            // Five columns are spanned because the thumbnail and file cells are already written
            // and the header has seven.
            out += "<td colspan=\"5\" class=\"failed\">" + escaped(p.error) + "</td></tr>\n";
            continue;
        }
        // The mismatch text is filled in last, so a percent marker inside it cannot be taken up by
        // another arg().
        out += QString("<td class=\"n\">%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>"
                       "<td>%5</td></tr>\n")
                   .arg(p.words)
                   .arg(p.lines)
                   .arg(p.following)
                   .arg(p.words - p.following)
                   .arg(escaped(p.mismatch));
    }
    out += "</table>\n</body>\n</html>\n";
    return out.toUtf8();
}

// Returns an empty string on success and a message when the report cannot be written. Unreadable
// images do not count as failure here; they are passed to the failure callback and listed in the
// report.
QString NxCorpusReport::write(const QList<QFileInfo>& images, const QString& path, const NxCorpusTexts& corpus,
                              const Progress& progress, const Failure& failure)
{
    // The workers hold corpus by reference, so it must stay alive until they finish; the loop
    // below collects every result before returning.
    QFuture<Page> future
        = QtConcurrent::mapped(images, [&corpus](const QFileInfo& image) { return collect(image, corpus); });
    QList<Page> pages;
    if (progress)
        progress(0, int(images.size()));
    for (int i = 0; i < images.size(); ++i) {
        // Waits for result i even if later ones are ready. This keeps the pages in the given order
        // and makes the callbacks run on the calling thread, one after the other.
        pages << future.resultAt(i);
        if (!pages.back().error.isEmpty() && failure)
            failure(images[i], pages.back().error);
        if (progress)
            progress(i + 1, int(images.size()));
    }
    QString error;
    // Writing happens once, after the whole report has been built in memory.
    if (!NxAtomicFile::write(path, html(pages), &error))
        return "cannot write " + path + " (" + error + ")";
    return QString();
}

} // namespace mrk
