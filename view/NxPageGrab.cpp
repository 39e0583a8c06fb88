#include "view/NxPageGrab.h"

namespace mrk {

void NxPageGrab::grab(QPointF pos, bool onOverview, double zoom, float overviewScale)
{
    last = pos;
    if (onOverview)
        control = float(-(1 / overviewScale) * zoom);
    else
        control = 1;
}

QPointF NxPageGrab::drag(QPointF pos, bool onOverview, double zoom, double fittedZoom, float overviewScale)
{
    if (control != 1) {
        // The visible-part frame in the overview follows the mouse, so the
        // view moves the other way, scaled by the overview's size.
        if (onOverview)
            control = float(zoom / fittedZoom * (-1 / overviewScale));
        else
            control = 0;
    }
    const QPointF delta = (pos - last) / zoom * control;
    last = pos;
    return delta;
}

} // namespace mrk
