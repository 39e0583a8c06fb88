/*
 * Runs a background word search for a page and turns the result into proposals stored on that
 * page. start() packs the image, the reference words and the kind of writing into a request;
 * progress comes back as notes, and the end arrives in found(). A result counts only if its page
 * is the one last given to pageShown(), so start() alone is not enough to get proposals. They are
 * stored before proposalsReadySignal goes out, so a receiver can read them from the page.
 */
#include "view/NxWordSearch.h"

#include "view/NxProposalRun.h"
#include "document/NxPageDocument.h"
#include "propose/NxProposalFill.h"
#include "propose/NxProposalText.h"

#include <QSettings>
#include <QStringList>

#include <vector>

namespace mrk {

NxWordSearch::NxWordSearch(QObject *parent)
    : QObject(parent),
      run(new NxProposalRun(this))
{
    connect(run, &NxProposalRun::progressSignal, this, [this](int percent) {
        emit noteSignal(tr("Finding words: %1 %").arg(percent), -1);
    });
    connect(run, &NxProposalRun::finishedSignal, this, &NxWordSearch::found);
}

bool NxWordSearch::isRunning() const
{
    return run->isRunning();
}

void NxWordSearch::start(NxPageDocument *document, const QImage &image)
{
    // document must not be null. A new-region type other than 1 or 2 leaves the request's kind at
    // its default.
    NxFinderRequest request;
    request.image = image;
    request.words = NxProposalText::wordsOf(document->referenceText());
    // The content type for new regions says what the page is written in.
    if (document->newRegionType() == 1)
        request.kind = NxFinderKind::Printed;
    else if (document->newRegionType() == 2)
        request.kind = NxFinderKind::Handwritten;
    request.language = QSettings().value("NxPropose/language").toString();
    run->start(document, request);
    emit noteSignal(tr("Finding words..."), -1);
}

void NxWordSearch::cancel()
{
    // Without a run under way there is nothing to stop, and no cancelled note is shown.
    if (!run->isRunning())
        return;
    run->cancel();
    emit noteSignal(tr("Finding words cancelled"), 3000);
}

void NxWordSearch::pageShown(NxPageDocument *document)
{
    // A page left behind has no use for its words any more.
    if (run->document() && run->document() != document)
        cancel();
    shown = document;
}

void NxWordSearch::found(NxPageDocument *document, const NxFinderResult &result)
{
    // The guarded pointer reads null once the page has been destroyed, and the result is then
    // dropped.
    NxPageDocument *doc = shown;
    if (!doc || document != doc)
        return;
    if (!result.ok()) {
        emit noteSignal(tr("No words found: %1").arg(result.error), 4000);
        return;
    }
    // Read again rather than kept from start(), so the text as it stands now decides which words
    // are missing.
    const QStringList words = NxProposalText::wordsOf(doc->referenceText());
    std::vector<NxProposedWord> list;
    int unsure = 0;
    for (const NxWordProposal &p : NxProposalFill::missingOnly(doc->page(), words, result.alignment.proposals)) {
        NxProposedWord w;
        w.box = p.box;
        w.word = p.word;
        w.confidence = p.confidence;
        w.wordIndex = p.wordIndex;
        w.contentType = result.contentType();
        w.confident = p.isConfident();
        // Counts the proposals that are not confident: 12 proposals with 9 confident ones give "12
        // words proposed, 3 unsure".
        unsure += w.confident ? 0 : 1;
        list.push_back(w);
    }
    doc->setProposals(std::move(list));
    // The list has been moved from, so the page is asked what it holds.
    if (doc->proposals().empty()) {
        // Nothing to propose has two causes: no reference words or no finds at all, or finds that
        // missingOnly() all filtered out.
        emit noteSignal(words.isEmpty() || result.alignment.proposals.isEmpty() ? tr("No words found on the page")
                                                                               : tr("The page has all the words found"),
                        3000);
        return;
    }
    emit proposalsReadySignal();
    emit noteSignal(tr("%1 words proposed, %2 unsure: Return accepts, Shift+Return accepts every confident one, "
                       "Delete rejects, Tab walks")
                        .arg(doc->proposals().size())
                        .arg(unsure),
                    6000);
}

} // namespace mrk
