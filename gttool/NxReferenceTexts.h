#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace mrk {

class NxGT;

// The known texts that pages are copies of. A page image names its text in
// its file name (scan-3.png shows text 2); the word check of the view compares
// a page's word regions with the words of that text.
//
// The texts are shared by the loader thread, which rebuilds and rewrites them
// for every page it loads, and the interface thread, which reads them. Every
// operation here takes one process-wide lock, so a reader never sees a text
// half rewritten.

// Number of stored texts; they are numbered 0 to referenceTextCount - 1.
constexpr int referenceTextCount = 8;

// Rebuilds all texts from their fixed fragments, dropping earlier word splits.
void buildReferenceTexts();

// The stored text (words separated by single spaces, split words written as
// their parts joined by "/-"); empty for a number outside 0 to 7.
QString referenceText(int number);

// Replaces stored text `number` (words separated by single spaces); numbers
// outside 0 to 7 are ignored. The change lasts until the next rebuild.
void setReferenceText(int number, const QString& text);

// The words of the stored text; empty for a number outside 0 to 7.
QStringList referenceWords(int number);

// The fixed fragments a text is built from; empty for a number outside 0 to 7.
QStringList referenceFragments(int number);

// The text an image shows: the number between the last "-" and the last "."
// of its file name, minus one (scan-3.png gives 2); -1 when there is none.
int textNumber(const QFileInfo& file);

// Carries the word splits of a page into the image's text: word regions
// reading "exam-" and "ple" where the text expects "example" turn that word
// into "exam/-ple". Walks the regions in order, skipping those without text,
// and goes on past words that follow the text in neither way.
void applyHyphenation(const QFileInfo& file, const NxGT* gt);

} // namespace mrk
