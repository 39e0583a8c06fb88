#pragma once

#include "gttool/NxPageText.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace mrk {

// The text a page image is a copy of, as the word finders align with it:
// the one place that asks for a page's reference text (the user's corpus,
// else the built-in texts).
class NxProposalText
{
public:
    // The words of a page's text, a split word as its parts joined by "/-";
    // empty when the page has no usable text.
    static QStringList wordsOf(const NxPageText& text);
    // The same for an image, looked up as the window does (without a window).
    static QStringList wordsFor(const QFileInfo& image);

    // The recogniser language a text is most likely in, in Tesseract's form:
    // "deu" for German, otherwise "eng".
    static QString languageOf(const QStringList& words);
};

} // namespace mrk
