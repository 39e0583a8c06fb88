/*
 * Looks up the reference text of a page image and splits it into words. textFor() tries the
 * possible places in order and stops at the first file that exists, even when readFile() then
 * reports a problem instead of words. The static helpers build a fresh object from the settings on
 * each call, so a folder stored by chooseFolder() counts from the next lookup on. Folder paths
 * pass through cleanFolder() both when stored and when looked up, or they would not match. The
 * cache in hasTextsBesideImages() is shared by all threads behind a mutex.
 */
#include "gttool/NxCorpusTexts.h"

#include "gttool/NxGtToolLogging.h"
#include "gttool/NxReferenceTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>

namespace mrk {

namespace {

const char foldersKey[] = "ReferenceTexts/folders";
const char maxMbKey[] = "ReferenceTexts/maxTextMB";

// Gives one spelling per folder for use as a map key: "/a/b/../c/" and "/a/c" both become "/a/c".
// Symbolic links are not resolved, so a link and its target stay two keys.
QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Whether some image of folder has a text of its own beside it. Listing a
// folder of many thousand pages for every page shown would cost more than the
// page itself, so the answer is kept until the folder's entries change.
bool hasTextsBesideImages(const QString &folder)
{
    struct Known
    {
        QDateTime modified;
        bool texts = false;
    };
    static QMutex mutex;
    static QHash<QString, Known> known;

    // Taken before the listing: when an entry is added meanwhile, the stored time is the older one
    // and the next call lists again.
    const QDateTime modified = QFileInfo(folder).lastModified();
    {
        QMutexLocker locker(&mutex);
        const auto it = known.constFind(folder);
        // An invalid time cannot show whether the folder changed, so it never counts as a hit.
        if (it != known.constEnd() && it->modified == modified && modified.isValid())
            return it->texts;
    }
    // The lock is not held while listing, so a slow folder does not stall other threads. Two
    // threads may list the same folder at once; the later result simply replaces the earlier.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QSet<QString> bases;
    QStringList texts;
    for (const QString &name : names) {
        // Any file not ending in ".txt" counts as a possible image. Its base name ends at the
        // first dot, the same rule textFor() uses for a text beside an image.
        if (name.endsWith(QLatin1String(".txt")))
            texts << name.chopped(4);
        else
            bases.insert(QFileInfo(name).baseName());
    }
    bool found = false;
    // A file named just ".txt" leaves an empty name, which would match the empty base name of a
    // hidden file such as ".x".
    for (const QString &t : texts)
        found = found || (!t.isEmpty() && bases.contains(t));
    QMutexLocker locker(&mutex);
    known.insert(folder, Known{modified, found});
    return found;
}

// The file of number n in folder, trying the number as written first.
QString numberedFile(const QString &folder, const QString &n)
{
    QStringList names{n + QStringLiteral(".txt")};
    bool ok = false;
    // "03" tries 03.txt, then 3.txt; "3" tries only 3.txt. A number too large for 64 bits fails to
    // convert and is tried only as written.
    const QString plain = QString::number(n.toULongLong(&ok));
    if (ok && plain != n)
        names << plain + QStringLiteral(".txt");
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace

NxCorpusTexts NxCorpusTexts::fromSettings()
{
    NxCorpusTexts corpus;
    QSettings settings;
    const int mb = settings.value(maxMbKey, int(defaultMaxBytes / (1024 * 1024))).toInt();
    // Zero, a negative number or text that is no number keeps the default limit. Widening before
    // multiplying matters, since 2048 MB in bytes already exceeds an int.
    if (mb > 0)
        corpus.maxBytes = qint64(mb) * 1024 * 1024;
    const QVariantMap map = settings.value(foldersKey).toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        corpus.setTextsFolder(it.key(), it.value().toString());
    return corpus;
}

NxPageText NxCorpusTexts::textOf(const QString &imagePath)
{
    return fromSettings().textFor(imagePath);
}

void NxCorpusTexts::setTextsFolder(const QString &imageFolder, const QString &textsFolder)
{
    if (textsFolder.isEmpty())
        folders.remove(cleanFolder(imageFolder));
    else
        folders.insert(cleanFolder(imageFolder), cleanFolder(textsFolder));
}

QString NxCorpusTexts::textsFolder(const QString &imageFolder) const
{
    return folders.value(cleanFolder(imageFolder));
}

QString NxCorpusTexts::chosenFolder(const QString &imageFolder)
{
    return fromSettings().textsFolder(imageFolder);
}

void NxCorpusTexts::chooseFolder(const QString &imageFolder, const QString &textsFolder)
{
    // The whole map is read, changed in one entry and written back, so the choices for other
    // folders survive.
    QSettings settings;
    QVariantMap map = settings.value(foldersKey).toMap();
    if (textsFolder.isEmpty())
        map.remove(cleanFolder(imageFolder));
    else
        map.insert(cleanFolder(imageFolder), cleanFolder(textsFolder));
    settings.setValue(foldersKey, map);
}

QString NxCorpusTexts::pageNumber(const QFileInfo &image)
{
    QString s = image.fileName();
    // The dash is cut before the dot, so "v1.2-3" still gives "3". A name without a dash is used
    // whole: "12.png" gives "12".
    const int dash = s.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        s = s.mid(dash + 1);
    const int dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        s = s.left(dot);
    if (s.isEmpty())
        return QString();
    // Only ASCII digits pass; QChar::isDigit() would also accept digits of other scripts.
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    return s;
}

// Keeps words and breaks equally long, breaks[i] telling what follows words[i]. "a b\nc\n\nd"
// gives a, b, c, d with Space, LineEnd, BlankLine, Space.
void NxCorpusTexts::splitWords(const QString &text, NxPageText *into)
{
    into->words.clear();
    into->breaks.clear();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        int newlines = 0;
        while (i < n && text[i].isSpace()) {
            newlines += text[i] == QLatin1Char('\n') ? 1 : 0;
            ++i;
        }
        // The break after a word is known only once the following white space has been read, so
        // the Space stored with the word is corrected here. Newlines before the first word have no
        // entry to change and are dropped.
        if (!into->breaks.isEmpty() && newlines > 0)
            into->breaks.last() = newlines > 1 ? NxPageText::BlankLine : NxPageText::LineEnd;
        const int start = i;
        while (i < n && !text[i].isSpace())
            ++i;
        // White space at the end of the text leaves nothing to take, and no empty word is added.
        if (i > start) {
            into->words << text.mid(start, i - start);
            into->breaks << NxPageText::Space;
        }
    }
}

NxPageText NxCorpusTexts::readFile(const QString &path, qint64 maxBytes)
{
    NxPageText text;
    text.path = QFileInfo(path).absoluteFilePath();
    text.label = QFileInfo(path).fileName();
    QFile file(path);
    const qint64 size = file.size();
    // Refuses a large file before opening it. A missing file has size 0 and passes on to the
    // failing open() below.
    if (size > maxBytes) {
        text.problem = QCoreApplication::translate("mrk::NxCorpusTexts", "The reference text %1 is %2 MB, larger than the %3 MB a text may have "
                                      "(setting ReferenceTexts/maxTextMB); the page has no reference text.")
                           .arg(text.label)
                           .arg(double(size) / (1024 * 1024), 0, 'f', 1)
                           .arg(double(maxBytes) / (1024 * 1024), 0, 'f', 1);
        return text;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        text.problem = QCoreApplication::translate("mrk::NxCorpusTexts", "The reference text %1 cannot be read (%2); the page has no reference text.")
                           .arg(text.label, file.errorString());
        return text;
    }
    // Read at most one byte beyond the limit: the file may grow after its size was taken.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        text.problem = QCoreApplication::translate("mrk::NxCorpusTexts", "The reference text %1 is larger than the %2 MB a text may have; the page "
                                      "has no reference text.")
                           .arg(text.label)
                           .arg(double(maxBytes) / (1024 * 1024), 0, 'f', 1);
        return text;
    }
    // Stateless makes a character cut off at the end of the file an error; otherwise the decoder
    // would wait for its remaining bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to the QString, so hasError() must be asked
    // after this line.
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        text.problem = QCoreApplication::translate("mrk::NxCorpusTexts", "The reference text %1 is not UTF-8 text; the page has no reference text. "
                                      "Save it as UTF-8 (for example iconv -f latin1 -t utf-8).")
                           .arg(text.label);
        return text;
    }
    // A byte order mark is not white space and would otherwise stick to the first word.
    splitWords(decoded.startsWith(QChar(0xFEFF)) ? decoded.mid(1) : decoded, &text);
    return text;
}

NxPageText NxCorpusTexts::textFor(const QString &imagePath) const
{
    const QFileInfo image(imagePath);
    const QString folder = cleanFolder(image.absolutePath());
    // Replaces the bare file name set by readFile() with a label that can also show the folder. A
    // problem is passed on in the result, not answered by trying the next place.
    const auto found = [&](const QString &path, NxPageText::Source source, const QString &label) {
        NxPageText text = readFile(path, maxBytes);
        text.source = source;
        text.label = label;
        qCDebug(lcGtTool).noquote() << "reference text of" << image.fileName() << ":" << text.path
                                    << text.words.size() << "words" << text.problem;
        return text;
    };

    const QString beside = QDir(folder).filePath(image.baseName() + QStringLiteral(".txt"));
    if (!image.baseName().isEmpty() && QFileInfo(beside).isFile())
        return found(beside, NxPageText::Source::Beside, QFileInfo(beside).fileName());

    const QString n = pageNumber(image);
    const QString chosen = folders.value(folder);
    if (!chosen.isEmpty()) {
        const QString path = n.isEmpty() ? QString() : numberedFile(chosen, n);
        // A chosen folder is final: when it has no file for this page, neither texts/ nor the
        // built-in texts are tried.
        if (path.isEmpty())
            return NxPageText();
        return found(path, NxPageText::Source::ChosenFolder, QDir(chosen).dirName() + QLatin1Char('/')
                                                                 + QFileInfo(path).fileName());
    }

    const QString here = QDir(folder).filePath(QStringLiteral("texts"));
    const QString above = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../texts")));
    bool corpus = false;
    for (const QString &texts : {here, above}) {
        if (!QFileInfo(texts).isDir() || (texts == above && QDir(folder).isRoot()))
            continue;
        // Set even when the folder lacks this page. With only 3.txt in texts/, scan-9.png also
        // tries the folder above and then ends with an empty result, not a built-in text.
        corpus = true;
        const QString path = n.isEmpty() ? QString() : numberedFile(texts, n);
        if (!path.isEmpty()) {
            const QString prefix = texts == here ? QStringLiteral("texts/") : QStringLiteral("../texts/");
            return found(path, NxPageText::Source::TextsFolder, prefix + QFileInfo(path).fileName());
        }
    }
    if (corpus)
        return NxPageText();
    // The folder is listed only for a page the built-in texts would take.
    const int number = textNumber(image);
    const QStringList words = referenceWords(number);
    if (words.isEmpty() || hasTextsBesideImages(folder))
        return NxPageText();
    // Only words are filled in here, not path or breaks, so breaks cannot be indexed by word as
    // after splitWords().
    NxPageText text;
    text.source = NxPageText::Source::BuiltIn;
    text.builtIn = number;
    text.label = QCoreApplication::translate("mrk::NxCorpusTexts", "built-in text %1").arg(number);
    text.words = words;
    return text;
}

} // namespace mrk
