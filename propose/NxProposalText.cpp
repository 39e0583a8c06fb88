/*
 * Fetches the words of a page's reference text and guesses from them whether the recogniser should
 * read German or English. The lookup by image goes through the corpus texts and then the same
 * check for usable text as a direct call, so a page without text gives an empty list.
 */
#include "propose/NxProposalText.h"

#include "gttool/NxCorpusTexts.h"

#include <QSet>

namespace mrk {

QStringList NxProposalText::wordsOf(const NxPageText& text)
{
    return text.hasText() ? text.words : QStringList();
}

QStringList NxProposalText::wordsFor(const QFileInfo& image)
{
    return wordsOf(NxCorpusTexts::textOf(image.absoluteFilePath()));
}

// Each word votes by its letters alone, lower-cased, so "Das," counts as "das"; the higher count
// wins.
QString NxProposalText::languageOf(const QStringList& words)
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
        // Words come as written: punctuation is no part of what tells.
        QString word;
        for (const QChar ch : w) {
            if (ch.isLetter())
                word += ch.toLower();
        }
        // "was" stands in both lists and so moves both counts.
        if (german.contains(word))
            ++de;
        if (english.contains(word))
            ++en;
        // One vote per word however many such letters it has; "für" scores twice, here and in the
        // list.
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
