#include "NxInfoLabel.h"

#include <QPainter>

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

void NxInfoLabel::draw(QPainter *painter)
{
    if (!onDisplay(painter))
        return;
    checkParentSize();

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

    NxLabel::draw(painter);
}

} // namespace mrk
