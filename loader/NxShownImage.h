#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

namespace mrk {

// The image on screen as every thread sees it: copies are taken and
// replaced under the lock (images are implicitly shared), never turned,
// written or drawn under it.
class NxShownImage
{
public:
    QImage get() const;
    void set(const QImage& newImage);
    bool isNull() const;
    // " - width x height".
    QString info() const;

private:
    mutable QMutex mutex; // guards image
    QImage image;
};

} // namespace mrk
