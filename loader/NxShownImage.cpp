/*
 * Shares one image between threads, locking per call, so isNull followed by get may see two
 * different images.
 */
#include "loader/NxShownImage.h"

#include <QMutexLocker>

namespace mrk {

QImage NxShownImage::get() const
{
    QMutexLocker locker(&mutex);
    return image;
}

void NxShownImage::set(const QImage& newImage)
{
    QMutexLocker locker(&mutex);
    image = newImage;
}

bool NxShownImage::isNull() const
{
    QMutexLocker locker(&mutex);
    return image.isNull();
}

QString NxShownImage::info() const
{
    QMutexLocker locker(&mutex);
    // A null image gives " - 0 x 0".
    return QString::asprintf(" - %i x %i", image.width(), image.height());
}

} // namespace mrk
