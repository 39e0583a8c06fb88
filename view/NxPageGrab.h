#pragma once

#include <QPointF>

namespace mrk {

// Panning the zoomed page by hand: a press grabs the page and a drag moves
// it along with the mouse. A drag begun on the overview moves the overview's
// frame round the part in view with the mouse, so the page moves the other
// way, scaled to the overview; once the mouse leaves the overview the page
// stays put until the next press.
class NxPageGrab
{
public:
    // A press at pos (widget pixels); onOverview: on the overview's page;
    // zoom: the world transform's scale; overviewScale: the overview's size
    // relative to the widget.
    void grab(QPointF pos, bool onOverview, double zoom, float overviewScale);
    // The mouse dragged to pos: how far the page moves, view units before
    // the zoom. fittedZoom: the scale of the fitted image over the view's
    // image transform.
    QPointF drag(QPointF pos, bool onOverview, double zoom, double fittedZoom, float overviewScale);

private:
    QPointF last;        // widget pixels of the previous step
    // 1 for a normal pan drag; another factor while a drag begun in the
    // overview stays inside it; 0 once it has left it
    float control = 0;
};

} // namespace mrk
