/*
 * Looks up a page's words by the text number of its image, and tells German from English by
 * counting votes over a word list.
 */
#include "propose/NxPageText.h"

#include "gttool/NxReferenceTexts.h"

#include <QSet>

namespace mrk {

QStringList NxPageText::wordsFor(const QFileInfo& image)
{
    return referenceWords(textNumber(image));
}

QString NxPageText::languageOf(const QStringList& words)
{
    // Frequent words that tell German from English, and the letters English
    // does without.
    static const QSet<QString> german = {"der", "die", "das", "und", "ist", "nicht", "ich", "zu", "ein", "eine",
                                         "mit", "den", "dem", "des", "sich", "auch", "mir", "mich", "wie", "was",
                                         "so", "auf", "sie", "es", "im", "von", "für", "dass", "daß", "wir"};
    static const QSet<QString> english = {"the", "and", "of", "to", "is", "in", "that", "it", "with", "was",
                                          "he", "his", "for", "as", "on", "by", "are", "be", "this", "which"};
    int de = 0;
    int en = 0;
    for (const QString& w : words) {
        // A split word counts as one whole word, and lower case lets capitals match both the lists
        // and the letter test.
        const QString word = QString(w).remove("/-").toLower();
        if (german.contains(word))
            ++de;
        if (english.contains(word))
            ++en;
        // The break allows one vote per word here, so "für" scores two in all: one from the list,
        // one for its letter.
        for (const QChar ch : word) {
            if (ch == QChar(0xDF) || ch == QChar(0xE4) || ch == QChar(0xF6) || ch == QChar(0xFC)) {
                ++de;
                break;
            }
        }
    }
    // A tie, and so an empty list, gives "eng".
    return de > en ? QStringLiteral("deu") : QStringLiteral("eng");
}

} // namespace mrk
