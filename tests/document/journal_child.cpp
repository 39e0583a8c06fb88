// Edits a page at random, forever, for tst_journalkill: after every edit it
// prints the number of journal records and a summary of the page, once the
// edit is in the journal. It holds the page's lock while it runs. Arguments: ground-truth path, image path, seed.

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QUndoStack>

#include <cstdio>
#include <memory>

using namespace mrk;

QString summary(const NxPageDocument &doc)
{
    QStringList parts;
    for (int i = 0; i < doc.regionCount(); ++i)
        parts << QString::fromStdString(doc.region(i).text) + ":" + QString::number(doc.region(i).polygon[0].x);
    return parts.join(',');
}

std::unique_ptr<NxGT> startPage()
{
    auto gt = std::make_unique<NxGT>("kill-1.png");
    gt->imageWidth = 1000;
    gt->imageHeight = 1000;
    for (int i = 0; i < 3; ++i) {
        NxGtRegion r(QPolygonF({QPointF(i * 20, 0), QPointF(i * 20 + 10, 0), QPointF(i * 20 + 10, 5), QPointF(i * 20, 5)}), 1);
        r.text = "w" + std::to_string(i);
        gt->regions.push_back(r);
    }
    return gt;
}

int main(int argc, char **argv)
{
    // The same data folder as the test that runs it.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    // The journal lives in the program's data folder, named after these.
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("Dir");
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    NxPageDocument doc(startPage(), args[2], args[1]);
    // Held as long as this process lives, as by a Glyphmark with the page open.
    doc.lockPage();
    doc.restoreJournal();
    std::printf("%d %s\n", doc.journalEntries(), qPrintable(summary(doc)));
    std::fflush(stdout);

    QRandomGenerator random(args[3].toUInt());
    for (int n = 0;; ++n) {
        const int pick = int(random.bounded(6));
        const int count = doc.regionCount();
        if (pick == 0 || count == 0) {
            const float x = float(random.bounded(900));
            NxGtRegion r(QPolygonF({QPointF(x, 50), QPointF(x + 10, 50), QPointF(x + 10, 60), QPointF(x, 60)}), 1);
            r.text = "n" + std::to_string(n);
            doc.push(NxPageCommand::addRegion(&doc, r, "Draw Rectangle"));
        } else if (pick == 1) {
            const int i = int(random.bounded(count));
            NxGtRegion r = doc.region(i);
            r.text = "t" + std::to_string(n);
            doc.push(NxPageCommand::changeRegion(&doc, i, r, "Transcription"));
        } else if (pick == 2) {
            const int i = int(random.bounded(count));
            NxGtRegion r = doc.region(i);
            for (NxVector &v : r.polygon)
                v.x += 1;
            doc.push(NxPageCommand::changeRegion(&doc, i, r, "Move Region"));
        } else if (pick == 3) {
            doc.push(NxPageCommand::deleteRegion(&doc, int(random.bounded(count))));
        } else if (pick == 4 && doc.undoStack()->canUndo()) {
            doc.undo();
        } else if (doc.undoStack()->canRedo()) {
            doc.redo();
        } else {
            continue;
        }
        std::printf("%d %s\n", doc.journalEntries(), qPrintable(summary(doc)));
        std::fflush(stdout);
        QThread::usleep(random.bounded(2000));
    }
}
