#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

namespace mrk {

class NxPageDocument;
class NxProposalRun;
struct NxFinderResult;

// The search for the words of the page on screen: asks the finders for them
// in the background, with the page's reference text and the kind of writing
// its new regions get, and turns what they find into proposals of the words
// the page lacks, for the review.
class NxWordSearch : public QObject
{
    Q_OBJECT

public:
    explicit NxWordSearch(QObject *parent = nullptr);

    // Starts a search on image for document's words.
    void start(NxPageDocument *document, const QImage &image);
    // Stops a search under way; says so.
    void cancel();
    bool isRunning() const;
    // The page shown now: a search for a page left behind is stopped, and
    // what one finds counts only for the page shown.
    void pageShown(NxPageDocument *document);

signals:
    // A note for the view's centre; ms: how long, -1 = until replaced.
    void noteSignal(const QString &text, int ms);
    // The page shown has proposals to review now.
    void proposalsReadySignal();

private:
    void found(NxPageDocument *document, const NxFinderResult &result);

    NxProposalRun *run = nullptr;
    QPointer<NxPageDocument> shown;
};

} // namespace mrk
