#include "loader/NxImageTypes.h"

#include "loader/NxNameFilter.h"

namespace mrk {

// Built in this order: saveFilters and openFilter are made from saveFilter.
const QStringList NxImageTypes::fileFilters =
    QString("*.png *.jpg *.tif *.bmp *.ppm *.xbm *.xpm *.gif *.pbm *.pgm *.jpeg *.tiff *.webp *.jp2 *.j2k").split(' ');

const QString NxImageTypes::saveFilter = QString("PNG (*.png);;JPEG (*.jpg *.jpeg);;")
    + "TIFF (*.tif *.tiff);;"
    + "Windows Bitmap (*.bmp);;"
    + "Portable Pixmap (*.ppm);;"
    + "X11 Bitmap (*.xbm);;"
    + "X11 Pixmap (*.xpm)";

const QStringList NxImageTypes::saveFilters = NxImageTypes::saveFilter.split(";;");

// No ";;" after the last entry: the file dialog would offer it as an empty filter.
const QString NxImageTypes::openFilter =
    QString("Image Files (*.jpg *.png *.tif *.bmp *.gif *.pbm *.pgm *.xbm *.xpm *.ppm *.jpeg *.tiff *.webp *.jp2 *.j2k);;")
    + NxImageTypes::saveFilter
    + ";;Graphic Interchange Format (*.gif);;"
    + "Portable Bitmap (*.pbm);;"
    + "Portable Graymap (*.pgm);;"
    + "WebP (*.webp);;"
    + "JPEG 2000 (*.jp2 *.j2k);;"
    // Opens the workspace's first page.
    + "OCR-D Workspace (mets.xml)";

bool NxImageTypes::isImageName(const QString& name)
{
    static const NxNameFilter images(fileFilters, false);
    return images.matches(name);
}

QString NxImageTypes::saveFilterFor(const QString& suffix)
{
    for (const QString& filter : saveFilters) {
        if (filter.contains(suffix, Qt::CaseSensitive))
            return filter;
    }
    return QString();
}

} // namespace mrk
