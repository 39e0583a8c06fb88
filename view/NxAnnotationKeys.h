#pragma once

class QKeyEvent;

namespace mrk {

class NxViewPortGt;

// The keys of the annotation view that stand for a command on the picked
// region, its word or the page: Escape, Delete, Insert, L, Return, and Tab,
// which walks the page's regions instead of the widgets of the window. The
// view offers them the keys its tools did not take.
class NxAnnotationKeys
{
public:
    explicit NxAnnotationKeys(NxViewPortGt &view) : view(view) {}

    // Runs the command of a pressed key; false when the key has none.
    bool keyPressed(const QKeyEvent *e);
    // Tab and Backtab (Shift+Tab) without Ctrl or Alt: the next or the
    // previous region in the page's order is picked (the first or the last
    // when none is); false for any other key.
    bool tabPressed(const QKeyEvent *e);

private:
    NxViewPortGt &view;
};

} // namespace mrk
