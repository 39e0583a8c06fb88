#pragma once

#include "training/NxTrainingSample.h"

#include <QByteArray>
#include <QImage>
#include <QTransform>

namespace mrk {

// Cuts a line or word out of its page: the box around it widened by the
// margin, or, for a sample that slants, a rectangle along it turned upright.
class NxSampleCut
{
public:
    struct Cut {
        QImage image;
        QTransform fromPage; // page pixels to pixels of image
    };

    // page: Grayscale8 or RGB32. A level cut stops at the page's edges; a
    // turned one is white where it reaches beyond them. polygon: everything
    // outside the sample's outlines becomes white. binary: the page holds
    // only black and white, and so does the cut (no smoothing when turning).
    static Cut cut(const QImage& page, const NxTrainingSample& sample, const NxMargin& margin, bool polygon,
                   bool binary);

    // The cut as PNG: one bit per pixel for a binary page, grey or colour
    // otherwise. The same image always gives the same bytes.
    static QByteArray png(const QImage& image, bool binary);
};

} // namespace mrk
