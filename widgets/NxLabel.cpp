#include "NxLabel.h"

#include "nxcore/NxRawName.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

const int textFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextExpandTabs;

double displayTimeScale = 1.0;

// Display time in milliseconds as the timer runs it; at least 1, so that a
// scaled time never turns into "immediately".
int scaled(int ms)
{
    if (displayTimeScale == 1.0)
        return ms;
    return std::max(1, int(std::lround(ms * displayTimeScale)));
}

} // namespace

void NxLabel::setTimeScale(double scale)
{
    displayTimeScale = scale > 0 ? scale : 1.0;
}

double NxLabel::timeScale()
{
    return displayTimeScale;
}

NxLabel::NxLabel(QWidget *parent, const QString &text)
    : QWidget(parent)
    , parent(parent)
    , text(text)
{
    // The widget only carries the label's life and visibility; it must not
    // swallow the clicks meant for the widget it is drawn on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nor may showing or hiding it repaint part of the owner: the owner
    // repaints what the text covers itself.
    setGeometry(0, 0, 0, 0);
    init();
    hide();
}

void NxLabel::init()
{
    defaultTime = 3000;
    fontSize = 17;
    margin = 10;
    time = 3000;

    timer = new QTimer(this);
    timer->setSingleShot(true);
    if (parent)
        connect(timer, &QTimer::timeout, parent, qOverload<>(&QWidget::update));

    rectValid = false;
    posPending = true;
    offsetX = 0;
    offsetY = 0;

    if (defaultTime != -1)
        timer->start(scaled(defaultTime));
}

void NxLabel::setText(const QString &newText, int newTime)
{
    // File names that are not UTF-8 show their odd bytes as "\xNN".
    const QString shown = NxRawName::display(newText);
    // Same length: keep the position; the box is measured again on every draw anyway.
    rectValid = shown.length() == text.length();
    text = shown;
    time = newTime;
    show();
    if (newTime != -1)
        timer->start(scaled(newTime));
}

void NxLabel::stop()
{
    time = defaultTime;
    timer->stop();
    hide();
}

bool NxLabel::onDisplay(const QPainter *painter) const
{
    if (!painter)
        return false;
    return time == -1 || timer->isActive();
}

void NxLabel::checkParentSize()
{
    if (!parent)
        return;
    if (parent->width() != parentWidth || parent->height() != parentHeight) {
        rectValid = false;
        parentWidth = parent->width();
        parentHeight = parent->height();
    }
}

void NxLabel::draw(QPainter *painter)
{
    if (!onDisplay(painter))
        return;
    checkParentSize();

    updateRect(painter);
    if (posPending) {
        textRect.translate(offsetX, offsetY);
        posPending = false;
        updateTransform();
    }

    // Labels live in widget pixels: the owner's zoom must not reach them.
    painter->save();
    painter->setWorldTransform(transform);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    QFont font;
    font.setPixelSize(fontSize);
    painter->setFont(font);

    drawBackground(painter);
    painter->setPen(QColor(255, 255, 255, 255));
    painter->drawText(textRect, textFlags, text);
    painter->restore();
    drawnBox = transform.mapRect(textRect);
}

QSizeF NxLabel::boxSize(const QString &measuredText, const QPaintDevice *device) const
{
    // Measured with a font 4 pixels larger than the one drawn, which leaves a
    // border of background around the text.
    QFont font;
    font.setPixelSize(fontSize + 4);
    const QFontMetricsF metrics(font, device);
    return metrics.boundingRect(QRectF(), textFlags, measuredText).size();
}

void NxLabel::updateRect(QPainter *painter)
{
    const QSizeF measured = boxSize(text, painter->device());
    textRect = QRectF(0, 0, measured.width(), measured.height());
    rectValid = true;
    posPending = true;
}

void NxLabel::updateTransform()
{
    if (!parent)
        return;

    const float W = parent->width();
    const float H = parent->height();
    const float w = textRect.width();
    const float h = textRect.height();
    const float x = textRect.x();
    const float y = textRect.y();

    transform = QTransform();
    float s = 1.0f;
    if (w > W)
        s = W / w;
    if (h * s > H)
        s = H / h;
    transform.scale(s, s);

    if (s != 1.0f) {
        // Shrunk boxes keep their centre where it was; there is no room for a margin.
        textRect.moveTo((x + w / 2) / s - w / 2, (y + h / 2) / s - h / 2);
        return;
    }

    int mx = margin;
    int my = margin;
    if (2 * margin + w > W)
        mx = static_cast<int>((W - w) / 2);
    if (2 * margin + h > H)
        my = static_cast<int>((H - h) / 2);

    if (x - mx < 0)
        transform.translate(mx - x, 0);
    if (x + w + mx > W)
        transform.translate(W - (x + w) - mx, 0);
    if (y - my < 0)
        transform.translate(0, my - y);
    if (y + h + my > H)
        transform.translate(0, H - (y + h) - my);
}

void NxLabel::drawBackground(QPainter *painter)
{
    painter->fillRect(textRect, QColor(0, 0, 0, 100));
}

} // namespace mrk
