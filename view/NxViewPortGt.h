#pragma once

#include "view/NxEditablePolygon.h"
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

    // Colours and names of the content types 0 to 6; other values use entry 0.
    QColor typeColor(int contentType) const;
    QString typeName(int contentType) const;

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
    // Lets the user type the transcription of the selected region.
    void editTranscription();

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

protected:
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
    // A widget point taken through the inverse world and image transforms.
    QPointF toImage(const QPointF &widgetPos) const;
    void resetGtForImage(const QImage &image, NxGT *given);
    void abandonDrawing();
    // The walk over the page's word regions; false when there is no page.
    bool referenceCheck(NxWordWalk &walk, int &textNumber) const;
    void warnMismatch(const QString &text);
    void storeReferenceWords(int textNumber, const QStringList &words);
    // For the word operations: the reference words of the page's text and the
    // index of the one the selected region stands for. Warns and returns false
    // when the walk stops elsewhere or the region does not follow its word;
    // returns false silently when the whole page follows its text.
    bool selectedReferenceWord(int &textNumber, QStringList &words, int &wordIndex, QString &regionText);
    // Index of the selected region, or -1.
    int selectedIndex() const;
    // Delete and L first end a rectangle drag or take back the last vertex of
    // the polygon being drawn; true when that was all they had to do.
    bool takeBackDrawingStep();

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
    std::vector<QPolygonF> outlines;
    std::vector<QRectF> outlineBoxes;
    QTransform outlineMatrix;
    bool outlinesDirty = true;
    // Screen pixels a region must be high for its text to be drawn.
    static constexpr qreal minLabelledHeight = 4;
    // What the hover note says now; empty off the regions.
    QString hoverText;
};

} // namespace mrk
