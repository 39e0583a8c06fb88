#pragma once

#include "view/NxTool.h"

#include <QCoreApplication>
#include <QRectF>

namespace mrk {

// Draws a new upright rectangle region by dragging its box.
class NxRectangleTool : public NxTool
{
    Q_DECLARE_TR_FUNCTIONS(NxRectangleTool)

public:
    enum class State { Idle, Dragging };

    explicit NxRectangleTool(NxViewPortGt &view);

    State state() const { return current; }

    void deactivate() override;
    bool mousePressed(const NxToolMouse &mouse) override;
    bool mouseMoved(const NxToolMouse &mouse) override;
    bool mouseReleased(const NxToolMouse &mouse) override;
    bool mouseDoubleClicked(const NxToolMouse &mouse) override;
    bool keyPressed(const QKeyEvent *event) override;
    void paint(QPainter *painter) override;
    QCursor cursor() const override;
    bool inGesture() const override;
    void endGesture(GestureEnd why) override;

private:
    void cancel();

    State current = State::Idle;
    // The box being dragged, image coordinates (width and height negative
    // when dragged up or left).
    QRectF dragRect;
    QCursor rectCursor;
};

} // namespace mrk
