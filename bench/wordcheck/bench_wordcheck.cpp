// The check of a page's words against its reference text as the user works:
// after one edit of a page of 1,000 word regions, the time to find again which
// regions leave the text (the marks and the corner count), to lay out the text
// pane again, and all of it together with the repaint of the view that the
// edit causes, against that repaint alone, measured in the same run. The goal
// is that an edit with its check and pane stays within one frame (16 ms).
//
// The text runs in lines of twelve words, as a page's text file does (the
// pane lays out again only the lines whose words change their looks).
// Pages: every word following the text; one word in twenty wrong (a typo, so
// the check has to find its way back into the text after each); and the edit
// near the top, where everything after it is walked again.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/wordcheck/bench_wordcheck [--runs N]

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"
#include "gttool/NxTextAlignment.h"
#include "panels/NxReferenceTextPane.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mrk;

namespace {

const QSize a4(2480, 3508);
const int words = 1000;

QStringList textOf(int n)
{
    // Words of varied length with punctuation, as a user's text has them.
    static const char *pool[] = {"the", "quick,", "brown", "fox", "jumps", "over", "lazy", "dog.", "Über",
                                 "naïve", "1941", "(word)", "Konrad", "Zuse", "built", "machines;"};
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::fromUtf8(pool[(i * 7 + i / 16) % 16]) + QString::number(i % 5);
    return list;
}

NxGT *wordPage(const QStringList &text, int wrongEvery)
{
    auto *gt = new NxGT("bench-1.png");
    gt->imageWidth = a4.width();
    gt->imageHeight = a4.height();
    const int perRow = 25;
    const float w = float(a4.width() - 200) / perRow;
    const float h = float(a4.height() - 200) / float((words + perRow - 1) / perRow);
    for (int i = 0; i < words; ++i) {
        const float x = 100 + (i % perRow) * w;
        const float y = 100 + (i / perRow) * h;
        NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + w * 0.8, y), QPointF(x + w * 0.8, y + h * 0.6),
                                QPointF(x, y + h * 0.6)}),
                     1);
        QString word = text[i];
        if (wrongEvery > 0 && i % wrongEvery == wrongEvery / 2)
            word += "x";
        r.text = word.toStdString();
        r.contentType = 1;
        gt->regions.push_back(r);
    }
    gt->referenceText.source = NxPageText::Source::Beside;
    gt->referenceText.label = "bench-1.txt";
    gt->referenceText.words = text;
    // Lines of twelve words, as a text file of a page has them.
    gt->referenceText.breaks.fill(NxPageText::Space, text.size());
    for (int i = 11; i < text.size(); i += 12)
        gt->referenceText.breaks[i] = NxPageText::LineEnd;
    return gt;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int runs = 15;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    QImage img(a4, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QStringList text = textOf(words);

    std::printf("Live word check, %d word regions, %d runs (median)\n", words, runs);
    std::printf("reference: the repaint of the view after the edit (1600 x 1000, page fitted)\n\n");
    std::printf("%-52s %9s %9s\n", "figure", "ms", "x repaint");
    bool goal = true;
    double slowest = 0;
    struct Scene {
        const char *name;
        int wrongEvery;
        int edited; // region changed by the edit
    };
    for (const Scene &scene : {Scene{"all follow, edit at the end", 0, words - 1},
                               Scene{"one in 20 wrong, edit at the end", 20, words - 1},
                               Scene{"one in 20 wrong, edit at the top", 20, 3}}) {
        NxViewPortGt view;
        view.resize(1600, 1000);
        view.show();
        app.processEvents();
        view.setImage(img, wordPage(text, scene.wrongEvery));
        app.processEvents();
        NxPageDocument *doc = view.document();
        NxReferenceTextPane pane;
        pane.resize(210, 400);
        pane.show();
        QImage paneCanvas(pane.size(), QImage::Format_ARGB32_Premultiplied);
        pane.setDocument(doc);
        app.processEvents();
        // The text laid out anew, as when a page with another text opens.
        std::vector<double> opening;
        for (int run = 0; run < std::max(3, runs / 3); ++run) {
            pane.setDocument(nullptr);
            opening.push_back(timed([&] {
                pane.setDocument(doc);
                pane.render(&paneCanvas);
            }));
        }
        QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view.viewport()->render(&canvas);
        (void)view.differingNote();

        std::vector<double> repaint, check, align, layout, total;
        for (int run = 0; run < runs; ++run) {
            // Each edit flips the word between right and wrong and back.
            NxGtRegion after = doc->region(scene.edited);
            after.text += run % 2 == 0 ? "z" : "";
            if (run % 2 == 1)
                after.text = text[scene.edited].toStdString();
            const double edit = timed([&] { doc->push(NxPageCommand::changeRegion(doc, scene.edited, after, "x")); });
            const double marks = timed([&] { (void)view.differingNote(); });
            const double paint = timed([&] { view.viewport()->render(&canvas); });
            const double pass = timed([&] {
                (void)NxTextAlignment::align(doc->referenceText().words, doc->page().regions);
            });
            // What the document's change signal asks of the pane, and its repaint.
            const double pan = timed([&] {
                pane.setDocument(doc);
                pane.render(&paneCanvas);
            });
            repaint.push_back(paint);
            check.push_back(marks);
            align.push_back(pass);
            layout.push_back(pan);
            total.push_back(edit + marks + paint + pan);
        }
        const double reference = median(repaint);
        std::printf("\n%s\n", scene.name);
        const auto row = [&](const char *name, const std::vector<double> &v) {
            std::printf("  %-50s %9.3f %9.3f\n", name, median(v), median(v) / reference);
        };
        row("check after the edit (marks and corner count)", check);
        row("  of it, lining the words up with the text", align);
        row("text pane after the edit (looks, repaint)", layout);
        row("edit, check, repaint and pane together", total);
        std::printf("  %-50s %9.3f %9.3f\n", "(reference) repaint after the edit", reference, 1.0);
        row("text pane laid out for a new text (not an edit)", opening);
        slowest = std::max(slowest, median(total));
        goal = goal && median(total) <= 16.0;
    }
    std::printf("\ngoal (an edit with its check and pane within one frame, 16 ms): %s (slowest: %.2f ms)\n",
                goal ? "met" : "NOT met", slowest);
    return 0;
}
