#pragma once

#include <QObject>

class QWidget;

namespace mrk {

// The window's opacity, to compare a page with what lies behind the window:
// steps from the keyboard and a fade between opaque and see-through. Lives as
// a child of the window, so a fade under way ends with it.
class NxWindowOpacity : public QObject
{
    Q_OBJECT

public:
    explicit NxWindowOpacity(QWidget *window);

    // Changes the opacity by change, kept between 0.1 and 1.
    void change(float change);
    // Fades to see-through from opaque, to opaque otherwise.
    void toggleFade();
    void fadeIn();
    void fadeOut();

private:
    QWidget *window;
};

} // namespace mrk
