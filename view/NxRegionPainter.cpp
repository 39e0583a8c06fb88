#include "view/NxRegionPainter.h"

#include "view/NxBoxPainter.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "gttool/NxTrainData.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxVector.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace mrk {

namespace {

QPolygonF toPolygon(const std::vector<NxVector> &points)
{
    QPolygonF polygon;
    polygon.reserve(int(points.size()));
    for (const NxVector &v : points)
        polygon.append(QPointF(v.x, v.y));
    return polygon;
}

} // namespace

QColor NxRegionPainter::lineColor()
{
    return QColor(0, 150, 150);
}

void NxRegionPainter::pageChanged()
{
    // The labels follow their texts, whatever page they are on; a long walk
    // through a book only must not keep them all.
    labelLayouts.trim();
    outlinesDirty = true;
}

void NxRegionPainter::regionsChanged()
{
    outlinesDirty = true;
}

void NxRegionPainter::paint(QPainter *painter, const Frame &frame)
{
    f = &frame;
    // Thousands of regions with their texts take longer than a frame to
    // paint; a mouse move, a drag of the picked outline or a drawing tool
    // changes none of them, so they are painted once and copied after that.
    if (f->document)
        refreshOutlines();
    const quint64 content = pageFingerprint();
    // Regions changed since the picture was drawn: where they were and where
    // they are now. Many of them are drawn whole, as is a changed count.
    // Only the regions in view are compared: the picture holds no other.
    QRect damage;
    if (painter->worldTransform() != f->worldMatrix) {
        // Reaches are measured through the view's own transform.
        damage = f->widgetRect;
    } else if (f->document && drawnCount == size_t(f->document->regionCount())
               && drawnPrints.size() == drawnRegions.size() && drawnReach.size() == drawnRegions.size()) {
        int changed = 0;
        size_t a = 0; // in the drawn lists
        size_t b = 0; // in the lists of this paint
        while ((a < drawnRegions.size() || b < inView.size()) && changed <= 64) {
            const int was = a < drawnRegions.size() ? drawnRegions[a] : INT_MAX;
            const int now = b < inView.size() ? inView[b] : INT_MAX;
            if (was == now && drawnPrints[a] == regionPrints[b]) {
                ++a;
                ++b;
                continue;
            }
            ++changed;
            if (was <= now)
                damage |= drawnReach[a++];
            if (now <= was)
                damage |= regionReach(size_t(inView[b++]));
        }
        if (changed > 64)
            damage = f->widgetRect;
    }
    const quint64 before = regionLayer.renderCount();
    const auto &image = frame.drawImage;
    const auto regions = [this](QPainter *p, const QRect &part) {
        layerCull = part;
        drawRegionsAndLines(p);
        layerCull = QRect();
    };
    smoothChanged = false;
    bool painted = regionLayer.paint(painter, content, image, regions, frame.background, damage);
    if (painted && smoothChanged) {
        // Smoothing follows the number of regions in view; the rest of the
        // picture was drawn the other way.
        regionLayer.invalidate();
        painted = regionLayer.paint(painter, content, image, regions, frame.background);
    }
    if (!painted)
        drawPageLayer(painter);
    if (regionLayer.renderCount() != before) {
        drawnRegions = inView;
        drawnPrints = regionPrints;
        drawnCount = f->document ? size_t(f->document->regionCount()) : 0;
        drawnReach.resize(inView.size());
        for (size_t k = 0; k < inView.size(); ++k)
            drawnReach[k] = regionReach(size_t(inView[k]));
    }
    f = nullptr;
}

void NxRegionPainter::drawPageLayer(QPainter *painter)
{
    f->drawImage(painter);
    drawRegionsAndLines(painter);
}

namespace {

// Boost's hash_combine, on 64 bits.
void mix(quint64 &seed, quint64 value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

quint64 bitsOf(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

quint64 bitsOf(float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

void mixTransform(quint64 &seed, const QTransform &t)
{
    for (qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        mix(seed, bitsOf(double(v)));
}

} // namespace

quint64 NxRegionPainter::pageFingerprint()
{
    // Every field drawn is read, not a change counter: a page changed by any
    // path, even one that bypasses the document's signals, is drawn anew.
    quint64 h = 0;
    mix(h, quint64(f->imageKey));
    mix(h, f->imageGeneration);
    mixTransform(h, f->imgMatrix);
    for (qreal v : {f->viewportRect.x(), f->viewportRect.y(), f->viewportRect.width(), f->viewportRect.height()})
        mix(h, bitsOf(double(v)));
    mix(h, quint64(quintptr(f->document)));
    if (!f->document) {
        inView.clear();
        regionPrints.clear();
        return h;
    }
    const NxGT &page = f->document->page();
    mix(h, page.regions.size());
    // The regions out of view leave the picture as it is.
    mixTransform(h, f->worldMatrix);
    findRegionsInView();
    regionPrints.resize(inView.size());
    for (size_t k = 0; k < inView.size(); ++k) {
        const size_t i = size_t(inView[k]);
        const NxGtRegion &r = page.regions[i];
        quint64 print = 0;
        mix(print, quint64(quint32(r.contentType)) << 32 | quint64(quint32(r.kind)) << 1 | quint64(r.selected));
        mix(print, qHashBits(r.text.data(), r.text.size()));
        mix(print, quint64(differs(i)));
        for (const NxVector &v : r.polygon)
            mix(print, bitsOf(v.x) << 32 | bitsOf(v.y));
        regionPrints[k] = print;
    }
    mix(h, page.textLines.size());
    for (const NxLine &line : page.textLines) {
        const NxVector a = line.getStart();
        const NxVector b = line.getEnd();
        mix(h, bitsOf(a.x) << 32 | bitsOf(a.y));
        mix(h, bitsOf(b.x) << 32 | bitsOf(b.y));
    }
    mix(h, quint64(quint32(f->document->selectedLine())));
    return h;
}

bool NxRegionPainter::differs(size_t index) const
{
    return f->differing && index < f->differing->size() && (*f->differing)[index];
}

QRectF NxRegionPainter::labelBox(const QRectF &box)
{
    // The box of all vertices; for the usual four corners this is the
    // box of the rotated rectangle.
    const int left = int(std::lround(qMax(box.left(), 0.0)));
    const int top = int(std::lround(qMax(box.top(), 0.0)));
    const int width = int(std::lround(box.right() - left));
    const int height = int(std::lround(box.bottom() - top));

    QRectF textRect(left, top - height, width, height);
    if (width < 120)
        textRect.setWidth(150);
    if (height < 50)
        textRect.setTop(top - 50);
    return textRect;
}

QRect NxRegionPainter::regionReach(size_t index)
{
    if (!f->document || index >= size_t(f->document->regionCount()))
        return QRect();
    if (outline(index).isEmpty())
        return QRect();
    return reachOfBox(outlineBox(index));
}

void NxRegionPainter::findRegionsInView()
{
    // Through the same test drawRegionsAndLines makes (a region's text sits
    // above it, as high as the region and at least 50 units, and at least
    // 150 wide), with a few units to spare for rounding: a region whose box
    // ends more than that above, below or beside the view cannot reach it.
    const QRectF visible = f->worldMatrix.inverted().mapRect(QRectF(f->viewportRect));
    const QRectF query = f->imgMatrix.inverted().mapRect(visible.adjusted(-154, -4, 4, 54));
    inView = f->document->regionsNear(query);
    // The picked region's word is drawn wherever it is.
    const int picked = f->document->selectedIndex();
    if (picked >= 0 && picked < f->document->regionCount()) {
        const auto at = std::lower_bound(inView.begin(), inView.end(), picked);
        if (at == inView.end() || *at != picked)
            inView.insert(at, picked);
    }
}

QRect NxRegionPainter::reachOfBox(const QRectF &box) const
{
    // The outline's pen and smoothing reach a pixel or two beyond its box,
    // and so may a glyph beyond the text's box.
    return f->worldMatrix.mapRect(box | labelBox(box)).toAlignedRect().adjusted(-3, -3, 3, 3);
}

void NxRegionPainter::refreshOutlines()
{
    const auto &regions = f->document->page().regions;
    if (!outlinesDirty && outlineMatrix == f->imgMatrix && outlines.size() == regions.size())
        return;
    outlines.resize(regions.size());
    outlineBoxes.resize(regions.size());
    outlineFresh.assign(regions.size(), false);
    outlineMatrix = f->imgMatrix;
    outlinesDirty = false;
}

void NxRegionPainter::mapOutline(size_t index)
{
    outlines[index] = f->imgMatrix.map(toPolygon(f->document->page().regions[index].polygon));
    outlineBoxes[index] = outlines[index].boundingRect();
    outlineFresh[index] = true;
}

namespace {

// Whether outline is a rectangle with sides along the axes (four corners,
// or five with the first again at the end).
bool isUprightBox(const QPolygonF &outline)
{
    const int n = outline.size();
    if (n != 4 && !(n == 5 && outline[4] == outline[0]))
        return false;
    const QPointF &a = outline[0];
    const QPointF &b = outline[1];
    const QPointF &c = outline[2];
    const QPointF &d = outline[3];
    return (a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x())
           || (a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y());
}

} // namespace

void NxRegionPainter::drawRegionsAndLines(QPainter *painter)
{
    if (!f->hasImage || !f->document)
        return;

    refreshOutlines();
    const auto &regions = f->document->page().regions;
    // Outlines and texts are in view coordinates before the user's zoom; one
    // of their units is this many pixels on screen.
    const qreal scale = std::sqrt(std::abs(f->worldMatrix.determinant()));
    const QRectF visible = f->worldMatrix.inverted().mapRect(QRectF(f->viewportRect));
    // While the region layer draws a part again, only what reaches it.
    const bool culled = !layerCull.isEmpty();
    const QRectF drawn = culled ? f->worldMatrix.inverted().mapRect(QRectF(layerCull)) : visible;

    // Regions are drawn colour by colour, so that pen and brush are set once
    // per colour and not once per region; what is off screen or smaller than
    // a pixel costs a rectangle test.
    std::vector<std::vector<int>> byColour(static_cast<size_t>(NxContentType::count));
    std::vector<int> labelled;
    std::vector<int> marked;
    int shown = 0;
    for (const int k : inView) {
        const size_t i = size_t(k);
        const NxGtRegion &r = regions[i];
        const QRectF &box = outlineBox(i);
        if (r.selected) {
            // The overlays draw the outline; the word stays readable above it.
            if (!r.text.empty())
                labelled.push_back(int(i));
            if (differs(i))
                marked.push_back(int(i));
            continue;
        }
        // The word text sits above the box and may be wider than it.
        const QRectF reach = box.adjusted(0, -qMax(box.height(), 50.0), qMax(0.0, 150.0 - box.width()), 0);
        if (!reach.intersects(visible) && !reach.isEmpty())
            continue;
        // Counted for the smoothing whether drawn now or not.
        const bool outlined = (box.width() * scale >= 1 || box.height() * scale >= 1) && outline(i).size() > 1;
        shown += outlined;
        if (culled && !(box | labelBox(box)).adjusted(-1, -1, 1, 1).intersects(drawn))
            continue;
        if (outlined) {
            // Only the text may reach into sight from a box out of it: an
            // outline and its smoothing stay within two pixels of the box,
            // and the painter's smoothed fill costs as much out of sight as in it.
            const qreal pixels = 2 / qMax(scale, 1e-6);
            if (box.adjusted(-pixels, -pixels, pixels, pixels).intersects(drawn)) {
                const int c = NxContentType::of(r.contentType).value;
                byColour[size_t(c)].push_back(int(i));
            }
            if (differs(i))
                marked.push_back(int(i));
        }
        // A label over a word a few pixels high could not be read, and at
        // that size thousands of them would cover the page.
        if (!r.text.empty() && box.height() * scale >= minLabelledHeight)
            labelled.push_back(int(i));
    }

    // Smoothing thousands of tiny outlines costs a third of the frame and
    // shows nothing at that size.
    const bool smooth = shown <= 500;
    if (culled && smooth != layerSmooth)
        smoothChanged = true;
    if (!culled)
        layerSmooth = smooth;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, smooth);
    // Upright boxes, most words of a page, go to the painter as rectangles,
    // all of a colour at once: it fills and outlines those without the
    // general outline machinery a polygon goes through, several times faster.
    const bool upright = painter->worldTransform().type() <= QTransform::TxScale;
    std::vector<QRectF> boxes;
    for (size_t c = 0; c < byColour.size(); ++c) {
        if (byColour[c].empty())
            continue;
        QColor colour = NxContentType::table()[c].colour();
        QPen pen(colour);
        pen.setCosmetic(true);
        painter->setPen(pen);
        colour.setAlpha(70);
        painter->setBrush(QBrush(colour, Qt::SolidPattern));
        boxes.clear();
        for (int i : byColour[c]) {
            if (upright && isUprightBox(outlines[size_t(i)]))
                boxes.push_back(outlineBoxes[size_t(i)]);
            else
                painter->drawPolygon(outlines[size_t(i)], Qt::OddEvenFill);
        }
        if (!boxes.empty()
            && !NxBoxPainter::drawRects(painter, boxes.data(), int(boxes.size()), pen.color().rgba(), colour.rgba()))
            painter->drawRects(boxes.data(), int(boxes.size()));
    }

    if (!marked.empty()) {
        // A dashed ring just outside the box: the word above and the
        // region's own colour stay as they are.
        const QColor red(220, 0, 0);
        const qreal pixel = 1 / qMax(scale, 1e-6);
        bool drawn = false;
        if (!smooth) {
            // Thousands of words in view are a few pixels each: dashes would
            // not show on them, and stroking dashed rings costs ten times the
            // whole rest of the frame. Two plain one-pixel rings go straight
            // into the pixels instead.
            boxes.clear();
            for (int i : marked) {
                boxes.push_back(outlineBoxes[size_t(i)].adjusted(-2 * pixel, -2 * pixel, 2 * pixel, 2 * pixel));
                boxes.push_back(outlineBoxes[size_t(i)].adjusted(-3 * pixel, -3 * pixel, 3 * pixel, 3 * pixel));
            }
            drawn = NxBoxPainter::drawRects(painter, boxes.data(), int(boxes.size()), red.rgba(), qRgba(0, 0, 0, 0));
            if (!drawn) {
                // A plain cosmetic pen one pixel wide is still cheap for the painter.
                QPen ring(red);
                ring.setCosmetic(true);
                painter->setPen(ring);
                painter->setBrush(Qt::NoBrush);
                painter->drawRects(boxes.data(), int(boxes.size()));
                drawn = true;
            }
        }
        if (!drawn) {
            QPen ring(red, 2, Qt::DashLine);
            ring.setCosmetic(true);
            painter->setPen(ring);
            painter->setBrush(Qt::NoBrush);
            for (int i : marked)
                painter->drawRect(outlineBoxes[size_t(i)].adjusted(-2 * pixel, -2 * pixel, 2 * pixel, 2 * pixel));
        }
    }

    if (!labelled.empty()) {
        const float m = qMax(1.0f, float(f->worldMatrix.m11()));
        const int pointSize = int(std::ceil(8.0f / m)) + 1;
        painter->setPen(QColor(0, 0, 0, 255));
        painter->setBrush(QColor(0, 0, 0, 255));
        std::vector<QString> texts;
        texts.reserve(labelled.size());
        for (int i : labelled)
            texts.push_back(labelText(regions[size_t(i)]));
        // The words not laid out yet, all at once; then every label of the
        // frame in one go, but those that need a clip. Zooming through a
        // huge page lays out its words at every point size it passes.
        labelLayouts.trim();
        labelLayouts.layOut(texts, pointSize);
        std::vector<size_t> clipped;
        for (size_t k = 0; k < labelled.size(); ++k) {
            const NxLabelLayouts::Label *label = labelLayouts.find(texts[k], pointSize);
            if (!label)
                continue;
            QRectF textRect;
            QPointF at = labelPlace(outlineBoxes[size_t(labelled[k])], regions[size_t(labelled[k])], *label, textRect);
            if (label->widthMargin > 0 && std::abs(label->size.width() - textRect.width()) <= label->widthMargin) {
                label = labelLayouts.exact(texts[k], pointSize);
                at = labelPlace(outlineBoxes[size_t(labelled[k])], regions[size_t(labelled[k])], *label, textRect);
            }
            // A region's reach allows for the longest label; most are far
            // shorter, and a glyph out of sight still costs the painter. The
            // margin of a line's height takes in what a glyph draws beyond
            // the text's box.
            const qreal margin = label->size.height();
            if (!QRectF(at, label->size).adjusted(-margin, -margin, margin, margin).intersects(drawn))
                continue;
            // Only a label wider or taller than its box needs the clip.
            if (label->size.width() <= textRect.width() && label->size.height() <= textRect.height())
                labelLayouts.queue(*label, at);
            else
                clipped.push_back(k);
        }
        labelLayouts.draw(painter);
        for (size_t k : clipped) {
            const NxLabelLayouts::Label *label = labelLayouts.find(texts[k], pointSize);
            QRectF textRect;
            const QPointF at = labelPlace(outlineBoxes[size_t(labelled[k])], regions[size_t(labelled[k])], *label, textRect);
            painter->save();
            painter->setClipRect(textRect, Qt::IntersectClip);
            labelLayouts.drawOne(painter, *label, at);
            painter->restore();
        }
    }
    painter->restore();

    drawTextLines(painter);
}

void NxRegionPainter::drawTextLines(QPainter *painter)
{
    const std::vector<NxLine> &lines = f->document->page().textLines;
    if (lines.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen thin(lineColor(), 1);
    thin.setCosmetic(true);
    QPen picked(lineColor(), 3);
    picked.setCosmetic(true);
    const int pickedLine = f->document->selectedLine();
    for (size_t i = 0; i < lines.size(); ++i) {
        const NxVector a = lines[i].getStart();
        const NxVector b = lines[i].getEnd();
        painter->setPen(int(i) == pickedLine ? picked : thin);
        painter->drawLine(f->imgMatrix.map(QPointF(a.x, a.y)), f->imgMatrix.map(QPointF(b.x, b.y)));
    }
    painter->restore();
}

QString NxRegionPainter::labelText(const NxGtRegion &region)
{
    QString text = QString::fromStdString(region.text);
    // A region of another tool's page that holds its text itself (a heading,
    // a paragraph without lines) shows it inside, line by line.
    if (region.attrType == 3)
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QPointF NxRegionPainter::labelPlace(const QRectF &box, const NxGtRegion &region, const NxLabelLayouts::Label &label,
                                    QRectF &textRect)
{
    const bool inside = region.attrType == 3;
    textRect = inside ? box.adjusted(2, 2, -2, -2) : labelBox(box);
    // Left-aligned and resting on the bottom of the text box, just above the region.
    return QPointF(textRect.left(), inside ? textRect.top() : textRect.bottom() - label.size.height());
}

} // namespace mrk
