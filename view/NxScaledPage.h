#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

class QPainter;
class QRectF;

namespace mrk {

// The page image at the size it is shown, for a view that shows a scan
// smaller than its pixels (a fitted page is a quarter to a tenth of them).
// Scaling tens of millions of pixels down on every paint takes most of a
// frame; a copy made once per page and zoom, in a thread of its own, is
// then drawn pixel for pixel. Until the copy is there, the caller draws the
// page itself as before, and ready() asks for a paint with the copy. The
// copy is averaged over every pixel it stands for, so small print reads at
// least as well as with smoothed drawing.
class NxScaledPage : public QObject
{
    Q_OBJECT

public:
    explicit NxScaledPage(QObject *parent = nullptr);
    // Waits for a copy being made.
    ~NxScaledPage() override;

    // Draws image into target (painter coordinates) from the copy, as
    // drawImage would, when the painter's transform only scales and moves
    // and shows the image smaller than its pixels on a screen or picture,
    // and the copy for that size is there (otherwise it is asked for).
    // Returns false, having drawn nothing, when the caller must draw it.
    bool draw(QPainter *painter, const QRectF &target, const QImage &image);

    // Changes whenever what draw() paints for the same image and transform
    // may change: when a copy arrives or is dropped.
    quint64 generation() const { return made; }
    // Whether a copy is being made or about to be.
    bool copying() const { return running; }

    // Drops the copy (and forgets the image it was made from).
    void clear();

signals:
    // A copy arrived for the image and size drawn last; paint again.
    void ready();

private:
    struct Job
    {
        QImage image;
        QSize size;       // device pixels
        qreal ratio = 1;  // device pixels per painter unit
        bool operator==(const Job &o) const
        {
            return image.cacheKey() == o.image.cacheKey() && size == o.size && ratio == o.ratio;
        }
    };
    void want(const Job &job);
    void start(const Job &job);
    void finished(const Job &job, const QImage &scaled);

    QImage copy;
    qint64 copyOf = 0;       // cacheKey of the image the copy was made from
    quint64 made = 0;
    bool running = false;
    Job runningJob;
    Job pending;             // newest wish while a job runs; image null: none
    QThreadPool pool;
};

} // namespace mrk
