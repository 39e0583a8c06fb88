#pragma once

#include "gttool/NxContentTypes.h"
#include "gttool/NxCorpusTexts.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace mrk {

// One self-contained HTML page about a corpus: its numbers, charts of words
// and of the word check per page, a histogram of word heights and a table of
// pages with a thumbnail each, worst first. Nothing in it is loaded from
// elsewhere and it runs no script: pictures are inline SVG and data URIs.
class NxCorpusReport
{
public:
    struct Page {
        QString file;          // as given
        QString name;          // file name
        QString error;         // why the page could not be read; empty when it could
        QSize size;            // image pixels
        int regions = 0;
        int words = 0;         // regions with a text
        int lines = 0;         // text lines with a text
        int following = 0;     // words that follow the page's reference text
        bool hasReference = false;
        std::array<int, NxContentTypes::count> types{}; // regions per content type
        std::vector<int> wordHeights;                     // pixels, one per region with a text
        QString mismatch;      // where the word check stops; empty when it passes
        QByteArray thumbnail;  // JPEG, thumbnailSide pixels along its longer side
        std::vector<std::pair<int, QPolygonF>> outlines; // content type, outline in image pixels

        bool labelled() const { return words > 0; }
    };

    // Pixels along the longer side of a thumbnail.
    static constexpr int thumbnailSide = 160;

    // Reads one page, with a thumbnail; corpus: where its reference text is found.
    static Page collect(const QFileInfo& image, const NxCorpusTexts& corpus);
    // The report on pages, in the order given (the table sorts them itself).
    static QByteArray html(const QList<Page>& pages);

    // Called in the calling thread as pages are read, in page order.
    typedef std::function<void(int done, int total)> Progress;
    typedef std::function<void(const QFileInfo& image, const QString& message)> Failure;
    // Collects the pages on all cores and writes the report to path, replaced
    // atomically. Returns an error text, empty on success; pages that could
    // not be read are listed in the report and passed to failure.
    static QString write(const QList<QFileInfo>& images, const QString& path, const NxCorpusTexts& corpus,
                         const Progress& progress, const Failure& failure);
};

} // namespace mrk
