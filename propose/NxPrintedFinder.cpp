#include "propose/NxPrintedFinder.h"

#include "propose/NxInk.h"
#include "propose/NxProposeLogging.h"

#include <QDir>
#include <QFileInfo>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <map>
#include <memory>

#include <omp.h>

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
    for (const QString& folder : candidates) {
        if (QFileInfo(folder + "/eng.traineddata").isFile() || !QDir(folder).entryList({"*.traineddata"}).isEmpty())
            return folder;
    }
    return candidates.last();
}

class Recogniser
{
public:
    explicit Recogniser(const QString& language)
    {
        const QByteArray folder = QFile::encodeName(modelFolder());
        ready = api.Init(folder.constData(), language.toUtf8().constData(), tesseract::OEM_DEFAULT) == 0;
        if (!ready)
            return;
        // Its notes ("Estimating resolution ...") are no user's business.
        api.SetVariable("debug_file", "/dev/null");
        api.SetPageSegMode(tesseract::PSM_AUTO);
    }
    ~Recogniser() { api.End(); }

    tesseract::TessBaseAPI api;
    bool ready = false;
};

// One recogniser per language and thread: making one reads its model, a good
// part of a second, and a recogniser is not to be shared between threads.
Recogniser* recogniserFor(const QString& language)
{
    // Tesseract's OpenMP threads wait by spinning: beside other busy
    // processes, or beside each other when pages run side by side, a page
    // takes ten times as long. No parallel region started from this thread
    // gets more threads than itself. The setting belongs to the calling
    // thread, so it is made where the thread takes its recogniser; setting
    // the limit for the whole process (OMP_THREAD_LIMIT) would have to be
    // done before the OpenMP runtime is loaded, that is by running the
    // program again, which cost every start a second loading of its libraries.
    omp_set_max_active_levels(0);
    thread_local std::map<QString, std::unique_ptr<Recogniser>> recognisers;
    auto it = recognisers.find(language);
    if (it == recognisers.end())
        it = recognisers.emplace(language, std::make_unique<Recogniser>(language)).first;
    return it->second->ready ? it->second.get() : nullptr;
}

struct Monitor {
    tesseract::ETEXT_DESC desc;
    const std::atomic_bool* cancel = nullptr;
    const std::function<void(int)>* progress = nullptr;
    int reported = -1;
};

bool cancelled(void* data, int)
{
    Monitor* monitor = static_cast<Monitor*>(data);
    if (monitor->progress && *monitor->progress && monitor->desc.progress != monitor->reported) {
        monitor->reported = monitor->desc.progress;
        (*monitor->progress)(monitor->reported);
    }
    return monitor->cancel && monitor->cancel->load();
}

void setImage(tesseract::TessBaseAPI& api, const QImage& gray)
{
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    api.SetSourceResolution(300);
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
    int last = n - 1;
    while (last >= first && !isWordLetter(symbols[last].text))
        --last;
    const QString end = n > 0 ? symbols[n - 1].text : QString();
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
            word.cuts << (symbols[i].box.right() + symbols[i + 1].box.left()) / 2;
            word.cutChars << int(word.text.size());
        }
    }
    // The word box fits the ink better than its symbols do, where nothing was taken out.
    word.box = trimmed ? QRectF(QPointF(box.left(), wordBox.top()), QPointF(box.right(), wordBox.bottom())) : wordBox;
    return word;
}

} // namespace

bool NxPrintedFinder::find(const QImage& image, const QString& language, QList<NxFoundWord>* words, QString* error,
                           const std::atomic_bool* cancel, const std::function<void(int)>& progress)
{
    words->clear();
    QString why;
    if (!hasLanguage(language, &why)) {
        *error = why;
        return false;
    }
    Recogniser* recogniser = recogniserFor(language);
    if (!recogniser) {
        *error = "Tesseract could not start with the language " + language;
        return false;
    }
    tesseract::TessBaseAPI& api = recogniser->api;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Tesseract thresholds the page as a whole; against its own background
    // a page darker at one side reads as well as an even one.
    const NxInk ink(gray);
    setImage(api, ink.flattened().isNull() ? gray : ink.flattened());

    Monitor monitor;
    monitor.cancel = cancel;
    monitor.progress = &progress;
    monitor.desc.cancel = &cancelled;
    monitor.desc.cancel_this = &monitor;
    const int status = api.Recognize(&monitor.desc);
    if (cancel && cancel->load()) {
        api.Clear();
        return true;
    }
    if (status != 0) {
        api.Clear();
        *error = "Tesseract could not read the page";
        return false;
    }

    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    int line = -1;
    struct Pending {
        QRectF box;
        QList<Symbol> symbols;
        double confidence = 0;
        int line = 0;
    };
    QList<Pending> pending;
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_SYMBOL))
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                ++line;
            if (it->IsAtBeginningOf(tesseract::RIL_WORD) || pending.isEmpty()) {
                Pending p;
                int l = 0, t = 0, r = 0, b = 0;
                it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b);
                p.box = QRectF(QPointF(l, t), QPointF(r, b));
                p.confidence = it->Confidence(tesseract::RIL_WORD) / 100.0;
                p.line = std::max(0, line);
                pending << p;
            }
            Symbol s;
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b);
            s.box = QRectF(QPointF(l, t), QPointF(r, b));
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            s.text = text ? QString::fromUtf8(text.get()) : QString();
            pending.last().symbols << s;
        } while (it->Next(tesseract::RIL_SYMBOL));
    }
    api.Clear();

    // Tesseract's boxes take in specks of dust and grain that touch a word;
    // the page's own ink says where the word's letters end.
    for (int i = 0; i < pending.size(); ++i) {
        const bool lineEnd = i + 1 == pending.size() || pending[i + 1].line != pending[i].line;
        NxFoundWord word = wordOf(pending[i].box, pending[i].symbols, pending[i].confidence, pending[i].line, lineEnd);
        word.box = ink.tighten(word.box, word.text.endsWith('-') || word.text.endsWith(QChar(0x00AC)));
        *words << word;
    }
    qCDebug(lcPropose) << "Tesseract found" << words->size() << "words in" << line + 1 << "lines";
    return true;
}

QString NxPrintedFinder::recognise(const QImage& image, const QString& language)
{
    Recogniser* recogniser = recogniserFor(language);
    if (!recogniser)
        return QString();
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    setImage(recogniser->api, gray);
    std::unique_ptr<char[]> text(recogniser->api.GetUTF8Text());
    recogniser->api.Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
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
