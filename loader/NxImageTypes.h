#pragma once

#include <QString>
#include <QStringList>

namespace mrk {

// The image types the program reads and writes, as folder listings, drops
// and the file dialogs name them.
class NxImageTypes
{
public:
    // Name patterns of every readable image type.
    static const QStringList fileFilters;
    // Save dialog filters joined by ";;".
    static const QString saveFilter;
    // The save dialog filters, PNG first.
    static const QStringList saveFilters;
    // Open dialog filter: all image types first, then one entry per type, then an OCR-D workspace's mets.xml.
    static const QString openFilter;

    // Whether name matches one of fileFilters (case-insensitive).
    static bool isImageName(const QString& name);
    // The first save filter that names suffix (case-sensitive), or "" if none does.
    static QString saveFilterFor(const QString& suffix);
};

} // namespace mrk
