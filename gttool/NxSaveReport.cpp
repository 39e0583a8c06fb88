/*
 * Gives the 40-character hex SHA-1 of a file, or of bytes in memory, so that the two can be
 * compared as strings.
 */
#include "gttool/NxSaveReport.h"

#include "nxcore/NxRawFile.h"

#include <QCryptographicHash>

namespace mrk {

std::string fileDigest(const QString &path)
{
    const std::unique_ptr<QFile> f = NxRawFile::openForReading(path);
    if (!f)
        return std::string();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // addData reads the open file in pieces up to its end.
    if (!hash.addData(f.get()))
        return std::string();
    return hash.result().toHex().toStdString();
}

std::string bytesDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
}

} // namespace mrk
