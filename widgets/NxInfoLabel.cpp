/*
 * Places a short-lived text at the centre or a corner of its owner. Drawing derives an offset from
 * the owner and box sizes, then hands over to the base class, which applies the margin or shrinks
 * the box. A separate query repeats that arithmetic without painting, so both placement switches
 * must change together.
 */
#include "NxInfoLabel.h"

#include <QPainter>

#include <algorithm>

namespace mrk {

NxInfoLabel::NxInfoLabel(QWidget *parent, const QString &text, int location)
    : NxLabel(parent, text)
    , location(location)
{
}

void NxInfoLabel::init()
{
    NxLabel::init();
}

QRect NxInfoLabel::areaFor(const QString &shown) const
{
    if (!parent)
        return QRect();
    const int W = parent->width();
    const int H = parent->height();
    const QSizeF size = boxSize(shown, parent);
    const double w = size.width();
    const double h = size.height();
    if (w > W || h > H)
        return QRect(0, 0, W, H);
    double x = 0;
    double y = 0;
    switch (location) {
    case 0:
        x = int(W / 2 - w / 2);
        y = int(H / 2 - h / 2);
        break;
    case 1:
        y = int(H - h);
        break;
    case 2:
        x = int(W - w);
        y = int(H - h);
        break;
    default:
        break;
    }
    // Kept a margin inside the owner, as draw() does.
    const double mx = 2 * margin + w > W ? int((W - w) / 2) : margin;
    const double my = 2 * margin + h > H ? int((H - h) / 2) : margin;
    // Halving a tight gap keeps the lower bound from passing the upper: W 110 and w 100 give mx 5,
    // so x can only be 5.
    x = std::min(std::max(x, mx), W - w - mx);
    y = std::min(std::max(y, my), H - h - my);
    return QRectF(x, y, w, h).toAlignedRect();
}

void NxInfoLabel::draw(QPainter *painter)
{
    if (!onDisplay(painter))
        return;
    checkParentSize();

    // Offsets survive between draws until the owner is resized or a text of another length
    // arrives.
    if (!rectValid) {
        updateRect(painter);
        const int W = parentWidth;
        const int H = parentHeight;
        const double w = textRect.width();
        const double h = textRect.height();
        switch (location) {
        case 0:
            offsetX = static_cast<int>(W / 2 - w / 2);
            offsetY = static_cast<int>(H / 2 - h / 2);
            break;
        case 1:
            offsetX = 0;
            offsetY = static_cast<int>(H - h);
            break;
        case 2:
            offsetX = static_cast<int>(W - w);
            offsetY = static_cast<int>(H - h);
            break;
        default:
            offsetX = 0;
            offsetY = 0;
            break;
        }
        posPending = true;
    }

    // Measures again and shifts by the offsets; an offset of 300 for w 100 in W 400 ends at 290.
    NxLabel::draw(painter);
}

} // namespace mrk
