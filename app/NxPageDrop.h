#pragma once

class QMimeData;

namespace mrk {

class NxViewPort;

// What may be dropped on the window: a file (an image, or a workspace's
// mets.xml, which opens its first page as File > Open does), or a picture
// without a file, which is only shown: it has no folder and no ground truth.
class NxPageDrop
{
public:
    static bool accepts(const QMimeData *mime);
    // Opens or shows what mime holds in view; false when it holds neither.
    static bool open(const QMimeData *mime, NxViewPort *view);
};

} // namespace mrk
