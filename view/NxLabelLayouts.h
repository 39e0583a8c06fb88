#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QHash>
#include <QPair>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <vector>

class QPainter;

namespace mrk {

// The regions' texts laid out for painting, kept by text and point size, as
// glyphs with their places and the fonts they come from. A label laid out
// once is drawn again under any zoom and at any place without a new layout
// (a QStaticText is laid out again whenever the painter's scale changes, on
// every zoom step), and a text that changes is simply another label.
//
// The labels of a paint are queued and drawn together, one call per font:
// thousands of them cost what their pixels cost.
class NxLabelLayouts
{
public:
    struct Run
    {
        int font = 0; // in fonts
        std::vector<quint32> glyphs;
        // Baseline points, relative to the label's top left corner.
        std::vector<QPointF> positions;
    };
    struct Label
    {
        std::vector<Run> runs;
        // What the text takes, as QStaticText::size() gives it; its width
        // may be off by up to widthMargin (pixels of the font), 0 = exact.
        QSizeF size;
        qreal widthMargin = 0;
    };

    // The font labels of pointSize are drawn in.
    static QFont fontOf(int pointSize);

    // Lays out those of texts not laid out yet at pointSize. Words of Latin
    // letters are shaped a few dozen together on one line: a layout of its
    // own costs a word several times as much.
    void layOut(const std::vector<QString> &texts, int pointSize);
    // The label of text at pointSize; null until laid out.
    const Label *find(const QString &text, int pointSize) const;
    // The same with its size exact.
    const Label *exact(const QString &text, int pointSize);
    // The label text gets in a layout of its own; the one every way of
    // laying it out must give.
    static Label layOutAlone(const QString &text, int pointSize, std::vector<QRawFont> &fonts);

    // Queues label with its top left corner at topLeft (the painter's
    // coordinates); draw() paints all queued labels with the painter's pen.
    void queue(const Label &label, const QPointF &topLeft);
    void draw(QPainter *painter);
    // Paints label at once.
    void drawOne(QPainter *painter, const Label &label, const QPointF &topLeft) const;

    // Forgets the labels when they have grown to many (a walk through a long
    // book); those of the page on screen are laid out again when next drawn.
    void trim();
    int count() const { return int(labels.size()); }

private:
    // Whether text comes out of the shared layout just as out of its own:
    // left to right, of one script, nothing that depends on what precedes it.
    static bool sharesLayout(const QString &text);
    // Lays out count (> 0) words of which sharesLayout() holds, together.
    void layOutShared(const QString *const *words, int count, int pointSize, const QFont &font);
    static int fontIndex(const QRawFont &font, std::vector<QRawFont> &fonts);
    static void takeRuns(const QList<QGlyphRun> &glyphRuns, Label &label, std::vector<QRawFont> &fonts);

    QHash<QPair<QString, int>, Label> labels;
    // The fonts of the runs; a run names one by its index.
    std::vector<QRawFont> fonts;
    // What draw() paints, per font.
    std::vector<std::vector<quint32>> queuedGlyphs;
    std::vector<std::vector<QPointF>> queuedPositions;
};

} // namespace mrk
