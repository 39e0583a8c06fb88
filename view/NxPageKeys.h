#pragma once

class QKeyEvent;

namespace mrk {

class NxViewPort;

// The keys that move through the page a screen at a time, whatever tool is
// active: PageDown and Space down, PageUp and Shift+Space up.
class NxPageKeys
{
public:
    // Moves view for a page key; false when e is none.
    static bool pressed(const QKeyEvent *e, NxViewPort &view);
};

} // namespace mrk
