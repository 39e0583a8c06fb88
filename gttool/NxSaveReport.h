#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class NxFontAttr;

namespace mrk {

struct NxGtFileMap;

// One finished save of a page, as the writer tells it: the page's document
// takes the file's new state from it, the window and the view the outcome.
struct NxSaveReport
{
    QString xmlPath;
    bool written = false;
    // Why it failed, for the user; empty when written.
    QString error;
    // What the user has to know about the save besides (a backup kept, a
    // link replaced), to be read before any other note.
    QStringList notes;
    // Hex SHA-1 of the file as written; empty when unknown.
    std::string digest;
    // The region tree now in the file and, for each region of the saved page
    // in order, the index of its word in that tree; null/empty when unknown.
    std::shared_ptr<const NxFontAttr> source;
    std::vector<int> sourceWords;
    // Where the elements of the file as written lie; null when unknown.
    std::shared_ptr<const NxGtFileMap> fileMap;
    // For a page saved into another tool's PAGE file: for each region in
    // order, the id of its element in the file as written.
    std::vector<std::string> regionIds;
};

// Hex SHA-1 of a file's bytes; empty when it does not exist or cannot be read.
std::string fileDigest(const QString &path);
// The same digest of bytes about to be, or just, written: fileDigest of a
// file holding exactly these bytes.
std::string bytesDigest(const QByteArray &bytes);

} // namespace mrk

Q_DECLARE_METATYPE(mrk::NxSaveReport)
