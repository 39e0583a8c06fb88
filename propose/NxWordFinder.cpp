/*
 * Turns one page request into boxes aligned with the page's text, by reading print, by finding
 * handwriting, or by trying print first and judging what came of it. Both ways run a finder for
 * the boxes and then the same alignment, which matches printed boxes by their reading and
 * handwritten ones by ink. For Auto the confidences of the printed result decide whether it is
 * returned or the image is searched again as handwriting. No state is kept between calls.
 */
#include "propose/NxWordFinder.h"

#include "propose/NxHandwritingFinder.h"
#include "propose/NxProposalText.h"
#include "propose/NxPrintedFinder.h"
#include "propose/NxProposeLogging.h"
#include "propose/NxWordAlignment.h"

namespace mrk {

namespace {

// A request without a cancel flag cannot be stopped, so the pointer is tested before it is read.
bool stopped(const NxFinderRequest& request)
{
    return request.cancel && request.cancel->load();
}

// How well a printed reading follows the page's text: the share of its words
// proposed with a reading close to them.
double following(const NxAlignment& alignment, int words)
{
    // The share is taken of the text's words, not of the proposals, so words without a box count
    // against the reading: 100 close ones of 200 give 0.5, just enough for find() to keep the
    // print.
    if (words <= 0)
        return 0;
    int close = 0;
    for (const NxWordProposal& p : alignment.proposals) {
        if (p.wordIndex >= 0 && p.confidence >= 0.5)
            ++close;
    }
    return double(close) / words;
}

NxFinderResult handwritten(const NxFinderRequest& request)
{
    NxFinderResult result;
    result.used = NxFinderKind::Handwritten;
    const QList<NxFoundWord> found = NxHandwritingFinder::find(request.image, int(request.words.size()), request.cancel);
    if (stopped(request)) {
        result.cancelled = true;
        return result;
    }
    if (request.progress)
        request.progress(90);
    result.alignment = NxWordAlignment::align(found, request.words, NxWordAlignment::Evidence::Ink);
    return result;
}

NxFinderResult printed(const NxFinderRequest& request)
{
    NxFinderResult result;
    result.used = NxFinderKind::Printed;
    result.language = NxWordFinder::languageFor(request);
    QList<NxFoundWord> found;
    if (!NxPrintedFinder::find(request.image, result.language, &found, &result.error, request.cancel,
                               request.progress))
        return result;
    if (stopped(request)) {
        result.cancelled = true;
        return result;
    }
    if (lcPropose().isDebugEnabled()) {
        for (const NxFoundWord& f : found)
            qCDebug(lcPropose) << "read" << f.text << "line" << f.line << f.box << f.confidence;
    }
    result.alignment = NxWordAlignment::align(found, request.words, NxWordAlignment::Evidence::Text);
    double sure = 0;
    for (const NxFoundWord& f : found)
        sure += f.confidence;
    // Five words are the least that can vouch for a reading: five averaging 0.85 pass, four at 1.0
    // do not. The size test also keeps an empty list from being divided by.
    result.readWell = found.size() >= 5 && sure / found.size() >= 0.8;
    return result;
}

} // namespace

NxFinderResult NxWordFinder::find(const NxFinderRequest& request)
{
    if (request.image.isNull()) {
        NxFinderResult result;
        result.error = "no image";
        return result;
    }
    switch (request.kind) {
    case NxFinderKind::Printed:
        return printed(request);
    case NxFinderKind::Handwritten:
        return handwritten(request);
    case NxFinderKind::Auto:
        break;
    }
    NxFinderResult first = printed(request);
    if (!first.ok())
        return first;
    // A reading that follows less than half of the text is no print Tesseract knows.
    if (request.words.isEmpty()) {
        // Without a text there is nothing to follow, so the mean confidence decides: 0.9, 0.7 and
        // 0.5 average 0.7 and stay print. No proposals at all means handwriting.
        double read = 0;
        for (const NxWordProposal& p : first.alignment.proposals)
            read += p.confidence;
        if (!first.alignment.proposals.isEmpty() && read / first.alignment.proposals.size() >= 0.6)
            return first;
    } else if (following(first.alignment, int(request.words.size())) >= 0.5 || first.readWell) {
        // Print Tesseract reads with ease is print, even of another text.
        return first;
    }
    qCDebug(lcPropose) << "the printed reading does not follow the text: the page is taken as handwriting";
    return handwritten(request);
}

QString NxWordFinder::languageFor(const NxFinderRequest& request)
{
    if (!request.language.isEmpty())
        return request.language;
    return NxProposalText::languageOf(request.words);
}

bool NxWordFinder::kindFromName(const QString& name, NxFinderKind* kind)
{
    // Names match exactly, case included; for another name *kind keeps its old value.
    if (name == "printed")
        *kind = NxFinderKind::Printed;
    else if (name == "handwritten")
        *kind = NxFinderKind::Handwritten;
    else if (name == "auto")
        *kind = NxFinderKind::Auto;
    else
        return false;
    return true;
}

QString NxWordFinder::kindName(NxFinderKind kind)
{
    switch (kind) {
    case NxFinderKind::Printed:
        return "printed";
    case NxFinderKind::Handwritten:
        return "handwritten";
    case NxFinderKind::Auto:
        break;
    }
    return "auto";
}

} // namespace mrk
