/*
 * Hashes a file's content with SHA-1 into 40 lowercase hex digits; a file that cannot be read
 * gives an empty string.
 */
#include "loader/NxSaveReport.h"

#include <QCryptographicHash>
#include <QFile>

namespace mrk {

std::string fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&f))
        return std::string();
    return hash.result().toHex().toStdString();
}

} // namespace mrk
