#pragma once

#include "view/NxRegionPainter.h"
#include "view/NxTool.h"
#include "view/NxViewPort.h"
#include "view/NxWordMarks.h"
#include "view/NxWordCheck.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>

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
class NxProposalRun;
class NxProposalTool;
class NxReferenceTextWatcher;
class NxRegionEditTool;
struct NxFinderResult;
struct NxSaveReport;

// The annotation view: the page image with its ground truth, the tools that
// draw new regions, the editing of one region at a time, the word check
// against the reference text, and saving the page through the loader. The
// view keeps the transforms, picking and painting; mouse and key events go to
// the region editing tool first, then to the current tool.
class NxViewPortGt : public NxViewPort
{
    Q_OBJECT

public:
    // The tools the user chooses between.
    enum class Tool { Panning, Rectangle, Polygon, Review };
    Q_ENUM(Tool)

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
    NxEditableRect *editableRect() const;
    Tool toolKind() const { return tool; }
    NxTool *currentTool() const;
    // Whether the current tool is in the middle of a gesture (a rectangle
    // dragged, a polygon drawn).
    bool toolInGesture() const;

    // Where an image point is drawn, widget pixels.
    QPointF imageToWidget(const QPointF &imagePoint) const;
    // The box of region index as drawn, widget pixels; empty when there is none.
    QRectF regionOnScreen(int index) const;
    // A widget point taken through the inverse world and image transforms.
    QPointF toImage(const QPointF &widgetPos) const;

    // Colours and names of the content types 0 to 6; other values use entry 0.
    QColor typeColor(int contentType) const;
    QString typeName(int contentType) const;
    QStringList typeNameList() const;
    QVector<QColor> typeColorList() const { return typeColors; }

    NxGtRegion *selectRegion(int index);
    void finishEditing();
    // Pushes an edit of the page on screen; false (and the command deleted)
    // when there is no page or it stays read-only.
    bool pushEdit(NxPageCommand *command);
    // A tool has drawn region index: it is picked, and a word region is
    // asked for its word.
    void regionDrawn(int index);
    // Makes the overlays show the picked region as the document has it.
    void syncOverlay();
    // Writes a changed outline of the picked region back as one edit.
    void commitOutline();
    // Image pixels taken by region index (its box).
    QRectF regionBox(int index) const;
    // Index of the picked region, or -1.
    int selectedIndex() const;
    void updateRotationEnabled() override;
    // The region under pos (widget pixels); the later one where regions overlap.
    NxGtRegion *regionAt(QPoint pos) const;
    void updateEditCursor(QPointF pos);
    void deleteRegion();
    void regionToLine();

    void draw(QPainter *painter) override;

signals:
    // Whether the image may be rotated: only while the page has no regions.
    void enableRotationSignal(bool enable = true);
    // A new page is on screen (null: none).
    void documentChangedSignal(mrk::NxPageDocument *document);
    // A save of a page's ground truth ended; error is empty when it was written.
    void pageSavedSignal(QString xmlPath, bool written, QString error);
    void toolChangedSignal(mrk::NxViewPortGt::Tool tool);

public slots:
    void togglePanning();
    void toggleRectangle();
    void togglePolygon();
    void setImage(QImage newImg) override;
    void setImage(QImage newImg, NxGT *globalAttr);
    // The page before it is left behind (saved, free for others): nothing is
    // annotated on a file that cannot be read.
    void showUnreadable(QString path, QString problem) override;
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
    // Finds the words of the page in the background and proposes the ones
    // it lacks for review; on a page with proposals already, reviews them.
    void findWords();
    // Stops a search for words under way.
    void cancelFindWords();
    bool findingWords() const;
    // Looks for the page's reference text again, off the interface thread.
    void rereadReferenceText();
    // What the view's corner says about words that leave the text ("2 words
    // differ from the text"); empty when none does.
    QString differingNote() { return wordMarks.note(); }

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
    // A note that stays while the page's unsaved edits are not in its
    // journal, and a save of the page at once.
    void showJournalProtection(bool protects, const QString &cause);
    // Hands a page to the loader for writing.
    void requestSave(NxPageDocument *document);
    // Ends what the tools have half done, before a save or a change of the page.
    void endGestures(NxTool::GestureEnd why);
    NxToolMouse toolMouse(const QMouseEvent *e) const;
    void setTool(Tool next);
    // Names the content type of the region under pos (widget pixels).
    void showHoverNote(QPointF pos);
    void resetGtForImage(const QImage &image, NxGT *given);
    void abandonDrawing();
    void wordsFound(NxPageDocument *document, const NxFinderResult &result);
    // Makes the review tool current and picks the first unsure proposal.
    void startReview();
    Tool tool = Tool::Panning;
    std::map<Tool, std::unique_ptr<NxTool>> tools;
    // Edits the picked region; asked before the current tool.
    std::unique_ptr<NxRegionEditTool> editTool;
    // Among tools; it also draws the proposals while another tool is current.
    NxProposalTool *reviewTool = nullptr;
    NxProposalRun *proposalRun = nullptr;
    // The tool that took the last press, for its release; null = none.
    NxTool *pressedBy = nullptr;
    NxGtWidget *gtWidget;
    // The documents of the pages visited; owns every document.
    NxPageHistory *history;
    // Document of the image shown.
    NxPageDocument *doc;
    QVector<QColor> typeColors;
    QVector<QString> typeNames;
    NxRegionPainter regionPainter;
    // The content type new regions were last given on any page; -1 = none yet.
    int sessionRegionType = -1;
    // The regions whose words leave the reference text, marked and counted.
    NxWordMarks wordMarks;
    NxWordCheck wordCheck{*this};
    // Repaints the hover note where it was and where its text goes: the
    // owner's pixels from the note's corner to the view's bottom right.
    void repaintHoverNote(const QRect &before, const QString &text);
    // What the hover note says now; empty off the regions.
    QString hoverText;
    // Reads the page's reference text again when its file changes.
    NxReferenceTextWatcher *textWatcher = nullptr;
};

} // namespace mrk
