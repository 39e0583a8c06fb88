#pragma once

#include "view/NxTool.h"

#include <QCoreApplication>
#include <QPolygonF>

namespace mrk {

// Draws a new polygon region vertex by vertex; a click near the first vertex
// closes it.
class NxPolygonTool : public NxTool
{
    Q_DECLARE_TR_FUNCTIONS(NxPolygonTool)

public:
    enum class State { Idle, Drawing };

    explicit NxPolygonTool(NxViewPortGt &view);

    State state() const { return current; }
    // The vertices placed so far, image coordinates.
    const QPolygonF &vertices() const { return points; }

    void deactivate() override;
    bool mousePressed(const NxToolMouse &mouse) override;
    bool mouseMoved(const NxToolMouse &mouse) override;
    bool mouseDoubleClicked(const NxToolMouse &mouse) override;
    bool keyPressed(const QKeyEvent *event) override;
    void paint(QPainter *painter) override;
    QCursor cursor() const override;
    bool inGesture() const override;
    void endGesture(GestureEnd why) override;

private:
    // Makes the region of the vertices drawn; false with fewer than three.
    bool close();
    void discard();

    State current = State::Idle;
    // The polygon being drawn, image coordinates.
    QPolygonF points;
    // The mouse while the polygon is drawn, image coordinates; null = none.
    QPointF mousePoint;
    QCursor polyCursor;
};

} // namespace mrk
