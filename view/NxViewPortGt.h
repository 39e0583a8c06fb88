#pragma once

#include "view/NxAnnotationKeys.h"
#include "view/NxHoverNote.h"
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
class NxPageSession;
class NxProposalTool;
class NxReferenceTextWatcher;
class NxRegionEditTool;
class NxWordSearch;

// The annotation view: the page image with its ground truth, the tools that
// draw new regions, the editing of one region at a time and the word check
// against the reference text. The view keeps the transforms, picking and
// painting; mouse and key events go to the region editing tool first, then to
// the current tool. The page session below it owns the pages, their commands
// and saves; the view shows what it opens.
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
    // The document of the page on screen (owned by the session), or null
    // before the first image.
    NxPageDocument *document() const { return doc; }
    // The pages worked on: their commands, locks and saves.
    NxPageSession *session() const { return pageSession; }
    NxGtWidget *attributeWidget() const { return gtWidget; }
    NxEditableRect *editableRect() const;
    Tool toolKind() const { return tool; }
    NxTool *currentTool() const { return tools.at(tool).get(); }
    // Whether the current tool is in the middle of a gesture (a rectangle
    // dragged, a polygon drawn).
    bool toolInGesture() const;

    // Where an image point is drawn, widget pixels.
    QPointF imageToWidget(const QPointF &imagePoint) const;
    // The box of region index as drawn, widget pixels; empty when there is none.
    QRectF regionOnScreen(int index) const;
    // A widget point taken through the inverse world and image transforms.
    QPointF toImage(const QPointF &widgetPos) const;

    NxGtRegion *selectRegion(int index);
    void finishEditing();
    // Pushes an edit of the page on screen through the session; false (and
    // the command deleted) when there is no page or it is read-only.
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
    void toolChangedSignal(mrk::NxViewPortGt::Tool tool);

public slots:
    void togglePanning() { setTool(Tool::Panning); }
    void toggleRectangle() { setTool(Tool::Rectangle); }
    void togglePolygon() { setTool(Tool::Polygon); }
    void setImage(QImage newImg) override;
    void setImage(QImage newImg, NxGT *globalAttr);
    // The page before it is left behind (saved, free for others): nothing is
    // annotated on a file that cannot be read.
    void showUnreadable(QString path, QString problem) override;
    void saveXML() override;
    void reloadFile() override;
    void undo();
    void redo();

    void hyphenateWord() { wordCheck.hyphenateWord(); }
    void joinWord() { wordCheck.joinWord(); }
    void removeWord() { wordCheck.removeWord(); }
    // Lets the user type the transcription of the selected region, in a
    // dialog next to it, prefilled with its text or the word the reference
    // text expects there.
    void editTranscription() { wordCheck.editTranscription(); }
    // Checks the page's words against its reference text and says where and
    // why they stop following it; the first region that does not is picked.
    void checkWords() { wordCheck.checkWords(); }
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
    // A note that stays while the page's unsaved edits are not in its
    // journal, and a save of the page at once.
    void showJournalProtection(bool protects, const QString &cause);
    // Ends what the tools have half done, before a save or a change of the page.
    void endGestures(NxTool::GestureEnd why);
    NxToolMouse toolMouse(const QMouseEvent *e) const;
    void setTool(Tool next);
    void abandonDrawing();
    // Makes the review tool current and picks the first unsure proposal.
    void startReview();
    Tool tool = Tool::Panning;
    std::map<Tool, std::unique_ptr<NxTool>> tools;
    // Edits the picked region; asked before the current tool.
    std::unique_ptr<NxRegionEditTool> editTool;
    // Among tools; it also draws the proposals while another tool is current.
    NxProposalTool *reviewTool = nullptr;
    // Finds the page's words for the review.
    NxWordSearch *wordSearch = nullptr;
    // The tool that took the last press, for its release; null = none.
    NxTool *pressedBy = nullptr;
    NxGtWidget *gtWidget;
    // The pages visited, their commands and saves; owns every document.
    NxPageSession *pageSession;
    // Document of the image shown.
    NxPageDocument *doc;
    NxRegionPainter regionPainter;
    // The regions whose words leave the reference text, marked and counted.
    NxWordMarks wordMarks;
    NxWordCheck wordCheck{*this};
    // The keys that stand for a command on the picked region or the page.
    NxAnnotationKeys keys{*this};
    // Names the content type of the region under the mouse.
    NxHoverNote hoverNote{labels->title(), this, viewport()};
    // Reads the page's reference text again when its file changes.
    NxReferenceTextWatcher *textWatcher = nullptr;
};

} // namespace mrk
