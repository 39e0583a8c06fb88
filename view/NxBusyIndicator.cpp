/*
 * Shows a dark square with a turning arc above the middle of its parent. setBusy(true) arms a
 * one-shot delay; its timeout places, raises and shows the widget and starts the timer that
 * advances angle for paintEvent(). setBusy(false) stops both timers and hides, whichever stage was
 * reached.
 */
#include "view/NxBusyIndicator.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

namespace mrk {

namespace {

constexpr int kSide = 44;        // widget pixels
constexpr int kStepMs = 80;      // one turn step
constexpr int kStepDegrees = 30;

} // namespace

NxBusyIndicator::NxBusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("NxBusyIndicator");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(kSide, kSide);
    hide();

    delay.setSingleShot(true);
    delay.setInterval(showDelay);
    connect(&delay, &QTimer::timeout, this, [this]() {
        place();
        raise();
        show();
        turn.start();
    });
    turn.setInterval(kStepMs);
    connect(&turn, &QTimer::timeout, this, [this]() {
        // Twelve steps of 30 degrees at 80 ms each make a full turn in 960 ms.
        angle = (angle + kStepDegrees) % 360;
        update();
    });
    if (parent)
        parent->installEventFilter(this);
}

void NxBusyIndicator::setBusy(bool busy)
{
    if (busy) {
        // A repeated true must not restart a delay already running, or frequent calls would keep
        // the mark from appearing.
        if (!isVisible() && !delay.isActive())
            delay.start();
        return;
    }
    delay.stop();
    turn.stop();
    hide();
}

void NxBusyIndicator::place()
{
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2 - 2 * height());
}

bool NxBusyIndicator::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, e);
}

void NxBusyIndicator::paintEvent(QPaintEvent * /*e*/)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises that every pixel is painted, so the fill must cover the whole
    // widget.
    painter.fillRect(rect(), QColor(50, 50, 50));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(10, 10, -10, -10);
    painter.setPen(QPen(QColor(110, 110, 110), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(240, 240, 240), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs counter-clockwise in sixteenths of a degree.
    painter.drawArc(ring, (90 - angle) * 16, -100 * 16);
}

} // namespace mrk
