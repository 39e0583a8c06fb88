#pragma once

#include "view/NxPanTool.h"
#include "view/NxTool.h"

#include <QString>

namespace mrk {

struct NxProposedWord;

// Reviews the words proposed for the page: Return accepts the picked one
// and picks the next unsure one, Shift+Return accepts every confident one,
// Delete rejects the picked one, Tab and Shift+Tab walk the proposals, a
// click picks one. Each accept and reject is one step to undo. A drag off
// the proposals pans the page; dragging a corner handle of the picked one
// adjusts its box before it is accepted. The proposals are drawn dashed with their
// word whatever tool is current (paintProposals); the keys are this tool's.
class NxProposalTool : public NxTool
{
public:
    explicit NxProposalTool(NxViewPortGt &view);

    bool mousePressed(const NxToolMouse &mouse) override;
    bool mouseMoved(const NxToolMouse &mouse) override;
    bool mouseReleased(const NxToolMouse &mouse) override;
    bool keyPressed(const QKeyEvent *event) override;
    void paint(QPainter *painter) override;
    QCursor cursor() const override;
    bool inGesture() const override;
    void endGesture(GestureEnd why) override;

    void paintProposals(QPainter *painter) const;

    void acceptPicked();
    void acceptConfident();
    void rejectPicked();
    // The next (back: previous) proposal in the page's order.
    void walk(bool back);
    // Picks the first unsure proposal after the one at place (-1: from the
    // start), else the first one after it, else none.
    void pickNextUnsure(int place);

private:
    // Index of the picked proposal in the list, -1 = none.
    int pickedPlace() const;
    // The page's text, for the place of an accepted word.
    QStringList pageWords() const;

    // The corner handle of the picked proposal under a widget point: 0 top
    // left, 1 top right, 2 bottom right, 3 bottom left; -1 = none.
    int handleAt(const QPointF &widgetPos) const;
    QRectF pickedBox() const;

    enum class State { Idle, Resizing };
    State current = State::Idle;
    int corner = -1;
    QRectF resized; // image pixels, while a corner is dragged
    NxPanTool pan;
};

} // namespace mrk
