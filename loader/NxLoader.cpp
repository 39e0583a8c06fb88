#include "loader/NxLoader.h"

#include "loader/NxLoaderLogging.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxElementTree.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxCorpusTexts.h"
#include "gttool/NxTextAlignment.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "loader/NxImageRead.h"
#include "pagexml/NxMetsWorkspace.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageXml.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace mrk {

namespace {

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
    return NxPageSource::ownFileOf(imageFile);
}

bool NxLoader::loadIntern(QFileInfo target)
{
    const QString path = target.absoluteFilePath();
    if (!NxRawFile::exists(path)) {
        emit updateInfoSignal(tr("Sorry, I could not load: %1").arg(target.fileName()), 3000, 0);
        return false;
    }
    if (NxMetsWorkspace::isMetsName(target)) {
        emit updateInfoSignal(workspaceWithoutPages(path), 6000, 0);
        return false;
    }
    startPage(target);
    return true;
}

QString NxLoader::workspaceWithoutPages(const QString& metsPath)
{
    const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(metsPath);
    if (!workspace->ok())
        return tr("The workspace file %1 could not be read (%2)").arg(metsPath, workspace->error());
    QString message = tr("The workspace %1 lists no page image that can be opened").arg(metsPath);
    const QStringList refused = workspace->refusals();
    if (!refused.isEmpty()) {
        message += "\n" + tr("Refused: %1").arg(QStringList(refused.mid(0, 3)).join("; "));
        if (refused.size() > 3)
            message += tr("; and %1 more").arg(refused.size() - 3);
    }
    return message;
}

void NxLoader::pageArriving(const NxPageExtra* extra)
{
    if (const PageRead* read = static_cast<const PageRead*>(extra)) {
        for (const QString& message : read->errors)
            emit newErrorDialog(message, "Error");
    }
}

void NxLoader::handOver(const QFileInfo& target, const QImage& loaded, std::shared_ptr<NxPageExtra> extra,
                        bool /*moveFolder*/)
{
    const QString name = target.fileName();
    std::unique_ptr<NxGT> gt;
    QString note;
    if (PageRead* read = static_cast<PageRead*>(extra.get())) {
        gt = std::move(read->gt);
        note = read->note;
    }
    // A page with a reference text is given one even without a file, so that
    // the text travels with it.
    NxPageText text = NxCorpusTexts::textOf(target.absoluteFilePath());
    if (!gt && text.source != NxPageText::Source::None && !loaded.isNull()) {
        gt = std::make_unique<NxGT>(name.toStdString());
        gt->imageWidth = loaded.width();
        gt->imageHeight = loaded.height();
    }
    if (gt) {
        bindPage(std::move(text), gt.get());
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
        readOtherFile(imageFile, saves, read.get());
        return read;
    }

    const QString name = xml.fileName();
    try {
        // A file that cannot be used still gives a page (without regions),
        // named after the image, so that the user's work on it can be saved.
        NxFontAttr root;
        NxLineXml lineRecord;
        std::string problem;
        std::string digest;
        std::shared_ptr<NxGtFileMap> map;
        if (!NxPageSource::readOwnFile(xmlPath, &root, &lineRecord, &problem, &digest, &map)) {
            const QString why = problem.empty() ? tr("it could not be read") : QString::fromStdString(problem);
            read->errors << unreadableMessage(xml, tr("The ground truth file %1 could not be read: %2.").arg(name, why));
            map.reset();
        }
        // The tree becomes the page's source as it is, without a copy.
        read->gt.reset(createGT(std::move(root)));
        collectRefusedValues(name, *read->gt->source, lineRecord, *read->gt, read.get());
        // Only of the bytes hashed: a save checks that the file still has them.
        if (map && !digest.empty()) {
            map->digest = digest;
            map->source = read->gt->source;
            map->lines = lineRecord.lines;
            read->gt->fileMap = std::move(map);
        }
        read->gt->textLines = std::move(lineRecord.lines);
        // The bytes read are hashed already unless the file could not be read whole.
        read->gt->fileDigest = digest.empty() ? fileDigest(xmlPath) : std::move(digest);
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
        saving = tr("The page cannot be saved there while it is not a file.");
    } else if (!NxRawFile::openForReading(xml.absoluteFilePath())) {
        saving = tr("The page cannot be saved over it while it cannot be read.");
    } else if (info.size == 0) {
        saving = tr("When the page is saved, it takes the place of the empty file.");
    } else {
        QString backup = xml.absoluteFilePath() + ".bak";
        for (int n = 2; NxRawFile::exists(backup); ++n)
            backup = xml.absoluteFilePath() + "." + QString::number(n) + ".bak";
        saving = tr("When the page is saved, the file is first kept as %1.").arg(QFileInfo(backup).fileName());
    }
    const QString message = reason + "\n" + tr("The page opens without the regions of that file.") + " " + saving;
    qCDebug(lcLoader).noquote() << message;
    return message;
}

namespace {

// How the user finds a region again: its number on the page and its text.
QString regionLabel(int number, const std::string& text)
{
    QString label = QCoreApplication::translate("mrk::NxLoader", "Region %1").arg(number);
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
            collectProblems(QCoreApplication::translate("mrk::NxLoader", "A block region"), region, found);
            collectRegionProblems(region.children, word, found);
        }
    }
}

} // namespace

void NxLoader::collectRefusedValues(const QString& name, const NxFontAttr& root, const NxLineXml& lines,
                                    const NxGT& page, PageRead* read)
{
    QStringList found;
    collectProblems(tr("The page region"), root, found);
    int word = 0;
    collectRegionProblems(root.children, word, found);
    collectProblems(tr("The text lines"), lines, found);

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
        read->note = tr("Regions far outside the image (%1 x %2): %3")
                         .arg(QString::number(page.imageWidth), QString::number(page.imageHeight),
                              QStringList(far.mid(0, listed)).join("; "));
        if (far.size() > listed)
            read->note += tr("; and %1 more").arg(far.size() - listed);
    }

    if (found.isEmpty())
        return;
    const int shown = 10;
    QString message = tr("The ground truth file %1 holds coordinates that cannot be right:").arg(name) + "\n"
                      + QStringList(found.mid(0, shown)).join("\n");
    if (found.size() > shown)
        message += "\n" + tr("... and %1 more").arg(found.size() - shown);
    message += "\n" + tr("Values that are not numbers or lie far outside any page are left out of the page.");
    qCDebug(lcLoader).noquote() << message;
    read->errors << message;
}

std::unique_ptr<NxGT> NxLoader::readGroundTruth(const QFileInfo& imageFile, QString* error)
{
    std::shared_ptr<PageRead> read = readPage(imageFile, nullptr);
    if (!read->errors.isEmpty()) {
        *error = read->errors.first().section('\n', 0, 0);
        return nullptr;
    }
    if (!read->unusable.isEmpty()) {
        *error = read->unusable;
        return nullptr;
    }
    if (!read->gt)
        return std::make_unique<NxGT>(imageFile.fileName().toStdString());
    read->gt->filename = imageFile.fileName().toStdString();
    return std::move(read->gt);
}

bool NxLoader::writeGroundTruth(const QFileInfo& imageFile, const NxGT& page, QString* error)
{
    if (!page.pageFile.empty()) {
        const NxPatchResult result
            = NxPagePatcher::patch(QString::fromStdString(page.pageFile), page, page.pageSourceIds);
        if (!result.ok())
            *error = "cannot write " + QString::fromStdString(page.pageFile) + " (" + result.error + ")";
        return result.ok();
    }
    const QString path = xmlFileOf(imageFile).absoluteFilePath();
    NxGtWriter writer(page, path);
    if (writer.write())
        return true;
    *error = "cannot write " + path + (writer.errorText().isEmpty() ? QString() : " (" + writer.errorText() + ")");
    if (!writer.recoveryPath().isEmpty())
        *error += "; the page went to " + writer.recoveryPath();
    return false;
}

void NxLoader::readOtherFile(const QFileInfo& imageFile, const NxSaveTracker* saves, PageRead* read)
{
    // Which file stands in for a ground truth of our own, and how it is
    // read, is NxPageSource's to decide; the stamps are taken here, before
    // the read, so that a change meanwhile makes the read out of date.
    const NxPageSource::Found found = NxPageSource::findOther(imageFile);
    if (found.file.filePath().isEmpty()) {
        read->note = found.note;
        // A workspace names the page's file, but it cannot be used.
        read->unusable = found.note;
        return;
    }
    read->pagePath = found.file.absoluteFilePath();
    if (saves)
        read->pageGeneration = saves->state(read->pagePath).generation;
    read->pageStamp = NxFileStamp::of(read->pagePath);
    NxPageSource::OtherRead other = NxPageSource::readOther(imageFile, found);
    read->note = other.note;
    const bool page = found.format == NxOcrFiles::Format::Page;
    if (!other.page) {
        read->errors << (page ? tr("The PAGE file %1 could not be read (%2).\nThe page opens without it; saving will "
                                   "not touch it.")
                              : tr("The OCR file %1 could not be read (%2).\nThe page opens without it; saving will "
                                   "not touch it."))
                            .arg(read->pagePath, other.reason);
        return;
    }
    // Told as a damaged file of our own would be, never dropped unseen.
    if (other.skipped > 0) {
        read->errors << tr("The PAGE file %1 has %2 element(s) whose outline cannot be read: a coordinate is not a "
                           "number or lies far outside any page.\nThe page opens without them.")
                            .arg(read->pagePath)
                            .arg(other.skipped);
    }
    read->gt = std::move(other.page);
    if (page)
        read->gt->fileDigest = fileDigest(read->pagePath);
}

void NxLoader::bindPage(NxPageText text, NxGT* gt)
{
    text.words = NxTextAlignment::withPageSplits(text.words, gt->regions);
    gt->referenceText = std::move(text);
}

void NxLoader::loadXml(QFileInfo imageFile, NxGT** gt)
{
    std::shared_ptr<PageRead> read = readPage(imageFile, &saves);
    for (const QString& message : read->errors)
        emit newErrorDialog(message, tr("Error"));
    if (!read->note.isEmpty())
        emit updateInfoSignal(read->note, 6000, 0);
    if (read->gt)
        bindPage(NxCorpusTexts::textOf(imageFile.absoluteFilePath()), read->gt.get());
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
    const QFileInfo pageFile = NxPageSource::otherFileOf(image);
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
    const QFileInfo pageFile = NxPageSource::otherFileOf(image);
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
    QMutexLocker locker(&writeMutex);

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
        report.notes << tr("The ground truth file %1; it was kept as %2")
                            .arg(writer.backupReason(), QFileInfo(writer.backupPath()).fileName());
    }
    if (written && !writer.replacedLinkTarget().isEmpty()) {
        report.notes << tr("The ground truth file was a link to %1; the page is now stored in a file of "
                           "its own beside the image")
                            .arg(writer.replacedLinkTarget());
    }
    if (written) {
        report.digest = writer.writtenDigest();
        report.source = writer.writtenSource();
        report.sourceWords = writer.writtenSourceWords();
        report.fileMap = writer.writtenMap();
    } else {
        report.error = writer.errorText();
    }
    if (!written) {
        QString message = tr("The ground truth could not be written to %1").arg(target.absoluteFilePath());
        if (!writer.errorText().isEmpty())
            message += " (" + writer.errorText() + ")";
        if (!writer.recoveryPath().isEmpty())
            message += ".\n" + tr("It was saved to %1 instead.").arg(writer.recoveryPath());
        else
            message += ".\n" + tr("No recovery copy could be written either: the page is kept only on screen.");
        qCDebug(lcLoader).noquote() << message;
        emit newErrorDialog(message, tr("Error"));
    }
    emit saveReportSignal(report);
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
        emit newErrorDialog(tr("The ground truth could not be written to %1 (%2).\nThe file is unchanged; the "
                               "changes are still on screen.")
                                .arg(report.xmlPath, result.error),
                            tr("Error"));
    }
    emit saveReportSignal(report);
}

} // namespace mrk
