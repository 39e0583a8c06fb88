#pragma once

#include "view/NxEditablePolygon.h"
#include "view/NxRegionLayer.h"
#include "view/NxViewPort.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QPair>
#include <QStaticText>
#include <QVector>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;

namespace mrk {

class NxEditableRect;
class NxGT;
class NxGtRegion;
class NxGtWidget;
class NxLoader;
class NxPageCommand;
class NxPageDocument;
class NxPageHistory;
class NxReferenceTextWatcher;
struct NxSaveReport;
struct NxWordWalk;

// The annotation view: the page image with its ground truth, the tools that
// draw new regions, the editing of one region at a time, the word check
// against the reference text, and saving the page through the loader.
class NxViewPortGt : public NxViewPort
{
    Q_OBJECT

public:
    explicit NxViewPortGt(NxGtWidget *gtWidget = nullptr, QWidget *parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~NxViewPortGt() override;

    // The page ground truth on screen, or null before the first image.
    const NxGT *groundTruth() const;
    // The document of the page on screen (owned by the view's page history),
    // or null before the first image.
    NxPageDocument *document() const { return doc; }
    NxPageHistory *pageHistory() const { return history; }
    // Pages whose saves have been asked for and not yet ended.
    int pendingSaves() const;
    // Whether any page visited in this session has changes not on disk.
    bool hasUnsavedPages() const;
    // Asks for a save of every page with unsaved changes.
    void saveAllPages();
    // Writes the page on screen to another file (a copy); the page stays
    // tied to its own file.
    void savePageCopy(const QString &xmlPath);
    // Drops the unsaved changes of every page (they stay on screen until the
    // page is read again).
    void discardAllChanges();
    NxGtWidget *attributeWidget() const { return gtWidget; }
    NxEditableRect *editableRect() const { return editRect; }
    // 0 panning, 1 rectangle tool, 2 polygon tool, 3 dragging a rectangle, 4 drawing a polygon.
    int toolMode() const { return mode; }

    // Where an image point is drawn, widget pixels.
    QPointF imageToWidget(const QPointF &imagePoint) const;
    // The box of region index as drawn, widget pixels; empty when there is none.
    QRectF regionOnScreen(int index) const;

    // Colours and names of the content types 0 to 6; other values use entry 0.
    QColor typeColor(int contentType) const;
    QString typeName(int contentType) const;
    QStringList typeNameList() const;
    QVector<QColor> typeColorList() const { return typeColors; }
    // Colour of the page's text lines.
    static QColor lineColor();

    NxGtRegion *selectRegion(int index);
    bool closePolygon();
    void finishEditing();
    // The region under pos (widget pixels); the later one where regions overlap.
    NxGtRegion *regionAt(QPoint pos) const;
    void updateEditCursor(QPointF pos);
    void deleteRegion();
    void regionToLine();

    void draw(QPainter *painter) override;
    void drawRegions(QPainter *painter);
    void drawRegion(QPainter *painter, const QPolygonF &polygon, const NxGtRegion *region);
    void drawRect(QPainter *painter, const QRectF &rect);
    // The page's text lines, thin, over the regions.
    void drawTextLines(QPainter *painter);
    void drawNewPolygon(QPainter *painter, const QPolygonF &points);

signals:
    // Whether the image may be rotated: only while the page has no regions.
    void enableRotationSignal(bool enable = true);
    // A new page is on screen (null: none).
    void documentChangedSignal(mrk::NxPageDocument *document);
    // A save of a page's ground truth ended; error is empty when it was written.
    void pageSavedSignal(QString xmlPath, bool written, QString error);
    // The tool changed: 0 panning, 1 rectangle, 2 polygon.
    void toolChangedSignal(int tool);

public slots:
    void togglePanning();
    void toggleRectangle();
    void togglePolygon();
    void setImage(QImage newImg) override;
    void setImage(QImage newImg, NxGT *globalAttr);
    void saveXML() override;
    // Saves the page on screen now if it has unsaved changes, with a note.
    void saveGroundTruth();
    void reloadFile() override;
    void undo();
    void redo();
    // Takes over a page that was read-only because another instance had it
    // open; true when it can be edited now.
    bool makeEditable();

    void hyphenateWord();
    void joinWord();
    void removeWord();
    // Lets the user type the transcription of the selected region, in a
    // dialog next to it, prefilled with its text or the word the reference
    // text expects there.
    void editTranscription();
    // Checks the page's words against its reference text and says where and
    // why they stop following it; the first region that does not is picked.
    void checkWords();
    // Looks for the page's reference text again, off the interface thread.
    void rereadReferenceText();

    // Picks a region or a text line and brings it into view; the keys go to
    // the page.
    void pickRegion(int index);
    void pickLine(int index);
    // The next / previous region in the page's order (the first / last when
    // none is picked).
    void pickNextRegion();
    void pickPreviousRegion();
    // Pans the zoomed page so that rect (image pixels) is in view, when it is not.
    void bringIntoView(const QRectF &imageRect);

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

protected:
    bool event(QEvent *e) override;
    void changeCursor() override;
    void updateRotationEnabled() override;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    NxLoader *gtLoader() const;
    void setDocument(NxPageDocument *document);
    void pageSaved(const NxSaveReport &report);
    // Hands a page to the loader for writing.
    void requestSave(NxPageDocument *document);
    bool pushEdit(NxPageCommand *command);
    // Makes the overlays show the picked region as the document has it.
    void syncOverlay();
    // Ends a drag of the picked region's outline as one edit.
    void commitOutline();
    // Ends a drag or a shape half drawn before an undo or redo.
    void settleBeforeHistoryStep();
    // A widget point taken through the inverse world and image transforms.
    QPointF toImage(const QPointF &widgetPos) const;
    void resetGtForImage(const QImage &image, NxGT *given);
    void abandonDrawing();
    // The walk over the page's word regions; false when there is no page.
    bool referenceCheck(NxWordWalk &walk) const;
    // "reference text 2" for a built-in text, "reference text scan-3.txt" for a file.
    QString referenceName() const;
    void warnMismatch(const QString &text);
    // Says that the page's name gives no reference text, and how names map to texts.
    void warnNoReferenceText(const QString &name);
    // Where and why the walk left the reference text, for the warning.
    QString describeMismatch(const NxWordWalk &walk, const QStringList &words) const;
    // Picks the region where the walk stopped and says why it stopped.
    void reportMismatch(const NxWordWalk &walk, const QStringList &words);
    // The walk up to the picked region, for the word operations: true when it
    // stopped there; otherwise the reason has been shown already.
    bool walkToPick(NxWordWalk &walk, QStringList &words);
    // Opens the transcription of a freshly drawn word region, when the page
    // is being labelled word by word against a known reference text.
    void askForWordOf(int uid);
    void afterDrawing();
    // Image pixels taken by region index (its box).
    QRectF regionBox(int index) const;
    void storeReferenceWords(const QStringList &words);
    // The page's reference words with the split that typing `typed` (a
    // first half such as "nat-" of the expected "nature") into region index
    // marks; empty when typed is no such half.
    QStringList wordsWithTypedSplit(int index, const QString &typed) const;
    // Index of the selected region, or -1.
    int selectedIndex() const;
    // Delete and L first end a rectangle drag or take back the last vertex of
    // the polygon being drawn; true when that was all they had to do.
    bool takeBackDrawingStep();
    void setMode(int tool);

    // 0 panning, 1 rectangle tool, 2 polygon tool, 3 a rectangle is dragged, 4 a polygon is drawn.
    int mode;
    // 0 nothing; 2 the mouse holds a vertex of the edited polygon or hovers inside it.
    int editState;
    NxGtWidget *gtWidget;
    // The documents of the pages visited; owns every document.
    NxPageHistory *history;
    // Document of the image shown.
    NxPageDocument *doc;
    // Rectangle being dragged, image coordinates (width and height negative when dragged up or left).
    QRectF dragRect;
    // Overlay that edits a rectangle region; child of the view.
    NxEditableRect *editRect;
    NxEditablePolygon editPoly;
    // Polygon being drawn, image coordinates.
    QPolygonF newPoly;
    // Mouse position while a polygon is drawn, image coordinates; (0, 0) = none.
    QPointF mousePoint;
    QCursor polyCursor;
    QCursor rectCursor;
    QCursor panCursor;
    QVector<QColor> typeColors;
    QVector<QString> typeNames;
    // Laid-out word texts, by text and point size: painting lays out every
    // visible word on each frame otherwise. Cleared with every new page.
    QHash<QPair<QString, int>, QStaticText> wordLabels;
    // The regions' outlines through imgMatrix and their boxes, kept between
    // paints until the page or imgMatrix changes.
    void refreshOutlines();
    void drawLabel(QPainter *painter, const QRectF &box, const NxGtRegion &region, const QFont &font, int pointSize);
    // The regions with their texts and the text lines: what drawRegions
    // paints except the shape being drawn.
    void drawRegionsAndLines(QPainter *painter);
    // The rectangle being dragged or the polygon being drawn.
    void drawShapeInProgress(QPainter *painter);
    // Everything the region layer keeps: the image, regions, texts and lines.
    void drawPageLayer(QPainter *painter);
    // Changes whenever anything drawPageLayer paints may look different,
    // besides the painter's transform and target and the looks of single
    // regions, which it writes to regionPrints instead.
    quint64 pageFingerprint();
    // Where region index may paint, its text included, widget pixels.
    QRect regionReach(size_t index) const;
    // The same for a region whose box (view coordinates) is box.
    QRect reachOfBox(const QRectF &box) const;
    // The box a region's text is drawn in, for its box box.
    static QRectF labelBox(const QRectF &box);
    // Repaints the hover note where it was and where its text goes: the
    // owner's pixels from the note's corner to the view's bottom right.
    void repaintHoverNote(const QRect &before, const QString &text);
    NxRegionLayer regionLayer;
    // Reads the page's reference text again when its file changes.
    NxReferenceTextWatcher *textWatcher = nullptr;
    // What each region looked like and where it reached, as the region
    // layer last drew them; regions whose print changed are drawn again
    // where they were and where they are now.
    std::vector<quint64> regionPrints;
    std::vector<quint64> drawnPrints;
    std::vector<QRect> drawnReach;
    // Widget pixels the layer draws again; empty: all of the view.
    QRect layerCull;
    // Whether the outlines were last drawn smoothed, and whether a partial
    // drawing has found that this must change (then all is drawn again).
    bool layerSmooth = false;
    bool smoothChanged = false;
    std::vector<QPolygonF> outlines;
    std::vector<QRectF> outlineBoxes;
    QTransform outlineMatrix;
    bool outlinesDirty = true;
    // Screen pixels a region must be high for its text to be drawn: below
    // that the labels of neighbouring lines (about 12 px high) cover each
    // other and cannot be read, and thousands of them cost frames.
    static constexpr qreal minLabelledHeight = 6;
    // What the hover note says now; empty off the regions.
    QString hoverText;
};

} // namespace mrk
