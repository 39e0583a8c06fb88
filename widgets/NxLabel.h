#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QWidget>

class QPaintDevice;
class QPainter;
class QTimer;

namespace mrk {

// A short text drawn over another widget for a limited time. The label paints
// nothing itself: its owner calls draw() from its own paint event, so the text
// lands on top of whatever the owner painted, in the owner's widget pixels.
class NxLabel : public QWidget
{
    Q_OBJECT

public:
    explicit NxLabel(QWidget *parent, const QString &text = QString());

    // time in milliseconds; -1 keeps the text until stop() or the next timed text
    void setText(const QString &text, int time);
    void stop();
    // The text last given, whether or not its time has run out.
    QString shownText() const { return text; }

    // Multiplies every display time of every label (1 by default), so that a
    // test can see a three-second note run out without waiting three seconds.
    static void setTimeScale(double scale);
    static double timeScale();

    virtual void draw(QPainter *painter);
    // The owner's pixels the last draw covered; empty before the first.
    QRect drawnArea() const { return drawnBox.toAlignedRect(); }

protected:
    virtual void init();
    virtual void updateRect(QPainter *painter);
    virtual void updateTransform();
    virtual void drawBackground(QPainter *painter);
    // The box around text as updateRect measures it on device.
    QSizeF boxSize(const QString &text, const QPaintDevice *device) const;

    // false when nothing is on display: no painter, or a timed text has run out
    bool onDisplay(const QPainter *painter) const;
    // marks the box for a new position when the owner was resized since the last draw
    void checkParentSize();

    QTransform transform;        // shrinks the box into the owner when it is too large
    QWidget *parent = nullptr;   // the widget the label is drawn on; may be null
    QTimer *timer = nullptr;     // runs while a timed text is on display
    int offsetX = 0;             // owner pixels
    int offsetY = 0;
    QRectF textRect;             // the box around the text, owner pixels
    QRectF drawnBox;             // textRect as the last draw placed it, owner pixels
    QString text;
    int parentWidth = -1;        // owner size at the last placement
    int parentHeight = -1;
    bool rectValid = false;
    bool posPending = true;
    int defaultTime = 3000;      // milliseconds
    int time = 3000;             // milliseconds; -1 = until replaced or stopped
    int fontSize = 17;           // pixels
    int margin = 10;             // pixels kept free along the owner's borders
};

} // namespace mrk
