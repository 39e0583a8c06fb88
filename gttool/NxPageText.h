#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace mrk {

// The reference text of one page as it was found: where it came from and its
// words. A word split across lines is written as its parts joined by "/-".
struct NxPageText
{
    enum class Source {
        None,         // the page has no reference text
        Beside,       // <image base name>.txt beside the image
        ChosenFolder, // <N>.txt in the texts folder chosen for the image folder
        TextsFolder,  // texts/<N>.txt in the image's folder or the one above
        BuiltIn,      // one of the texts compiled into the program
    };

    // What a line end after a word is in the file.
    enum Break : quint8 { Space = 0, LineEnd = 1, BlankLine = 2 };

    Source source = Source::None;
    // Where the text came from as the user reads it: "scan-3.txt",
    // "texts/3.txt", "built-in text 2"; "none" without a text.
    QString label = QStringLiteral("none");
    // Absolute path of the file found (also when it could not be used);
    // empty for a built-in text and without a file.
    QString path;
    // Number of the built-in text; -1 for any other source.
    int builtIn = -1;
    // The text's whitespace-separated words as written.
    QStringList words;
    // For each word, what follows it in the file; may be shorter than words
    // (missing entries are spaces).
    QVector<quint8> breaks;
    // Why the file found gives no text (not UTF-8, too large, unreadable);
    // empty when it was read.
    QString problem;

    // Whether the page has words to follow: a source was found and read.
    bool hasText() const { return source != Source::None && problem.isEmpty(); }
    // The label when the text is used, "none" otherwise.
    QString shownLabel() const { return hasText() ? label : QStringLiteral("none"); }
};

} // namespace mrk
