#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace mrk {

// The text a page image is a copy of, as the word finders align with it. The
// one place that asks where a page's text comes from.
class NxPageText
{
public:
    // The words of the image's text, a split word as its parts joined by
    // "/-"; empty when the image has no text.
    static QStringList wordsFor(const QFileInfo& image);

    // The recogniser language a text is most likely in, in Tesseract's form:
    // "deu" for German, otherwise "eng".
    static QString languageOf(const QStringList& words);
};

} // namespace mrk
