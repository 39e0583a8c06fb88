// Measures the word proposals on pages drawn from the reference texts in
// printed and handwriting-like fonts, slightly turned, grainy and unevenly
// lit, whose word boxes are known from the drawing. Per kind of page: the
// share of words proposed with the right box (intersection over union at
// least 0.5) and the right word, and the time against Tesseract's own
// recognition of the same page in the same run.
//
//   bench_propose [--quick] [--kind printed|handwritten] [--verbose] [--dump FOLDER]

#include "ProposePage.h"

#include "gttool/NxReferenceTexts.h"
#include "propose/NxProposalText.h"
#include "propose/NxPrintedFinder.h"
#include "propose/NxProposalFill.h"
#include "propose/NxWordFinder.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>

#include <cstdio>

using namespace mrk;

namespace {

struct FontCase {
    QString file;
    bool handwriting;
    QString family; // filled in once loaded
};

// Counts over one page, one font or one kind of font. right, noBox and wrongWord share out the
// words, so the three add up to words; both times are sums over the pages.
struct Tally {
    int words = 0;
    int right = 0;
    int noBox = 0;     // no proposal over the word's box
    int wrongWord = 0; // a box over it, with another word
    int pages = 0;
    double finderSeconds = 0;
    double tesseractSeconds = 0;
};

// Puts each drawn word under exactly one of three outcomes. The search goes on past a box with
// another word, since a later proposal over the same place may carry the right one; seen ends as
// the last word met. The comparison is exact, so case and the hyphen of a split word count.
// Proposals that lie over no drawn word do not enter the tally.
void score(const ProposePage& page, const NxFinderResult& result, Tally* tally, bool verbose)
{
    for (const ProposePage::Word& w : page.words) {
        ++tally->words;
        bool boxed = false;
        bool right = false;
        QString seen;
        for (const NxWordProposal& p : result.alignment.proposals) {
            if (NxProposalFill::overlap(p.box, w.box) >= 0.5) {
                boxed = true;
                seen = p.word;
                if (p.word == w.text) {
                    right = true;
                    break;
                }
            }
        }
        if (right)
            ++tally->right;
        else if (boxed)
            ++tally->wrongWord;
        else
            ++tally->noBox;
        if (verbose && !right) {
            std::printf("    %-16s %s\n", qPrintable(w.text),
                        boxed ? qPrintable("box right, proposed \"" + seen + "\"") : "no box over it");
        }
    }
}

void printTally(const char* kind, const Tally& t)
{
    // The time factor is total over total, not a mean of the pages' factors: pages of 2 s against
    // 1 s and 10 s against 10 s give 12/11, about 1.09x, where the mean would be 1.5x. Empty
    // tallies print 0 instead of dividing by zero.
    std::printf("%-12s %4d/%4d words right (%.1f %%), no box %d, wrong word %d; time %.2fx Tesseract's recognition "
                "(%.2f s against %.2f s per page)\n",
                kind, t.right, t.words, t.words ? 100.0 * t.right / t.words : 0.0, t.noBox, t.wrongWord,
                t.tesseractSeconds > 0 ? t.finderSeconds / t.tesseractSeconds : 0.0,
                t.pages ? t.finderSeconds / t.pages : 0.0, t.pages ? t.tesseractSeconds / t.pages : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Both timings with one thread each, as the program runs Tesseract
    // (NxPrintedFinder limits the threads of every thread that calls it).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while the application object is constructed, so the variable
    // has to be set before this line; a value given from outside is kept.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");
    const bool verbose = args.contains("--verbose");
    const int dumpAt = int(args.indexOf("--dump"));
    const QString dump = dumpAt >= 0 && dumpAt + 1 < args.size() ? args[dumpAt + 1] : QString();
    QString only;
    const int kindAt = int(args.indexOf("--kind"));
    if (kindAt >= 0 && kindAt + 1 < args.size())
        only = args[kindAt + 1];

    QList<FontCase> fonts = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", false, {}},
        {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", false, {}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, {}},
        {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", false, {}},
        {"/usr/share/fonts/truetype/fifthhorseman/dkg.ttf", true, {}},
        {"/usr/share/fonts/truetype/breip/Breip.ttf", true, {}},
        {"/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf", true, {}},
        {"/usr/share/fonts/truetype/femkeklaver/femkeklaver.ttf", true, {}},
    };
    // Every font is loaded even for a quick run or a single kind, and one that fails ends the
    // program with 1 before anything is measured.
    for (FontCase& f : fonts) {
        const int id = QFontDatabase::addApplicationFont(f.file);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            std::fprintf(stderr, "bench_propose: cannot load %s (scripts/common.sh installs the fonts)\n",
                         qPrintable(f.file));
            return 1;
        }
        f.family = families.first();
    }
    // Leaves two printed and two handwriting fonts. They are picked by position, so a change to
    // the order of the list above has to be followed here.
    if (quick)
        fonts = {fonts[0], fonts[2], fonts[4], fonts[6]};

    buildReferenceTexts();
    QList<int> texts = {0, 1, 2, 3, 5, 6, 7};
    if (quick)
        texts = {0, 5};

    // Each recogniser reads its model once, before anything is timed.
    for (const QString& language : {QString("eng"), QString("deu")}) {
        QImage tiny(200, 60, QImage::Format_Grayscale8);
        tiny.fill(Qt::white);
        NxPrintedFinder::recognise(tiny, language);
    }

    Tally printed;
    Tally handwritten;
    int seed = 1;
    for (const FontCase& font : fonts) {
        // For "printed" the comparison is true for handwriting fonts and skips them; any other
        // value skips the printed ones. A skipped font does not move seed on, so with --kind
        // handwritten the pages get other seeds, and so other turns and grain, than in a full run.
        if (!only.isEmpty() && (only == "printed") == font.handwriting)
            continue;
        Tally* tally = font.handwriting ? &handwritten : &printed;
        Tally fontTally;
        for (int number : texts) {
            ProposePage::Style style;
            style.family = font.family;
            style.pixelSize = font.handwriting ? 44 : 38;
            style.handwriting = font.handwriting;
            // Seed 1 gives 37 % 31 = 6, then 6 - 15 = -9 and so -0.9 degrees; seed 2 gives 12 and
            // -0.3 degrees. As 37 and 31 share no factor, 31 seeds in a row run through all 31
            // angles once.
            style.degrees = ((seed * 37) % 31 - 15) / 10.0; // -1.5 to 1.5
            style.noise = 10;
            style.unevenLight = seed % 2 == 0;
            // The seed moves on only here, after the turn and the light of this page have been
            // taken from it.
            style.seed = seed++;
            const QStringList words = referenceWords(number);
            const ProposePage page = ProposePage::draw(words, style);

            NxFinderRequest request;
            request.image = page.image;
            request.words = words;
            request.kind = font.handwriting ? NxFinderKind::Handwritten : NxFinderKind::Printed;
            const QString language = NxProposalText::languageOf(words);

            QElapsedTimer timer;
            timer.start();
            // The result is dropped: this call is here for its time, the yardstick for the finder
            // on the same image.
            NxPrintedFinder::recognise(page.image, language);
            const double tesseract = timer.nsecsElapsed() / 1e9;
            timer.restart();
            const NxFinderResult result = NxWordFinder::find(request);
            const double finder = timer.nsecsElapsed() / 1e9;

            // Comes after both timings, so that drawing and saving the picture do not count in
            // them.
            if (!dump.isEmpty()) {
                // The page with the true boxes in green and the proposals in red, to look at.
                QImage shown = page.image.convertToFormat(QImage::Format_RGB32);
                QPainter painter(&shown);
                painter.setPen(QPen(Qt::green, 2));
                for (const ProposePage::Word& w : page.words)
                    painter.drawRect(w.box);
                for (const NxWordProposal& p : result.alignment.proposals) {
                    // Blue marks a proposed box that has no word.
                    painter.setPen(QPen(p.word.isEmpty() ? Qt::blue : Qt::red, 1));
                    painter.drawRect(p.box);
                    painter.drawText(p.box.bottomLeft() + QPointF(0, 14), p.word);
                }
                painter.end();
                shown.save(dump + QString("/%1-%2.png").arg(font.family).arg(number));
            }
            Tally pageTally;
            if (verbose)
                std::printf("  %s, text %d:\n", qPrintable(font.family), number);
            score(page, result, &pageTally, verbose);
            pageTally.pages = 1;
            pageTally.finderSeconds = finder;
            pageTally.tesseractSeconds = tesseract;
            // The page goes into two sums: that of its kind, on which the goals are judged, and
            // that of its font, printed below.
            for (Tally* t : {tally, &fontTally}) {
                t->words += pageTally.words;
                t->right += pageTally.right;
                t->noBox += pageTally.noBox;
                t->wrongWord += pageTally.wrongWord;
                t->pages += 1;
                t->finderSeconds += finder;
                t->tesseractSeconds += tesseract;
            }
        }
        printTally(qPrintable(font.family), fontTally);
        // Shows a font's line as soon as it is done, even where standard output is a file or pipe
        // and would be held in a buffer.
        std::fflush(stdout);
    }
    std::printf("\n");
    if (printed.pages)
        printTally("printed", printed);
    if (handwritten.pages)
        printTally("handwriting", handwritten);

    const auto share = [](const Tally& t) { return t.words ? double(t.right) / t.words : 0.0; };
    const auto ratio = [](const Tally& t) { return t.tesseractSeconds > 0 ? t.finderSeconds / t.tesseractSeconds : 0.0; };
    QStringList held, missed;
    // Both branches are lists of one type, so the choice yields the list itself and the text is
    // appended to held or to missed. 98 of 100 words hold the goal, 97 miss it. A kind without
    // pages appears in neither list.
    if (printed.pages)
        (share(printed) >= 0.98 ? held : missed) << "printed >= 98 %";
    if (handwritten.pages)
        (share(handwritten) >= 0.90 ? held : missed) << "handwriting >= 90 %";
    if (printed.pages)
        (ratio(printed) <= 1.5 ? held : missed) << "printed time <= 1.5x";
    if (handwritten.pages)
        (ratio(handwritten) <= 1.5 ? held : missed) << "handwriting time <= 1.5x";
    std::printf("goals held: %s; missed: %s\n", held.isEmpty() ? "none" : qPrintable(held.join(", ")),
                missed.isEmpty() ? "none" : qPrintable(missed.join(", ")));
    // Missed goals are only printed; the exit code stays 0.
    return 0;
}
