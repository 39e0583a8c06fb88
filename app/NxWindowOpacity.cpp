/*
 * Changes a window's opacity at once or as a timed fade. A fade step reads the current opacity
 * from the window, sets the next one and schedules itself again until the end value is reached, so
 * no progress is stored here.
 */
#include "NxWindowOpacity.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace mrk {

namespace {
// A fade moves in steps of fadeStep every fadeInterval ms down to fadeFloor.
constexpr float fadeStep = 0.03f;
// From 1 down to 0.3 is 0.7, or some 23 steps of 0.03: roughly half a second.
constexpr int fadeInterval = 20;
constexpr float fadeFloor = 0.3f;
} // namespace

NxWindowOpacity::NxWindowOpacity(QWidget *window)
    : QObject(window)
    , window(window)
{
}

void NxWindowOpacity::change(float change)
{
    const float opacity = static_cast<float>(window->windowOpacity()) + change;
    window->setWindowOpacity(std::clamp(opacity, 0.1f, 1.0f));
}

void NxWindowOpacity::toggleFade()
{
    if (static_cast<float>(window->windowOpacity()) >= 1.0f)
        fadeOut();
    else
        fadeIn();
}

void NxWindowOpacity::fadeIn()
{
    const float x = static_cast<float>(window->windowOpacity()) + fadeStep;
    // The last step lands on exactly 1, which toggleFade() needs to see the window as opaque.
    if (x > 1.0f) {
        window->setWindowOpacity(1.0);
        return;
    }
    window->setWindowOpacity(x);
    QTimer::singleShot(fadeInterval, this, &NxWindowOpacity::fadeIn);
}

void NxWindowOpacity::fadeOut()
{
    const float x = static_cast<float>(window->windowOpacity()) - fadeStep;
    if (x < fadeFloor) {
        window->setWindowOpacity(fadeFloor);
        return;
    }
    window->setWindowOpacity(x);
    QTimer::singleShot(fadeInterval, this, &NxWindowOpacity::fadeOut);
}

} // namespace mrk
