#include "view/NxScaledPage.h"

#include "view/NxViewLogging.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <cmath>

namespace mrk {

namespace {

// Shown at this share of its pixels or more, the page is drawn as it is:
// the visible part is small, and smoothing near full size is cheap.
// NxImageRead::peakBytes counts the copy made just below this scale.
constexpr double kLargestScale = 0.95;

bool isScreenOrPicture(const QPaintDevice *device)
{
    // A printer gets the page itself, at the printer's resolution.
    const int type = device ? device->devType() : 0;
    return type == QInternal::Widget || type == QInternal::Image || type == QInternal::Pixmap;
}

} // namespace

NxScaledPage::NxScaledPage(QObject *parent)
    : QObject(parent)
{
    pool.setMaxThreadCount(1);
    // The thread waits a while for the next page's copy.
    pool.setExpiryTimeout(30000);
}

NxScaledPage::~NxScaledPage()
{
    pool.waitForDone();
}

void NxScaledPage::clear()
{
    if (copy.isNull() && copyOf == 0)
        return;
    copy = QImage();
    copyOf = 0;
    ++made;
}

bool NxScaledPage::draw(QPainter *painter, const QRectF &target, const QImage &image)
{
    if (!painter || image.isNull() || !isScreenOrPicture(painter->device()))
        return false;
    const QTransform t = painter->combinedTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return false;
    const QRectF shown = t.mapRect(target);
    const double sx = shown.width() / image.width();
    const double sy = shown.height() / image.height();
    if (!(sx < kLargestScale && sy < kLargestScale))
        return false;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize size(qRound(shown.width() * ratio), qRound(shown.height() * ratio));
    if (size.isEmpty())
        return false;

    if (copyOf == image.cacheKey() && copy.size() == size && copy.devicePixelRatio() == ratio) {
        painter->save();
        painter->resetTransform();
        // On whole device pixels: a copy is a copy, not another scaling.
        const QPointF at(std::round(shown.x() * ratio) / ratio, std::round(shown.y() * ratio) / ratio);
        painter->drawImage(at, copy);
        painter->restore();
        return true;
    }

    want(Job{image, size, ratio});
    return false;
}

void NxScaledPage::want(const Job &job)
{
    if (running) {
        if (!(runningJob == job))
            pending = job;
        return;
    }
    // After this paint: the copy is made while the interface thread waits
    // for events, not while it paints.
    running = true;
    runningJob = job;
    QMetaObject::invokeMethod(this, [this, job]() { start(job); }, Qt::QueuedConnection);
}

void NxScaledPage::start(const Job &job)
{
    running = true;
    runningJob = job;
    pending = Job();
    pool.start([this, job]() {
        QImage scaled = job.image.scaled(job.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(job.ratio);
        QMetaObject::invokeMethod(
            this, [this, job, scaled]() { finished(job, scaled); }, Qt::QueuedConnection);
    });
}

void NxScaledPage::finished(const Job &job, const QImage &scaled)
{
    running = false;
    runningJob = Job();
    if (!scaled.isNull()) {
        copy = scaled;
        copyOf = job.image.cacheKey();
        ++made;
        qCDebug(lcView) << "page copy at" << job.size << "for the zoom shown";
    }
    if (!pending.image.isNull()) {
        const Job next = pending;
        pending = Job();
        start(next);
    }
    if (!scaled.isNull())
        emit ready();
}

} // namespace mrk
