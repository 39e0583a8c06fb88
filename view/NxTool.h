#pragma once

#include <QCursor>
#include <QPointF>

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace mrk {

class NxViewPortGt;

// A mouse event as a tool gets it: where it happened on the page and on the widget.
struct NxToolMouse
{
    const QMouseEvent *event;
    // Image coordinates.
    QPointF imagePos;
    // Widget pixels.
    QPointF widgetPos;

    // Exactly the left button is held.
    bool leftDrag() const;
    // The keyboard modifiers are exactly Alt.
    bool exactlyAlt() const;
};

// One way of working on the page with the mouse: the view hands each mouse
// and key event to the editing tool first, then to the current tool, and
// asks the current tool for its cursor and for what it draws over the page.
// A tool changes the page only by pushing a command, one per gesture.
class NxTool
{
public:
    // Why a gesture that is half done has to end now (endGesture).
    enum class GestureEnd {
        // The page is about to be written: what the gesture has changed is
        // kept, a shape half drawn stays on screen.
        ForSave,
        // The page changes under the tool (an undo, a redo, another page):
        // a shape half drawn is given up.
        PageChanges
    };

    explicit NxTool(NxViewPortGt &view);
    virtual ~NxTool();
    NxTool(const NxTool &) = delete;
    NxTool &operator=(const NxTool &) = delete;

    // The tool becomes the current one / stops being it (what it has half
    // drawn goes then).
    virtual void activate();
    virtual void deactivate();

    // Each returns true when the tool took the event; the view then passes
    // it to no one else.
    virtual bool mousePressed(const NxToolMouse &mouse);
    virtual bool mouseMoved(const NxToolMouse &mouse);
    virtual bool mouseReleased(const NxToolMouse &mouse);
    // A double click picks the region under the mouse unless the tool takes it.
    virtual bool mouseDoubleClicked(const NxToolMouse &mouse);
    virtual bool keyPressed(const QKeyEvent *event);

    // Draws what the tool shows over the page; painter maps view coordinates
    // (imgMatrix's target) to the widget.
    virtual void paint(QPainter *painter);
    // The cursor over the page while the tool is current.
    virtual QCursor cursor() const;

    // Whether a gesture is under way: the mouse or the keys belong to the
    // tool until it ends.
    virtual bool inGesture() const;
    virtual void endGesture(GestureEnd why);

protected:
    NxViewPortGt &view;
};

} // namespace mrk
