#pragma once

#include "view/NxTool.h"

namespace mrk {

// Drags the zoomed page around; with Alt held every tool works as this one.
class NxPanTool : public NxTool
{
public:
    enum class State { Idle, Dragging };

    explicit NxPanTool(NxViewPortGt &view);

    State state() const { return current; }

    bool mousePressed(const NxToolMouse &mouse) override;
    bool mouseMoved(const NxToolMouse &mouse) override;
    bool mouseReleased(const NxToolMouse &mouse) override;
    QCursor cursor() const override;
    bool inGesture() const override;
    void endGesture(GestureEnd why) override;

private:
    State current = State::Idle;
    QCursor handCursor;
};

} // namespace mrk
