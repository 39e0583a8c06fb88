#pragma once

#include "view/NxLabelLayouts.h"
#include "view/NxRegionLayer.h"

#include <QColor>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <functional>
#include <vector>

class QPainter;

namespace mrk {

class NxGtRegion;
class NxPageDocument;

// Paints the page under the overlays: the image, the regions in their
// colours with their words above them, and the text lines. What it painted is
// kept as a picture (NxRegionLayer) and copied while nothing changes; a paint
// after a few regions changed draws again only where they were and are now.
class NxRegionPainter
{
public:
    // What the view shows, for one paint.
    struct Frame
    {
        // The page on screen; null = none.
        const NxPageDocument *document = nullptr;
        bool hasImage = false;
        // Changes with the image and with its copy at the size shown.
        quint64 imageKey = 0;
        quint64 imageGeneration = 0;
        // Image coordinates to view coordinates, and view coordinates to widget pixels.
        QTransform imgMatrix;
        QTransform worldMatrix;
        // Widget pixels.
        QRectF viewportRect;
        QRect widgetRect;
        // The solid colour under the page, when the target has one.
        QColor background;
        // Paints the page image alone.
        std::function<void(QPainter *)> drawImage;
        // One flag per region: its word leaves the page's reference text
        // (marked around its box); null or short = none marked.
        const std::vector<bool> *differing = nullptr;
    };

    void paint(QPainter *painter, const Frame &frame);
    // A new page: its words are laid out anew.
    void pageChanged();
    // The regions or their outlines changed.
    void regionsChanged();
    // Colour of the page's text lines.
    static QColor lineColor();

private:
    // The regions' outlines through imgMatrix and their boxes, kept between
    // paints until the page or imgMatrix changes.
    void refreshOutlines();
    // Region index's outline through imgMatrix and its box, mapped when
    // first asked for after a change.
    const QPolygonF &outline(size_t index)
    {
        if (!outlineFresh[index])
            mapOutline(index);
        return outlines[index];
    }
    const QRectF &outlineBox(size_t index)
    {
        if (!outlineFresh[index])
            mapOutline(index);
        return outlineBoxes[index];
    }
    void mapOutline(size_t index);
    // The text region shows.
    static QString labelText(const NxGtRegion &region);
    // Where label's top left corner goes for a region of box box (view
    // coordinates), and the box it must stay inside (textRect).
    static QPointF labelPlace(const QRectF &box, const NxGtRegion &region, const NxLabelLayouts::Label &label,
                              QRectF &textRect);
    // The regions with their texts and the text lines.
    void drawRegionsAndLines(QPainter *painter);
    // The page's text lines, thin, over the regions.
    void drawTextLines(QPainter *painter);
    // Everything the region layer keeps: the image, regions, texts and lines.
    void drawPageLayer(QPainter *painter);
    // Changes whenever anything drawPageLayer paints may look different,
    // besides the painter's transform and target and the looks of single
    // regions, which it writes to regionPrints instead.
    quint64 pageFingerprint();
    // Where region index may paint, its text included, widget pixels.
    QRect regionReach(size_t index);
    // The regions that may be in view in this frame, to inView; the picked
    // one among them wherever it is.
    void findRegionsInView();
    // The same for a region whose box (view coordinates) is box.
    QRect reachOfBox(const QRectF &box) const;
    // Whether the frame marks region index as leaving the text.
    bool differs(size_t index) const;
    // The box a region's text is drawn in, for its box box.
    static QRectF labelBox(const QRectF &box);

    // The frame being painted; set only during paint().
    const Frame *f = nullptr;
    // The regions' texts laid out, by text and point size: painting lays out
    // every visible word on each frame and zoom step otherwise.
    NxLabelLayouts labelLayouts;
    NxRegionLayer regionLayer;
    // The regions in view this frame (ascending), and what each of them
    // looks like.
    std::vector<int> inView;
    std::vector<quint64> regionPrints;
    // The regions in view, their looks and where they reached as the region
    // layer last drew them, and the page's number of regions then; regions
    // whose print changed are drawn again where they were and where they are now.
    std::vector<int> drawnRegions;
    std::vector<quint64> drawnPrints;
    std::vector<QRect> drawnReach;
    size_t drawnCount = 0;
    // Widget pixels the layer draws again; empty: all of the view.
    QRect layerCull;
    // Whether the outlines were last drawn smoothed, and whether a partial
    // drawing has found that this must change (then all is drawn again).
    bool layerSmooth = false;
    bool smoothChanged = false;
    std::vector<QPolygonF> outlines;
    std::vector<QRectF> outlineBoxes;
    // Whether outlines[i] and outlineBoxes[i] follow the page and imgMatrix.
    std::vector<bool> outlineFresh;
    QTransform outlineMatrix;
    bool outlinesDirty = true;
    // Screen pixels a region must be high for its text to be drawn: below
    // that the labels of neighbouring lines (about 12 px high) cover each
    // other and cannot be read, and thousands of them cost frames.
    static constexpr qreal minLabelledHeight = 6;
};

} // namespace mrk
