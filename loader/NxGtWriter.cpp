#include "loader/NxGtWriter.h"

#include "loader/NxGtBuilder.h"
#include "loader/NxGtStage.h"
#include "loader/NxLoaderLogging.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxSaveReport.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxDisposal.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"
#include "nxcore/NxException.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <future>
#include <memory>
#include <utility>

namespace mrk {

namespace {

// A file name cut to fit limit bytes with suffix after it, at a character
// boundary, so that backups and recovery copies of long names can be written.
QString fitted(const QString& name, const QString& suffix, long limit)
{
    QString stem = name;
    QString tail = suffix;
    if (stem.endsWith("_attributes.xml")) {
        stem.chop(15);
        tail.prepend("_attributes.xml");
    }
    while (!stem.isEmpty() && NxRawName::encode(stem + tail).size() > limit)
        stem.chop(1);
    return stem + tail;
}

long nameLimit(const QString& folder)
{
    return NxAtomicFile::nameLimit(folder);
}

} // namespace

NxGtWriter::NxGtWriter(const NxGT& page, QString xmlPath)
    : page(page)
    , path(std::move(xmlPath))
{
}

NxGtWriter::~NxGtWriter() = default;

QString NxGtWriter::recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/recovery";
}

bool NxGtWriter::build(QByteArray& bytes)
{
    std::string built;
    if (!buildDocument(built, true))
        return false;
    bytes = QByteArray::fromStdString(built);
    return true;
}

bool NxGtWriter::readTarget(std::string& raw)
{
    // A file too large to read is never taken into memory to be patched or
    // kept as a backup: it stays as it is and the page is not written over it.
    const qint64 size = NxRawFile::info(path).size;
    const long long limit = NxXmlFile::configuredLimits().maxBytes;
    if (size > limit) {
        const auto megabytes = [](long long n) { return QString::number(double(n) / (1024 * 1024), 'f', 0) + " MB"; };
        error = "the existing file is " + megabytes(size) + ", more than the " + megabytes(limit)
                + " that the setting \"NxLoader/maxGtFileMB\" allows; it was left as it is";
        return false;
    }
    QString why;
    const std::unique_ptr<QFile> file = NxRawFile::openForReading(path, &why);
    if (!file) {
        error = "the existing file cannot be read: " + why;
        return false;
    }
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        error = "the existing file cannot be read: " + file->errorString();
        return false;
    }
    raw = bytes.toStdString();
    return true;
}

bool NxGtWriter::buildDocument(std::string& bytes, bool useTarget)
{
    const QFileInfo info(path);
    // Asked of the system with the name's own bytes, which need not be UTF-8.
    const NxRawFile::Info onDisk = NxRawFile::info(path);
    NxGtStage stage;
    NxGtBuilder builder(page);
    // For messages and ids inside the file, which has to stay UTF-8.
    stage.name = NxRawName::display(info.fileName()).toStdString();
    original.clear();
    backupNeeded = false;
    backupWhy.clear();
    linkTarget.clear();
    source.reset();
    sourceWords.clear();
    map.reset();

    bool haveFile = false;
    if (useTarget && onDisk.symLink)
        linkTarget = info.symLinkTarget();
    if (useTarget && onDisk.exists) {
        if (!onDisk.file) {
            error = "it is not a regular file";
            return false;
        }
        if (!readTarget(original))
            return false;
        std::string text = NxXmlFile::storable(original);
        switch (adoptMap(stage, text) ? NxGtStage::Ok : stage.open(text)) {
        case NxGtStage::Ok:
            haveFile = true;
            break;
        case NxGtStage::Unreadable:
            backupNeeded = true;
            backupWhy = QCoreApplication::translate("NxGtWriter", "could not be read");
            break;
        case NxGtStage::NotWellFormed:
            backupNeeded = true;
            backupWhy = QCoreApplication::translate("NxGtWriter", "is not well-formed XML");
            break;
        }
    }
    if (!haveFile && !builder.startFresh(stage, stage.name)) {
        error = "a new ground truth file could not be put together";
        return false;
    }

    // Words found by the map are those the page was built from: the save
    // most likely reads back in place.
    if (stage.adopted())
        builder.copyAhead(stage);
    if (builder.replaceStaleRegions(stage) && !backupNeeded) {
        backupNeeded = true;
        backupWhy = QCoreApplication::translate("NxGtWriter", "changed since the page was loaded");
    }
    if (!haveFile)
        backupNeeded = backupNeeded && !original.empty();
    builder.patch(stage, haveFile);
    builder.mapAhead(stage);
    bytes = stage.patch.result();
    if (!builder.readBack(stage, bytes)) {
        if (!builder.errorText().isEmpty())
            error = builder.errorText();
        return false;
    }
    source = builder.writtenSource();
    sourceWords = builder.writtenSourceWords();
    map = builder.writtenMap();
    // The elements of a large page take a while to free; the file waits.
    NxDisposal::later(std::move(stage.patch));
    NxDisposal::later(std::move(stage.elements));
    return true;
}

bool NxGtWriter::adoptMap(NxGtStage& stage, std::string& text) const
{
    // Only the map of the bytes the page's tree was read from, and only
    // while the file still holds exactly them (the stage checks the digest):
    // another program's change is then found by the parse, as without a map.
    const std::shared_ptr<const NxGtFileMap>& kept = page.fileMap;
    if (!kept || !page.source || kept->source != page.source || kept->digest != page.fileDigest || text != original)
        return false;
    return stage.adopt(text, *kept);
}

bool NxGtWriter::keepBackup()
{
    const QFileInfo info(path);
    const long limit = nameLimit(info.absolutePath());
    QString candidate;
    for (int n = 1; candidate.isEmpty() || NxRawFile::exists(candidate) || NxRawFile::info(candidate).symLink; ++n) {
        const QString suffix = n == 1 ? QString(".bak") : "." + QString::number(n) + ".bak";
        candidate = info.absolutePath() + "/" + fitted(info.fileName(), suffix, limit);
    }
    QString why;
    if (!NxAtomicFile::write(candidate, QByteArray::fromStdString(original), &why)) {
        error = "the existing file " + backupWhy + " and could not be kept as " + QFileInfo(candidate).fileName()
                + ": " + why;
        backupWhy.clear();
        return false;
    }
    backup = candidate;
    qCDebug(lcLoader).noquote() << "ground truth file" << path << backupWhy << "- kept as" << candidate;
    return true;
}

void NxGtWriter::writeRecovery(const std::string& bytes)
{
    const QString folder = recoveryFolder() + "/" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz");
    QString why;
    if (QDir().mkpath(folder)) {
        const QString target = folder + "/" + fitted(QFileInfo(path).fileName(), QString(), nameLimit(folder));
        if (NxAtomicFile::write(target, QByteArray::fromStdString(bytes), &why)) {
            recovery = target;
            return;
        }
    }
    qCDebug(lcLoader).noquote() << "no recovery copy could be written to" << folder << why;
}

bool NxGtWriter::write()
{
    error.clear();
    backup.clear();
    recovery.clear();
    digest.clear();

    std::string bytes;
    bool built = false;
    const QString tooLong = NxAtomicFile::nameTooLong(path);
    if (!tooLong.isEmpty()) {
        error = tooLong;
    } else {
        try {
            built = buildDocument(bytes, true);
        } catch (const NxException& e) {
            error = QString::fromStdString(e.what());
        }
    }
    if (built && backupNeeded && !keepBackup())
        built = false;
    else if (built) {
        QString why;
        const QByteArray written = QByteArray::fromStdString(bytes);
        // The replace puts exactly these bytes in the file's place; reading
        // them back only to hash them would cost as long again. Hashed while
        // the system writes them.
        std::future<std::string> hashed = std::async(std::launch::async | std::launch::deferred,
                                                     [&written]() { return bytesDigest(written); });
        const bool replaced = NxAtomicFile::write(path, written, &why);
        const std::string writtenDigest = hashed.get();
        if (replaced) {
            digest = writtenDigest;
            if (map)
                map->digest = digest;
            return true;
        }
        error = why;
        // The file is still there as it was: its copy is not needed.
        if (!backup.isEmpty())
            NxRawFile::remove(backup);
        backup.clear();
        backupWhy.clear();
    }

    if (bytes.empty()) {
        // The page alone, without the target, so that nothing of it is lost.
        try {
            const QString why = error;
            if (!buildDocument(bytes, false))
                bytes.clear();
            error = why;
        } catch (const NxException& e) {
            qCDebug(lcLoader).noquote() << e.what();
            bytes.clear();
        }
    }
    if (!bytes.empty())
        writeRecovery(bytes);
    source.reset();
    sourceWords.clear();
    map.reset();
    linkTarget.clear();
    return false;
}

} // namespace mrk
