#include "loader/NxLoader.h"

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "loader/NxGtWriter.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageXml.h"
#include "nxcore/NxException.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QThread>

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
    const QImage loaded = reader.read();

    NxGT* gt = nullptr;
    loadXml(target, &gt);
    emit updateInfoSignal("loading...", 1, 0);
    qDebug() << "loader thread id: " << QThread::currentThreadId();

    setVirtualFile(target);

    if (loaded.isNull()) {
        qDebug().noquote() << "could not load" << path << ":" << reader.errorString();
        delete gt;
        emit updateInfoSignal("Sorry, I could not load: " + name, 3000, 0);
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

    try {
        const std::string folder = localPath(xml.absolutePath());
        const std::string fileName = localPath(xml.fileName());

        NxBaseXMLParser<NxFontAttr> regionParser(folder, fileName);
        regionParser.read("Page");
        const NxFontAttr root = regionParser.getFirst();

        NxBaseXMLParser<NxLineXml> lineParser(folder, fileName);
        lineParser.read("Page");
        NxLineXml lineRecord = lineParser.getFirst();

        buildReferenceTexts();
        *gt = createGT(root);
        applyHyphenation(imageFile, *gt);
        (*gt)->textLines = std::move(lineRecord.lines);
    } catch (const NxException& e) {
        const QString message = QString::fromStdString(e.what());
        qDebug().noquote() << message;
        emit newErrorDialog(message, "Error");
    }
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
