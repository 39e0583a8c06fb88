#include "loader/NxLoader.h"

#include "loader/NxLoaderLogging.h"
#include "gttool/NxElementTree.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "loader/NxImageRead.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageXml.h"
#include "nxcore/NxDisposal.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QDebug>
#include <QFile>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QThread>

#include <tinyxml.h>

#include <utility>

namespace mrk {

namespace {

std::string localPath(const QString& path)
{
    return NxRawName::encode(path).toStdString();
}

// Longest a save waits for a load to end, in milliseconds.
constexpr int kWriteDeferMs = 2000;

} // namespace

NxLoader::NxLoader(QFileInfo file)
    : NxImageLoader(file)
{
    setObjectName("NxLoader");
    qRegisterMetaType<mrk::NxGT*>("mrk::NxGT*");
    qRegisterMetaType<std::shared_ptr<const NxFontAttr>>("std::shared_ptr<const NxFontAttr>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<mrk::NxSaveReport>("mrk::NxSaveReport");
    saveQueue.setMaxThreadCount(1);
    // A save in progress when the program ends must still be written.
    saveQueue.setExpiryTimeout(-1);
}

NxLoader::~NxLoader()
{
    // Every save asked for is written before the loader goes; then nothing
    // of this class may run in the loader thread any more.
    saveQueue.waitForDone();
    stopWork();
}

QFileInfo NxLoader::xmlFileOf(const QFileInfo& imageFile)
{
    return QFileInfo(imageFile.absoluteDir(), imageFile.baseName() + "_attributes.xml");
}

bool NxLoader::loadIntern(QFileInfo target)
{
    const QString path = target.absoluteFilePath();
    if (!NxRawFile::exists(path)) {
        emit updateInfoSignal("Sorry, I could not load: " + target.fileName(), 3000, 0);
        return false;
    }
    startPage(target);
    return true;
}

void NxLoader::presentPage(const QFileInfo& target, const QImage& loaded, const QString& decodeError,
                           std::shared_ptr<NxPageExtra> extra, bool /*moveFolder*/)
{
    const QString name = target.fileName();
    const QString path = target.absoluteFilePath();

    std::unique_ptr<NxGT> gt;
    QString note;
    if (PageRead* read = static_cast<PageRead*>(extra.get())) {
        gt = std::move(read->gt);
        note = read->note;
        for (const QString& message : read->errors)
            emit newErrorDialog(message, "Error");
    }
    emit updateInfoSignal("loading...", 1, 0);
    qCDebug(lcLoader) << "loader thread id: " << QThread::currentThreadId();

    setVirtualFile(target);

    if (loaded.isNull()) {
        qCDebug(lcLoader).noquote() << "could not load" << path << ":" << decodeError;
        emit updateInfoSignal(NxImageRead::failureNote(name, decodeError), NxImageRead::failureNoteTime(decodeError), 0);
        return;
    }

    setImg(loaded);
    if (gt) {
        bindPage(target, gt.get());
        // A file written before the image was renamed, or by hand without a
        // page name, would otherwise never count as this image's page and
        // the view would silently skip saving it.
        if (gt->filename != name.toStdString()) {
            qCDebug(lcLoader).noquote() << "ground truth names" << QString::fromStdString(gt->filename) << "- using" << name;
            gt->filename = name.toStdString();
        }
        if (gt->imageWidth <= 0 || gt->imageHeight <= 0) {
            gt->imageWidth = loaded.width();
            gt->imageHeight = loaded.height();
        }
    }

    // Current before the signal goes out: the view asks for the current file
    // name when the page arrives, possibly before this thread gets further.
    setCurrentFile(target);
    setDir(target.absoluteDir());

    // Without a receiver nobody would ever own the page.
    const bool received = isSignalConnected(QMetaMethod::fromSignal(&NxLoader::updateImageXmlSignal));
    NxGT* page = gt.release();
    emit updateImageXmlSignal(loaded, page);
    if (!received)
        delete page;
    emit updateTitleSignal(name, getImageInfo());
    // After the page: a new image clears the notes shown before it.
    if (!note.isEmpty())
        emit updateInfoSignal(note, 6000, 0);
}

std::shared_ptr<NxLoader::PageRead> NxLoader::readPage(const QFileInfo& imageFile, const NxSaveTracker* saves)
{
    auto read = std::make_shared<PageRead>();
    const QFileInfo xml = xmlFileOf(imageFile);
    const QString xmlPath = xml.absoluteFilePath();
    // Taken before reading: a save asked for meanwhile makes this read out of date.
    if (saves)
        read->generation = saves->state(xmlPath).generation;
    read->xmlStamp = NxFileStamp::of(xmlPath);
    runWorkHook("read", xmlPath);

    qCDebug(lcLoader).noquote() << "loading xml: " << xmlPath;
    if (!read->xmlStamp.exists()) {
        readPageXml(imageFile, saves, read.get());
        return read;
    }

    const QString name = xml.fileName();
    try {
        const std::string folder = localPath(xml.absolutePath());
        const std::string fileName = localPath(name);

        // One parse for both record kinds. A file that cannot be used still
        // gives a page (without regions), named after the image, so that the
        // user's work on it can be saved.
        auto doc = std::make_unique<TiXmlDocument>();
        NxFontAttr root;
        NxLineXml lineRecord;
        std::string problem;
        std::string digest;
        NxElementTree tree;
        if (NxXmlFile::loadForReading(localPath(xmlPath), fileName, tree, *doc, &problem, &digest)) {
            NxBaseXMLParser<NxFontAttr> regionParser(folder, fileName);
            NxBaseXMLParser<NxLineXml> lineParser(folder, fileName);
            if (!tree.empty()) {
                root = regionParser.readFirst(tree, "Page");
                lineRecord = lineParser.readFirst(tree, "Page");
            } else {
                root = regionParser.readFirst(*doc, "Page");
                lineRecord = lineParser.readFirst(*doc, "Page");
            }
        } else {
            const QString why = problem.empty() ? QString("it could not be read") : QString::fromStdString(problem);
            read->errors << unreadableMessage(xml, "The ground truth file " + name + " could not be read: " + why + ".");
        }
        // The tree becomes the page's source as it is, without a copy.
        read->gt.reset(createGT(std::move(root)));
        collectRefusedValues(name, *read->gt->source, lineRecord, *read->gt, read.get());
        read->gt->textLines = std::move(lineRecord.lines);
        // The bytes read are hashed already unless the file could not be read whole.
        read->gt->fileDigest = digest.empty() ? fileDigest(xmlPath) : std::move(digest);

        // The parsed document is no longer needed; a page of many words
        // takes a while to free, which another thread can do. Only now:
        // freeing it takes the allocator's lock over and over, which would
        // hold up building the page meanwhile.
        NxDisposal::later(std::move(doc));
    } catch (const NxException& e) {
        read->gt.reset();
        read->errors << unreadableMessage(xml, QString::fromStdString(e.what()));
    }
    return read;
}

QString NxLoader::unreadableMessage(const QFileInfo& xml, const QString& reason)
{
    // What saving does, as the writer does it.
    QString saving;
    const NxRawFile::Info info = NxRawFile::info(xml.absoluteFilePath());
    if (!info.file) {
        saving = "The page cannot be saved there while it is not a file.";
    } else if (!NxRawFile::openForReading(xml.absoluteFilePath())) {
        saving = "The page cannot be saved over it while it cannot be read.";
    } else if (info.size == 0) {
        saving = "When the page is saved, it takes the place of the empty file.";
    } else {
        QString backup = xml.absoluteFilePath() + ".bak";
        for (int n = 2; NxRawFile::exists(backup); ++n)
            backup = xml.absoluteFilePath() + "." + QString::number(n) + ".bak";
        saving = "When the page is saved, the file is first kept as " + QFileInfo(backup).fileName() + ".";
    }
    const QString message = reason + "\nThe page opens without the regions of that file. " + saving;
    qCDebug(lcLoader).noquote() << message;
    return message;
}

namespace {

// How the user finds a region again: its number on the page and its text.
QString regionLabel(int number, const std::string& text)
{
    QString label = "Region " + QString::number(number);
    QString word = QString::fromStdString(text);
    if (word.size() > 30)
        word = word.left(30) + "...";
    if (!word.isEmpty())
        label += " (\"" + word + "\")";
    return label;
}

void collectProblems(const QString& who, const NxXmlData& record, QStringList& found)
{
    for (const std::string& problem : record.readProblems())
        found << who + ": " + QString::fromStdString(problem);
}

// Walks the tree the way createGT picks its words, so that the numbers match
// the regions of the page.
void collectRegionProblems(const std::vector<NxFontAttr>& list, int& word, QStringList& found)
{
    for (const NxFontAttr& region : list) {
        if (region.attrType == 1) {
            ++word;
            // Named only when there is something to say: pages have thousands of words.
            if (!region.readProblems().empty())
                collectProblems(regionLabel(word, region.text), region, found);
        } else {
            collectProblems("A block region", region, found);
            collectRegionProblems(region.children, word, found);
        }
    }
}

} // namespace

void NxLoader::collectRefusedValues(const QString& name, const NxFontAttr& root, const NxLineXml& lines,
                                    const NxGT& page, PageRead* read)
{
    QStringList found;
    collectProblems("The page region", root, found);
    int word = 0;
    collectRegionProblems(root.children, word, found);
    collectProblems("The text lines", lines, found);

    // Values that are numbers but put a region well away from the image are
    // kept (they may be right for a page that was cropped later); a note
    // names them.
    QStringList far;
    const double width = page.imageWidth;
    const double height = page.imageHeight;
    if (width > 0 && height > 0) {
        for (size_t k = 0; k < page.regions.size(); ++k) {
            for (const NxVector& p : page.regions[k].polygon) {
                const bool xFar = p.x < -width || p.x > 2 * width;
                if (xFar || p.y < -height || p.y > 2 * height) {
                    far << regionLabel(int(k) + 1, page.regions[k].text) + ": "
                               + (xFar ? "x=\"" + QString::number(p.x) + "\"" : "y=\"" + QString::number(p.y) + "\"");
                    break;
                }
            }
        }
    }
    if (!far.isEmpty()) {
        const int listed = 3;
        read->note = "Regions far outside the image (" + QString::number(page.imageWidth) + " x "
                     + QString::number(page.imageHeight) + "): " + QStringList(far.mid(0, listed)).join("; ");
        if (far.size() > listed)
            read->note += "; and " + QString::number(far.size() - listed) + " more";
    }

    if (found.isEmpty())
        return;
    const int shown = 10;
    QString message = "The ground truth file " + name + " holds coordinates that cannot be right:\n"
                      + QStringList(found.mid(0, shown)).join("\n");
    if (found.size() > shown)
        message += "\n... and " + QString::number(found.size() - shown) + " more";
    message += "\nValues that are not numbers or lie far outside any page are left out of the page.";
    qCDebug(lcLoader).noquote() << message;
    read->errors << message;
}

void NxLoader::readPageXml(const QFileInfo& imageFile, const NxSaveTracker* saves, PageRead* read)
{
    // Another tool's PAGE file stands in for a ground truth of our own.
    const QFileInfo pageFile = NxPageXml::pageFileOf(imageFile);
    if (pageFile.filePath().isEmpty())
        return;
    read->pagePath = pageFile.absoluteFilePath();
    if (saves)
        read->pageGeneration = saves->state(read->pagePath).generation;
    read->pageStamp = NxFileStamp::of(read->pagePath);
    NxPageImport import = NxPageXml::read(read->pagePath);
    if (!import.ok()) {
        read->errors << "The PAGE file " + read->pagePath + " could not be read (" + import.error
                            + ").\nThe page opens without it; saving will not touch it.";
        return;
    }
    read->gt = std::make_unique<NxGT>(std::move(import.page));
    read->gt->filename = imageFile.fileName().toStdString();
    read->gt->pageFile = import.path.toStdString();
    read->gt->pageSourceIds = import.sourceIds;
    read->gt->fileDigest = fileDigest(import.path);
}

void NxLoader::bindPage(const QFileInfo& imageFile, const NxGT* gt)
{
    buildReferenceTexts();
    applyHyphenation(imageFile, gt);
}

void NxLoader::loadXml(QFileInfo imageFile, NxGT** gt)
{
    std::shared_ptr<PageRead> read = readPage(imageFile, &saves);
    for (const QString& message : read->errors)
        emit newErrorDialog(message, "Error");
    if (!read->note.isEmpty())
        emit updateInfoSignal(read->note, 6000, 0);
    if (read->gt)
        bindPage(imageFile, read->gt.get());
    *gt = read->gt.release();
}

std::function<std::shared_ptr<NxPageExtra>()> NxLoader::extraReader(const QFileInfo& image) const
{
    const NxSaveTracker* tracker = &saves;
    return [image, tracker]() -> std::shared_ptr<NxPageExtra> { return readPage(image, tracker); };
}

bool NxLoader::extraUsable(const QFileInfo& image, const NxPageExtra& extra) const
{
    const PageRead& read = static_cast<const PageRead&>(extra);
    const QString xmlPath = xmlFileOf(image).absoluteFilePath();
    const NxSaveTracker::State state = saves.state(xmlPath);
    if (state.pending > 0 || state.generation != read.generation || NxFileStamp::of(xmlPath) != read.xmlStamp)
        return false;
    if (read.xmlStamp.exists())
        return true;
    // Read from another tool's file: still the same file, unchanged.
    const QFileInfo pageFile = NxPageXml::pageFileOf(image);
    const QString pagePath = pageFile.filePath().isEmpty() ? QString() : pageFile.absoluteFilePath();
    if (pagePath != read.pagePath)
        return false;
    if (pagePath.isEmpty())
        return true;
    const NxSaveTracker::State pageState = saves.state(pagePath);
    return pageState.pending == 0 && pageState.generation == read.pageGeneration
        && NxFileStamp::of(pagePath) == read.pageStamp;
}

bool NxLoader::extraBlocked(const QFileInfo& image) const
{
    if (saves.state(xmlFileOf(image).absoluteFilePath()).pending > 0)
        return true;
    const QFileInfo pageFile = NxPageXml::pageFileOf(image);
    return !pageFile.filePath().isEmpty() && saves.state(pageFile.absoluteFilePath()).pending > 0;
}

void NxLoader::saveXml(NxGT* gt)
{
    if (!gt)
        return;
    const QFileInfo current = getFile();
    if (current.fileName().isEmpty()) {
        qCDebug(lcLoader) << "no current file: the ground truth is not saved";
        return;
    }
    const QFileInfo target = xmlFileOf(current);
    const QString xmlPath = target.absoluteFilePath();
    qCDebug(lcLoader).noquote() << "saving xml file: " << xmlPath;

    // The view replaces its page right after handing it over.
    saveXmlTo(xmlPath, std::make_shared<const NxGT>(*gt));
}

void NxLoader::saveXmlTo(const QString& xmlPath, std::shared_ptr<const NxGT> page)
{
    const QFileInfo target(xmlPath);
    // Counted before the write is queued: a read of this page asked for
    // from now on waits until the file is written.
    saves.begin(target.absoluteFilePath());
    saveQueue.start([this, target, page]() {
        // The view asks for the next page right after handing this one over:
        // the write follows once that page is on its way to the screen.
        waitWhileLoading(kWriteDeferMs);
        runWorkHook("write", target.absoluteFilePath());
        saveXmlIntern(target, page);
        saves.end(target.absoluteFilePath());
        extraUnblocked();
    });
}

void NxLoader::saveXmlIntern(const QFileInfo& target, std::shared_ptr<const NxGT> page)
{
    QMutexLocker locker(&mutex);

    if (!page->pageFile.empty() && QFileInfo(QString::fromStdString(page->pageFile)) == target) {
        savePageXmlIntern(target, *page);
        return;
    }

    NxGtWriter writer(*page, target.absoluteFilePath());
    const bool written = writer.write();

    NxSaveReport report;
    report.xmlPath = target.absoluteFilePath();
    report.written = written;
    if (!writer.backupPath().isEmpty()) {
        report.notes << "The ground truth file " + writer.backupReason() + "; it was kept as "
                            + QFileInfo(writer.backupPath()).fileName();
    }
    if (written && !writer.replacedLinkTarget().isEmpty()) {
        report.notes << "The ground truth file was a link to " + writer.replacedLinkTarget()
                            + "; the page is now stored in a file of its own beside the image";
    }
    if (written) {
        report.digest = fileDigest(report.xmlPath);
        report.source = writer.writtenSource();
        report.sourceWords = writer.writtenSourceWords();
        emit gtStoredSignal(QString::fromStdString(page->filename), report.source, report.sourceWords);
    } else {
        report.error = writer.errorText();
    }
    if (!written) {
        QString message = "The ground truth could not be written to " + target.absoluteFilePath();
        if (!writer.errorText().isEmpty())
            message += " (" + writer.errorText() + ")";
        if (!writer.recoveryPath().isEmpty())
            message += ".\nIt was saved to " + writer.recoveryPath() + " instead.";
        else
            message += ".\nNo recovery copy could be written either: the page is kept only on screen.";
        qCDebug(lcLoader).noquote() << message;
        emit newErrorDialog(message, "Error");
    }
    // The page learns first, so that whoever waits for xmlSavedSignal finds
    // it up to date.
    emit saveReportSignal(report);
    emit xmlSavedSignal(target.absoluteFilePath(), written);
}

void NxLoader::savePageXmlIntern(const QFileInfo& target, const NxGT& page)
{
    // Only the elements of the edited regions change; the rest of the other
    // tool's file stays as it was.
    const NxPatchResult result = NxPagePatcher::patch(target.absoluteFilePath(), page, page.pageSourceIds);
    NxSaveReport report;
    report.xmlPath = target.absoluteFilePath();
    report.written = result.ok();
    if (result.ok()) {
        report.digest = fileDigest(report.xmlPath);
        report.regionIds = result.regionIds;
        if (!result.warnings.isEmpty())
            emit updateInfoSignal(result.warnings.join(QLatin1Char('\n')), 5000, 0);
    } else {
        report.error = result.error;
        emit newErrorDialog("The ground truth could not be written to " + report.xmlPath + " (" + result.error
                                + ").\nThe file is unchanged; the changes are still on screen.",
                            "Error");
    }
    emit saveReportSignal(report);
    emit xmlSavedSignal(report.xmlPath, report.written);
}

} // namespace mrk
