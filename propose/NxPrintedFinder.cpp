/*
 * Reads a printed page through the installed recogniser engine and turns its words into boxes
 * fitted to the ink. The finder checks the language models first, hands the engine a grey page
 * with its background divided out, then trims punctuation from each word by its symbol boxes and
 * tightens the result against that same ink. A plain text reading and the list of installed models
 * stand beside it, and they look in the same model folder.
 */
#include "propose/NxPrintedFinder.h"

#include "propose/NxInk.h"
#include "propose/NxProposeLogging.h"
#include "propose/NxRecogniserEngine.h"
#include "propose/NxRecogniserModule.h"

#include <QDir>
#include <QFileInfo>

namespace mrk {

namespace {

// Where Debian's model packages put the models, unless TESSDATA_PREFIX says
// otherwise as it does for Tesseract itself.
QString modelFolder()
{
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << prefix + "/tessdata";
    candidates << "/usr/share/tesseract-ocr/5/tessdata" << "/usr/share/tesseract-ocr/4.00/tessdata"
               << "/usr/share/tessdata";
    // The first folder holding a model wins and folders are never combined, so a prefix folder
    // with only "deu" hides an "eng" in the system folders.
    for (const QString& folder : candidates) {
        if (QFileInfo(folder + "/eng.traineddata").isFile() || !QDir(folder).entryList({"*.traineddata"}).isEmpty())
            return folder;
    }
    // With no model in any candidate the last folder is still returned; listing it then gives no
    // languages, and hasLanguage refuses the request.
    return candidates.last();
}

// The result borrows the pixels of the image, which must stay alive and unchanged while the engine
// reads.
NxGreyPage greyPage(const QImage& gray)
{
    NxGreyPage page;
    page.bits = gray.constBits();
    page.width = gray.width();
    page.height = gray.height();
    page.bytesPerLine = int(gray.bytesPerLine());
    return page;
}

bool isWordLetter(const QString& symbol)
{
    for (const QChar ch : symbol) {
        if (ch.isLetterOrNumber())
            return true;
    }
    return false;
}

struct Symbol {
    QRectF box;
    QString text;
};

// The word without the punctuation before and after it; a hyphen at the end
// of a line stays, it marks a word split across lines.
NxFoundWord wordOf(const QRectF& wordBox, const QList<Symbol>& symbols, double confidence, int line, bool lineEnd)
{
    const int n = int(symbols.size());
    int first = 0;
    while (first < n && !isWordLetter(symbols[first].text))
        ++first;
    // Stopping at first keeps a word of nothing but punctuation in range: for "--" first ends at 2
    // and last stays at 1, which the first > last branch catches.
    int last = n - 1;
    while (last >= first && !isWordLetter(symbols[last].text))
        --last;
    const QString end = n > 0 ? symbols[n - 1].text : QString();
    // Only a single hyphen directly after the last letter comes back: "Wort-" has n 5 and last 3,
    // so last becomes 4, while "Wort-." is still cut to "Wort".
    if (first <= last && lineEnd && last == n - 2
        && (end == "-" || end == QString(QChar(0x00AC)) || end == QString(QChar(0x2E17))))
        last = n - 1;

    NxFoundWord word;
    word.confidence = confidence;
    word.line = line;
    if (first > last) {
        word.box = wordBox;
        for (const Symbol& s : symbols)
            word.text += s.text;
        return word;
    }
    const bool trimmed = first > 0 || last < int(symbols.size()) - 1;
    QRectF box;
    for (int i = first; i <= last; ++i) {
        word.text += symbols[i].text;
        box = box.isNull() ? symbols[i].box : box.united(symbols[i].box);
        if (i < last) {
            // A cut is the middle of the gap between two neighbours: one ending at 20 and the next
            // starting at 24 give 22. cutChars holds the length of the text before that cut, so
            // the two lists must grow together.
            word.cuts << (symbols[i].box.right() + symbols[i + 1].box.left()) / 2;
            word.cutChars << int(word.text.size());
        }
    }
    // The word box fits the ink better than its symbols do, where nothing was taken out.
    word.box = trimmed ? QRectF(QPointF(box.left(), wordBox.top()), QPointF(box.right(), wordBox.bottom())) : wordBox;
    return word;
}

} // namespace

// The list is emptied before anything can fail, and error is written only when the result is
// false. Both pointers must be valid.
bool NxPrintedFinder::find(const QImage& image, const QString& language, QList<NxFoundWord>* words, QString* error,
                           const std::atomic_bool* cancel, const std::function<void(int)>& progress)
{
    words->clear();
    QString why;
    if (!hasLanguage(language, &why)) {
        *error = why;
        return false;
    }
    NxRecogniserEngine* engine = NxRecogniserModule::installed().engine(&why);
    if (!engine) {
        *error = why;
        return false;
    }
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Tesseract thresholds the page as a whole; against its own background
    // a page darker at one side reads as well as an even one.
    const NxInk ink(gray);
    std::vector<NxRecognisedWord> read;
    // A null image has no flattened page, so the grey one is passed instead; a blank page still
    // has its flattened one. Progress goes by address, so the engine gets a valid pointer even
    // when the function behind it is empty.
    const NxRecogniserEngine::Outcome outcome =
        engine->words(QFile::encodeName(modelFolder()).toStdString(), language.toStdString(),
                      greyPage(ink.flattened().isNull() ? gray : ink.flattened()), &read, cancel, &progress);
    switch (outcome) {
    case NxRecogniserEngine::Outcome::Read:
        break;
    // Cancelling returns true with an empty list, so the caller must look at its own flag to tell
    // it from a page without words.
    case NxRecogniserEngine::Outcome::Cancelled:
        return true;
    case NxRecogniserEngine::Outcome::NoStart:
        *error = "Tesseract could not start with the language " + language;
        return false;
    case NxRecogniserEngine::Outcome::NoRead:
        *error = "Tesseract could not read the page";
        return false;
    }

    // Tesseract's boxes take in specks of dust and grain that touch a word;
    // the page's own ink says where the word's letters end.
    const auto rect = [](const NxRecognisedBox& b) { return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom)); };
    int lines = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        QList<Symbol> symbols;
        for (const NxRecognisedSymbol& s : read[i].symbols)
            symbols << Symbol{rect(s.box), QString::fromStdString(s.text)};
        // The last word read ends a line too; testing for it first keeps read[i + 1] in range.
        const bool lineEnd = i + 1 == read.size() || read[i + 1].line != read[i].line;
        NxFoundWord word = wordOf(rect(read[i].box), symbols, read[i].confidence / 100.0, read[i].line, lineEnd);
        // Tightening changes only the box: the cuts stay where the symbol boxes put them. A box
        // that holds no letter ink comes back as it was.
        word.box = ink.tighten(word.box, word.text.endsWith('-') || word.text.endsWith(QChar(0x00AC)));
        *words << word;
        lines = std::max(lines, read[i].line + 1);
    }
    qCDebug(lcPropose) << "Tesseract found" << words->size() << "words in" << lines << "lines";
    return true;
}

QString NxPrintedFinder::recognise(const QImage& image, const QString& language)
{
    // Unlike find, this neither checks the models nor flattens the page, and without an engine it
    // returns an empty string.
    NxRecogniserEngine* engine = NxRecogniserModule::installed().engine(nullptr);
    if (!engine)
        return QString();
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::string text;
    engine->text(QFile::encodeName(modelFolder()).toStdString(), language.toStdString(), greyPage(gray), &text);
    return QString::fromStdString(text);
}

QStringList NxPrintedFinder::languages()
{
    QStringList names;
    for (const QFileInfo& file : QDir(modelFolder()).entryInfoList({"*.traineddata"}, QDir::Files, QDir::Name))
        names << file.completeBaseName();
    return names;
}

bool NxPrintedFinder::hasLanguage(const QString& language, QString* why)
{
    const QStringList installed = languages();
    const QStringList parts = language.split('+');
    for (const QString& part : parts) {
        // An empty part is refused as well, so "deu+" and an empty language fail whatever is
        // installed. The first part that fails is the one reported.
        if (part.isEmpty() || !installed.contains(part)) {
            if (why) {
                *why = "no Tesseract model for the language \"" + part + "\" (installed: "
                       + (installed.isEmpty() ? QString("none") : installed.join(", ")) + ")";
            }
            return false;
        }
    }
    return !parts.isEmpty();
}

} // namespace mrk
