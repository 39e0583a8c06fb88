#include "loader/NxLoader.h"

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "loader/NxImageRead.h"
#include "loader/NxReadLog.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageXml.h"
#include "nxcore/NxException.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <tinyxml.h>

#include <utility>

namespace mrk {

namespace {

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

NxLoader::NxLoader(QFileInfo file)
    : NxImageLoader(file)
{
    setObjectName("NxLoader");
    qRegisterMetaType<mrk::NxGT*>("mrk::NxGT*");
    qRegisterMetaType<std::shared_ptr<const NxFontAttr>>("std::shared_ptr<const NxFontAttr>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<mrk::NxSaveReport>("mrk::NxSaveReport");
}

NxLoader::~NxLoader()
{
    // Saves are queued into the loader thread; the base destructor stops that
    // thread, and events still queued then would be dropped with the page.
    if (loaderThread && loaderThread->isRunning() && QThread::currentThread() != loaderThread)
        QMetaObject::invokeMethod(this, [] {}, Qt::BlockingQueuedConnection);
}

QFileInfo NxLoader::xmlFileOf(const QFileInfo& imageFile)
{
    return QFileInfo(imageFile.absoluteDir(), imageFile.baseName() + "_attributes.xml");
}

bool NxLoader::loadIntern(QFileInfo target)
{
    QMutexLocker locker(&mutex);

    const QString name = target.fileName();
    const QString path = target.absoluteFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        emit updateInfoSignal("Sorry, I could not load: " + name, 3000, 0);
        return false;
    }

    emit updateInfoSignal("loading...", -1, 0);
    QImageReader reader(path);
    QString refused;
    const QImage loaded = NxImageRead::read(reader, &refused);

    NxGT* gt = nullptr;
    pageNote.clear();
    loadXml(target, &gt);
    emit updateInfoSignal("loading...", 1, 0);
    qDebug() << "loader thread id: " << QThread::currentThreadId();

    setVirtualFile(target);

    if (loaded.isNull()) {
        qDebug().noquote() << "could not load" << path << ":" << reader.errorString();
        delete gt;
        emit updateInfoSignal("Sorry, I could not load: " + name + (refused.isEmpty() ? "" : ": " + refused),
                              refused.isEmpty() ? 3000 : 6000, 0);
        return false;
    }

    setImg(loaded);
    if (gt) {
        // A file written before the image was renamed, or by hand without a
        // page name, would otherwise never count as this image's page and
        // the view would silently skip saving it.
        if (gt->filename != name.toStdString()) {
            qDebug().noquote() << "ground truth names" << QString::fromStdString(gt->filename) << "- using" << name;
            gt->filename = name.toStdString();
        }
        gt->fileDigest = fileDigest(gt->pageFile.empty() ? xmlFileOf(target).absoluteFilePath()
                                                         : QString::fromStdString(gt->pageFile));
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
    emit updateImageXmlSignal(loaded, gt);
    if (!received)
        delete gt;
    emit updateTitleSignal(name, getImageInfo());
    if (!pageNote.isEmpty())
        emit updateInfoSignal(pageNote, 6000, 0);
    return true;
}

void NxLoader::loadXml(QFileInfo imageFile, NxGT** gt)
{
    const QFileInfo xml = xmlFileOf(imageFile);
    qDebug().noquote() << "loading xml: " << xml.absoluteFilePath();
    if (!xml.exists()) {
        loadPageXml(imageFile, gt);
        return;
    }

    const QString name = xml.fileName();
    try {
        const std::string folder = localPath(xml.absolutePath());
        const std::string fileName = localPath(name);

        // Parsed once for both record kinds; a file that cannot be used still
        // gives a page (without regions), named after the image, so that
        // the user's work on it can be saved.
        TiXmlDocument document;
        std::string problem;
        const bool parsed = NxXmlFile::load(localPath(xml.absoluteFilePath()), fileName, document, &problem);
        if (!parsed) {
            const QString why = problem.empty() ? QString("it could not be read") : QString::fromStdString(problem);
            reportUnreadable(xml, "The ground truth file " + name + " could not be read: " + why + ".");
        }

        NxFontAttr root;
        NxLineXml lineRecord;
        if (parsed) {
            NxBaseXMLParser<NxFontAttr> regionParser(folder, fileName);
            regionParser.setDocument(document);
            regionParser.read("Page");
            root = regionParser.getFirst();

            NxBaseXMLParser<NxLineXml> lineParser(folder, fileName);
            lineParser.setDocument(document);
            document.Clear();
            lineParser.read("Page");
            lineRecord = lineParser.getFirst();
        }

        buildReferenceTexts();
        *gt = createGT(root);
        applyHyphenation(imageFile, *gt);
        reportRefusedValues(name, root, lineRecord, **gt);
        (*gt)->textLines = std::move(lineRecord.lines);
    } catch (const NxException& e) {
        reportUnreadable(xml, QString::fromStdString(e.what()));
    }
}

void NxLoader::reportUnreadable(const QFileInfo& xml, const QString& reason)
{
    // What saving does, as the writer does it.
    QString saving;
    QFile file(xml.absoluteFilePath());
    if (!xml.isFile()) {
        saving = "The page cannot be saved there while it is not a file.";
    } else if (!file.open(QIODevice::ReadOnly)) {
        saving = "The page cannot be saved over it while it cannot be read.";
    } else if (xml.size() == 0) {
        saving = "When the page is saved, it takes the place of the empty file.";
    } else {
        QString backup = xml.absoluteFilePath() + ".bak";
        for (int n = 2; QFileInfo::exists(backup); ++n)
            backup = xml.absoluteFilePath() + "." + QString::number(n) + ".bak";
        saving = "When the page is saved, the file is first kept as " + QFileInfo(backup).fileName() + ".";
    }
    const QString message = reason + "\nThe page opens without the regions of that file. " + saving;
    qCDebug(lcRead).noquote() << message;
    emit newErrorDialog(message, "Error");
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
            collectProblems(regionLabel(word, region.text), region, found);
        } else {
            collectProblems("A block region", region, found);
            collectRegionProblems(region.children, word, found);
        }
    }
}

} // namespace

void NxLoader::reportRefusedValues(const QString& name, const NxFontAttr& root, const NxLineXml& lines,
                                   const NxGT& page)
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
        QString note = "Regions far outside the image (" + QString::number(page.imageWidth) + " x "
                       + QString::number(page.imageHeight) + "): " + QStringList(far.mid(0, listed)).join("; ");
        if (far.size() > listed)
            note += "; and " + QString::number(far.size() - listed) + " more";
        // Shown once the page is on screen: a new image clears the notes.
        pageNote = note;
    }

    if (found.isEmpty())
        return;

    const int shown = 10;
    QString message = "The ground truth file " + name + " holds coordinates that cannot be right:\n"
                      + QStringList(found.mid(0, shown)).join("\n");
    if (found.size() > shown)
        message += "\n... and " + QString::number(found.size() - shown) + " more";
    message += "\nValues that are not numbers or lie far outside any page are left out of the page.";
    qCDebug(lcRead).noquote() << message;
    emit newErrorDialog(message, "Error");
}

void NxLoader::loadPageXml(const QFileInfo& imageFile, NxGT** gt)
{
    // Another tool's PAGE file stands in for a ground truth of our own.
    const QFileInfo pageFile = NxPageXml::pageFileOf(imageFile);
    if (pageFile.filePath().isEmpty())
        return;
    NxPageImport import = NxPageXml::read(pageFile.absoluteFilePath());
    if (!import.ok()) {
        emit newErrorDialog("The PAGE file " + pageFile.absoluteFilePath() + " could not be read ("
                                + import.error + ").\nThe page opens without it; saving will not touch it.",
                            "Error");
        return;
    }
    buildReferenceTexts();
    auto page = std::make_unique<NxGT>(std::move(import.page));
    page->filename = imageFile.fileName().toStdString();
    page->pageFile = import.path.toStdString();
    page->pageSourceIds = import.sourceIds;
    applyHyphenation(imageFile, page.get());
    *gt = page.release();
}

void NxLoader::saveXml(NxGT* gt)
{
    if (!gt)
        return;
    const QFileInfo current = getFile();
    if (current.fileName().isEmpty()) {
        qDebug() << "no current file: the ground truth is not saved";
        return;
    }
    const QFileInfo target = xmlFileOf(current);
    qDebug().noquote() << "saving xml file: " << target.absoluteFilePath();

    // The view replaces its page right after handing it over.
    saveXmlTo(target.absoluteFilePath(), std::make_shared<const NxGT>(*gt));
}

void NxLoader::saveXmlTo(const QString& xmlPath, std::shared_ptr<const NxGT> page)
{
    const QFileInfo target(xmlPath);
    QMetaObject::invokeMethod(
        this, [this, target, page]() { saveXmlIntern(target, page); }, Qt::QueuedConnection);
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

    if (!writer.backupPath().isEmpty()) {
        emit updateInfoSignal("The ground truth file " + writer.backupReason() + "; it was kept as "
                                  + QFileInfo(writer.backupPath()).fileName(),
                              4000, 0);
    }
    if (written && !writer.replacedLinkTarget().isEmpty()) {
        emit updateInfoSignal("The ground truth file was a link to " + writer.replacedLinkTarget()
                                  + "; the page is now stored in a file of its own beside the image",
                              4000, 0);
    }
    NxSaveReport report;
    report.xmlPath = target.absoluteFilePath();
    report.written = written;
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
        qDebug().noquote() << message;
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
