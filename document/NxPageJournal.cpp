/*
 * Keeps the edits of one page in an append-only text file, a header line followed by one line per
 * edit, so that they can be read back after a crash. The file is started by writing header and
 * records whole through a temporary file; later edits are appended and synced one at a time. The
 * flag started decides between the two: it is false in a new object and read() does not set it, so
 * a journal left by an earlier run must be read or moved aside before the first append, which
 * replaces it.
 */
#include "document/NxPageJournal.h"

#include "nxcore/NxRawName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace mrk {

namespace {

const int journalFormat = 2;
// Journals of this format are still read; their records name regions by index.
const int indexedFormat = 1;

QString journalFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal");
}

// One hook for the journals of the whole process; an empty function means no faults.
NxPageJournal::WriteFault writeFault;

// Written data reaches the disk, not only the page cache, so that a power cut
// loses no more than a crash.
bool syncToDisk(QFile &f, QString &error)
{
    // Qt's own buffer has to be emptied first, as fdatasync only covers what the kernel was
    // already given.
    if (!f.flush()) {
        error = f.errorString();
        return false;
    }
    if (::fdatasync(f.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

NxPageJournal::NxPageJournal(const QString &xmlPath)
    : file(pathFor(xmlPath)), gtPath(xmlPath)
{
}

// The path is made absolute before hashing, so a relative and an absolute spelling of one file
// share a journal. Symbolic links are not resolved.
QString NxPageJournal::pathFor(const QString &xmlPath)
{
    // The name's own bytes: two names that differ only in bytes that are not
    // UTF-8 have journals of their own.
    const QByteArray key = QCryptographicHash::hash(NxRawName::encode(QFileInfo(xmlPath).absoluteFilePath()),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(24);
    return journalFolder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".journal");
}

QByteArray NxPageJournal::header(const Base &base, const QString &imagePath) const
{
    QJsonObject h;
    h.insert(QStringLiteral("journal"), journalFormat);
    h.insert(QStringLiteral("gt"), QFileInfo(gtPath).absoluteFilePath());
    h.insert(QStringLiteral("image"), imagePath);
    h.insert(QStringLiteral("base"), QString::fromStdString(base.digest));
    h.insert(QStringLiteral("written"), QDateTime::currentDateTime().toString(Qt::ISODate));
    h.insert(QStringLiteral("regions"), base.regions);
    // Compact JSON has no line breaks, which keeps the header on the single line that read()
    // expects.
    return QJsonDocument(h).toJson(QJsonDocument::Compact) + '\n';
}

void NxPageJournal::setWriteFault(WriteFault fault)
{
    writeFault = std::move(fault);
}

bool NxPageJournal::rewrite(const Base &base, const QString &imagePath, const QList<QByteArray> &records)
{
    if (writeFault) {
        error = writeFault(file);
        if (!error.isEmpty())
            return false;
    }
    if (!QDir().mkpath(journalFolder())) {
        error = QStringLiteral("the folder %1 cannot be made").arg(journalFolder());
        return false;
    }
    // The old journal stays untouched until commit() renames the new file over it. Failed writes
    // are remembered by QSaveFile and make commit() fail, so the writes need no checks of their
    // own.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    out.write(header(base, imagePath));
    for (const QByteArray &r : records)
        out.write(r + '\n');
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    started = true;
    return true;
}

// The record must hold no newline, since read() takes each line for one record.
bool NxPageJournal::append(const QByteArray &record, const Base &base, const QString &imagePath)
{
    if (!started)
        return rewrite(base, imagePath, {record});
    if (writeFault) {
        error = writeFault(file);
        if (!error.isEmpty())
            return false;
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = out.errorString();
        return false;
    }
    if (out.write(record + '\n') != record.size() + 1) {
        error = out.errorString();
        return false;
    }
    if (!syncToDisk(out, error))
        return false;
    return true;
}

void NxPageJournal::remove()
{
    QFile::remove(file);
    // The next append() then writes a new header instead of adding to a file that is gone.
    started = false;
}

NxPageJournal::Contents NxPageJournal::read() const
{
    Contents c;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return c;
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.isEmpty())
        return c;
    const QJsonObject h = QJsonDocument::fromJson(lines.first()).object();
    const int format = h.value(QStringLiteral("journal")).toInt();
    // An empty or unreadable header yields format 0, which is refused here, leaving valid false.
    if (format != journalFormat && format != indexedFormat)
        return c;
    c.valid = true;
    c.format = format;
    c.base = h.value(QStringLiteral("base")).toString().toStdString();
    c.regions = h.value(QStringLiteral("regions")).toArray();
    // The file's time moves with each append, while the header's own time stays that of the last
    // rewrite.
    c.written = QFileInfo(file).lastModified();
    // The last line has no newline when a crash cut it off; the split leaves
    // it as the final piece, which is dropped unless the file ended cleanly.
    for (int i = 1; i + 1 < lines.size(); ++i) {
        QJsonParseError err;
        const QJsonDocument d = QJsonDocument::fromJson(lines[i], &err);
        if (err.error != QJsonParseError::NoError || !d.isObject()) {
            // Whole lines are never cut by a crash: this one was damaged.
            c.damaged = true;
            // Records before the damaged line are still returned, and valid stays true.
            break;
        }
        c.records.append(d.object());
    }
    return c;
}

QString NxPageJournal::keepAside()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString stem = file;
    stem.chop(int(qstrlen(".journal")));
    stem += QLatin1Char('-') + stamp;
    QString target = stem + QStringLiteral(".kept.journal");
    // A second journal set aside within the same second gets "-2" after the stamp, the next "-3".
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".kept.journal");
    if (!QFile::rename(file, target))
        return QString();
    started = false;
    return target;
}

} // namespace mrk
