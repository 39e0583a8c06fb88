/*
 * Shows a page image and lets its regions and text lines be drawn, picked and edited on top of it.
 * A page comes in from the loader through setImage, which hands image and page data to the
 * session; the session answers with documentChangedSignal, and setDocument then binds the panels,
 * overlay, painter and text watcher to the new document. Mouse input goes first to the edit tool
 * on the picked region's outline, then to the tool in use. The document's signals lead back to
 * syncOverlay and a repaint, so the selection lives in the document and not in the view. A pending
 * outline has to be committed before the selection or the document changes.
 */
#include "view/NxViewPortGt.h"

#include "view/NxPanTool.h"
#include "view/NxPolygonTool.h"
#include "view/NxProposalTool.h"
#include "view/NxRectangleTool.h"
#include "view/NxRegionEditTool.h"
#include "view/NxReferenceTextWatcher.h"
#include "view/NxScaledPage.h"
#include "view/NxWordMarks.h"
#include "view/NxWordSearch.h"
#include "session/NxPageSession.h"
#include "document/NxPageDocument.h"
#include "panels/NxGtWidget.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "nxcore/NxLine.h"
#include "widgets/NxEditableRect.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace mrk {

NxViewPortGt::NxViewPortGt(NxGtWidget *gtWidget, QWidget *parent, Qt::WindowFlags flags)
    : NxViewPort(std::make_unique<NxLoader>(QFileInfo()), parent, flags),
      gtWidget(gtWidget),
      pageSession(new NxPageSession(gtLoader(), this)),
      doc(nullptr)
{
    // Panels made here are children of the view, and resizeEvent lays them along its left edge;
    // panels passed in may sit in another window.
    if (!this->gtWidget)
        this->gtWidget = new NxGtWidget(this, flags);

    setObjectName("NxViewPortGt");
    altMod = false;

    NxEditableRect *editRect = new NxEditableRect(QPolygonF(), this);
    // The overlay gets pointers to the view's own matrices, not copies, so it sees each zoom and
    // pan without being told the new values. It still needs its own update() to repaint.
    editRect->worldMatrix = &worldMatrix;
    editRect->imgMatrix = &imgMatrix;
    editRect->resize(size());
    editRect->hide();
    // The panels stay on top of the rectangle overlay, which spans the whole view.
    this->gtWidget->raise();
    editTool = std::make_unique<NxRegionEditTool>(*this, editRect);
    tools[Tool::Panning] = std::make_unique<NxPanTool>(*this);
    tools[Tool::Rectangle] = std::make_unique<NxRectangleTool>(*this);
    tools[Tool::Polygon] = std::make_unique<NxPolygonTool>(*this);
    auto review = std::make_unique<NxProposalTool>(*this);
    // The map owns the review tool; this plain pointer stays valid only while that map entry is
    // not replaced. startReview and draw use it whatever tool is selected.
    reviewTool = review.get();
    tools[Tool::Review] = std::move(review);
    wordSearch = new NxWordSearch(this);
    connect(wordSearch, &NxWordSearch::noteSignal, this, [this](const QString &text, int ms) { setInfo(text, ms); });
    connect(wordSearch, &NxWordSearch::proposalsReadySignal, this, &NxViewPortGt::startReview);

    // The overload taking an NxGT pointer also takes ownership of it, so no second receiver of
    // this signal may do the same.
    connect(gtLoader(), &NxLoader::updateImageXmlSignal, this, qOverload<QImage, NxGT *>(&NxViewPortGt::setImage));
    connect(pageSession, &NxPageSession::documentChangedSignal, this, &NxViewPortGt::setDocument);
    connect(pageSession, &NxPageSession::noteSignal, this, [this](const QString &text, int ms, bool important) {
        if (important)
            setNote(text, ms, NxNoteBoard::Weight::Important);
        else
            setInfo(text, ms);
    });
    connect(pageSession, &NxPageSession::aboutToSaveSignal, this, [this] { endGestures(NxTool::GestureEnd::ForSave); });
    connect(editRect, &NxEditableRect::editFinishedSignal, this, [this] { editTool->commit(); });
    textWatcher = new NxReferenceTextWatcher(this);
    connect(textWatcher, &NxReferenceTextWatcher::reread, this, [this](const QString &problem) {
        setInfo(problem.isEmpty() ? tr("The page's reference text was read again.") : problem, 4000);
    });
}

// The panels are dereferenced here, so they must still exist when the view goes. Panels that are
// its children do, because the base destructor deletes children after this body has run.
NxViewPortGt::~NxViewPortGt()
{
    // The panels follow the current document; unbind them before the session
    // and its documents go.
    gtWidget->localAttrWidget->setDocument(nullptr);
    gtWidget->globalAttrWidget->setDocument(nullptr);
    doc = nullptr;
    // The overlay outlives the tools as a child widget; its last signals find none.
    disconnect(editableRect(), nullptr, this, nullptr);
    // The session is created with the view as parent and may outlive this class's members; a
    // signal it sent then would run slots that use destroyed tools.
    disconnect(pageSession, nullptr, this, nullptr);
}

NxEditableRect *NxViewPortGt::editableRect() const
{
    return editTool->rectangleOverlay();
}

const NxGT *NxViewPortGt::groundTruth() const
{
    return doc ? &doc->page() : nullptr;
}

// The cast is unchecked. It holds because the constructor gives the base an NxLoader; calling
// setLoader with another kind would break it.
NxLoader *NxViewPortGt::gtLoader() const
{
    return static_cast<NxLoader *>(loader);
}

// The order matters: fit first, then zoom and pan. With imgMatrix scaling by 0.5 and worldMatrix
// scaling by 2 and shifting by 10, image x 100 becomes 50 and then widget x 110.
QPointF NxViewPortGt::imageToWidget(const QPointF &imagePoint) const
{
    return worldMatrix.map(imgMatrix.map(imagePoint));
}

// An index out of range gives a rectangle of zero size, though not necessarily at the origin,
// since the translation still applies. Test its size, not its position.
QRectF NxViewPortGt::regionOnScreen(int index) const
{
    return worldMatrix.mapRect(imgMatrix.mapRect(regionBox(index)));
}

// Undoes imageToWidget in reverse order: widget x 110 gives 50 through the inverse of worldMatrix
// and 100 through that of imgMatrix. Qt returns the identity for a matrix that cannot be inverted,
// so such a point passes through unchanged.
QPointF NxViewPortGt::toImage(const QPointF &widgetPos) const
{
    return imgMatrix.inverted().map(worldMatrix.inverted().map(widgetPos));
}

// ---------------------------------------------------------------- tools

bool NxViewPortGt::toolInGesture() const
{
    return currentTool()->inGesture();
}

bool NxViewPortGt::findingWords() const
{
    return wordSearch->isRunning();
}

void NxViewPortGt::findWords()
{
    if (!doc || img.isNull())
        return;
    // Proposals the document already holds are reviewed again instead of searched anew. Otherwise
    // the search runs and its proposalsReadySignal leads to startReview.
    if (!doc->proposals().empty()) {
        startReview();
        return;
    }
    wordSearch->start(doc, img);
}

void NxViewPortGt::cancelFindWords()
{
    wordSearch->cancel();
}

void NxViewPortGt::startReview()
{
    finishEditing();
    if (tool != Tool::Review)
        setTool(Tool::Review);
    // The first unsure proposal is looked for only while pickedProposal() is 0, so starting the
    // review again does not move a pick already made.
    if (doc && doc->pickedProposal() == 0)
        reviewTool->pickNextUnsure(-1);
    update();
}

void NxViewPortGt::setTool(Tool next)
{
    // The old tool is deactivated while the member still names it, and the new one activated once
    // the member has changed, so currentTool() is right during both calls. Choosing the same tool
    // again runs both as well.
    currentTool()->deactivate();
    tool = next;
    currentTool()->activate();
    changeCursor();
    emit toolChangedSignal(next);
}

void NxViewPortGt::changeCursor()
{
    setCursor((altMod ? tools.at(Tool::Panning) : tools.at(tool))->cursor());
}

void NxViewPortGt::updateEditCursor(QPointF pos)
{
    // hover must come first, because it brings the state read next up to date for this position.
    editTool->hover(pos);
    if (editTool->state() == NxRegionEditTool::State::OverOutline)
        setCursor(editTool->cursor());
    else
        changeCursor();
}

void NxViewPortGt::endGestures(NxTool::GestureEnd why)
{
    editTool->endGesture(why);
    currentTool()->endGesture(why);
}

NxToolMouse NxViewPortGt::toolMouse(const QMouseEvent *e) const
{
    // The event pointer is passed along, so the result is good only while the event is being
    // handled.
    return NxToolMouse{e, toImage(e->position()), e->position()};
}

void NxViewPortGt::updateRotationEnabled()
{
    // Rotation is offered only for a document without regions; without a document it is off. Code
    // that adds or removes regions has to lead here, as regionsChanged does.
    emit enableRotationSignal(doc && doc->regionCount() == 0);
}

// ---------------------------------------------------------------- regions

bool NxViewPortGt::pushEdit(NxPageCommand *command)
{
    return pageSession->push(command);
}

NxGtRegion *NxViewPortGt::selectRegion(int index)
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return nullptr;
    // Committing first lets a pending outline go to the region still selected; after select it
    // would meet the new one.
    commitOutline();
    doc->select(index);
    syncOverlay();
    // The pointer leads into the document's own region list, so do not keep it across an edit that
    // adds or removes regions.
    return const_cast<NxGtRegion *>(&doc->region(index));
}

void NxViewPortGt::syncOverlay()
{
    editTool->sync();
    // The page-wide attributes can be edited only while no region is selected and the document is
    // writable.
    gtWidget->globalAttrWidget->setEnabled(doc && !doc->isReadOnly() && doc->selectedIndex() < 0);
    changeCursor();
    update();
}

void NxViewPortGt::commitOutline()
{
    editTool->commit();
}

int NxViewPortGt::selectedIndex() const
{
    return doc ? doc->selectedIndex() : -1;
}

void NxViewPortGt::finishEditing()
{
    if (!doc)
        return;
    commitOutline();
    doc->select(-1);
    syncOverlay();
}

void NxViewPortGt::regionDrawn(int index)
{
    selectRegion(index);
    wordCheck.regionDrawn(index);
}

// ---------------------------------------------------------------- words

void NxViewPortGt::rereadReferenceText()
{
    textWatcher->readAgain();
}

QRectF NxViewPortGt::regionBox(int index) const
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return QRectF();
    return doc->region(index).outline().boundingRect();
}

NxGtRegion *NxViewPortGt::regionAt(QPoint pos) const
{
    const int index = doc ? doc->regionIndexAt(toImage(QPointF(pos))) : -1;
    return index >= 0 ? const_cast<NxGtRegion *>(&doc->region(index)) : nullptr;
}

void NxViewPortGt::deleteRegion()
{
    // Nothing is refreshed when the tool reports that it deleted nothing. After a deletion the
    // rotation state is recomputed, as the last region may have gone.
    if (editTool->deletePicked()) {
        syncOverlay();
        updateRotationEnabled();
    }
}

void NxViewPortGt::regionToLine()
{
    if (editTool->turnPickedIntoLine()) {
        syncOverlay();
        updateRotationEnabled();
    }
}

// ---------------------------------------------------------------- images

void NxViewPortGt::abandonDrawing()
{
    // A picked region's outline is committed to the document, whereas a shape the tool has half
    // drawn is ended as PageChanges. Without a document finishEditing does nothing, but the tool's
    // gesture still ends.
    finishEditing();
    currentTool()->endGesture(NxTool::GestureEnd::PageChanges);
}

void NxViewPortGt::setDocument(NxPageDocument *next)
{
    // next may be null, as when a file is unreadable: the panels are then unbound, rotation is
    // switched off and the journal note is cleared.
    wordSearch->pageShown(next);
    // The former document may live on in the session, so its signals must be cut or they would go
    // on driving this view.
    if (doc && doc != next)
        disconnect(doc, nullptr, this, nullptr);
    doc = next;
    textWatcher->watch(doc);
    wordMarks.setDocument(doc);
    regionPainter.regionsChanged();
    if (doc) {
        connect(doc, &NxPageDocument::changed, this, [this] {
            regionPainter.regionsChanged();
            wordMarks.invalidate();
            update();
        });
        connect(doc, &NxPageDocument::selectionChanged, this, &NxViewPortGt::syncOverlay);
        connect(doc, &NxPageDocument::regionsChanged, this, [this] {
            syncOverlay();
            updateRotationEnabled();
        });
        // Only a change of the selected region concerns the overlay; changes of others need no
        // sync.
        connect(doc, &NxPageDocument::regionChanged, this, [this](int index) {
            if (doc && index == doc->selectedIndex())
                syncOverlay();
        });
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxViewPortGt::syncOverlay);
        connect(doc, &NxPageDocument::journalProtectionChanged, this, &NxViewPortGt::showJournalProtection);
    }
    // The signal tells only of later changes, so the present state is fetched once here. doc must
    // already be set, because an unprotected page is saved from within this call.
    showJournalProtection(!doc || doc->journalProtects(), doc ? doc->journalFailure() : QString());
    gtWidget->localAttrWidget->setDocument(doc);
    gtWidget->globalAttrWidget->setDocument(doc);
    syncOverlay();
    updateRotationEnabled();
}

void NxViewPortGt::setImage(QImage newImg)
{
    setImage(newImg, nullptr);
}

void NxViewPortGt::setImage(QImage newImg, NxGT *globalAttr)
{
    // The order matters: abandonDrawing commits to the previous document, which doc still names,
    // and only then does the session open the new page. The session takes ownership of globalAttr,
    // which is null for an image without page data.
    regionPainter.pageChanged();
    abandonDrawing();
    NxViewPort::setImage(newImg);
    pageSession->open(newImg, std::unique_ptr<NxGT>(globalAttr));
}

void NxViewPortGt::showUnreadable(QString path, QString problem)
{
    regionPainter.pageChanged();
    // This has to precede setDocument(nullptr), since without a document finishEditing would
    // return without committing the outline.
    abandonDrawing();
    setDocument(nullptr);
    NxViewPort::showUnreadable(path, problem);
}

// ---------------------------------------------------------------- saving

void NxViewPortGt::showJournalProtection(bool protects, const QString &cause)
{
    // Called for each change of protection and once per setDocument, so a page that opens
    // unprotected is noted and saved at once. A read-only page gets only the note.
    if (protects) {
        setStandingNote(QString());
        return;
    }
    setStandingNote(tr("Unsaved edits are not protected: %1").arg(cause));
    // What the journal cannot keep, the page's own file can.
    if (doc && !doc->isReadOnly())
        pageSession->save();
}

void NxViewPortGt::saveXML()
{
    pageSession->save();
}

void NxViewPortGt::reloadFile()
{
    if (doc && doc->isModified()) {
        QMessageBox box(QMessageBox::Question, tr("Glyphmark"),
                        tr("The page has unsaved changes. Save them before reloading?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        // Escape or closing the box also counts as Cancel, leaving the page and its edits as they
        // are.
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Discard)
            pageSession->discardCurrent();
    }
    NxViewPort::reloadFile();
}

void NxViewPortGt::undo()
{
    if (!doc)
        return;
    // A shape half drawn is given up rather than kept over a changed page.
    endGestures(NxTool::GestureEnd::PageChanges);
    pageSession->undo();
}

void NxViewPortGt::redo()
{
    if (!doc)
        return;
    // A shape half drawn is given up rather than kept over a changed page.
    endGestures(NxTool::GestureEnd::PageChanges);
    pageSession->redo();
}

// ---------------------------------------------------------------- mouse

void NxViewPortGt::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
    // Cleared first, so that a press no tool takes does not leave the taker of an earlier press to
    // receive the release.
    pressedBy = nullptr;
    // The picked region's outline takes the press before the tool, so that
    // it can be dragged whatever tool is in use.
    if (editTool->mousePressed(mouse)) {
        pressedBy = editTool.get();
        return;
    }
    // With Alt as the only modifier the press goes to the panning tool, whatever tool is in use.
    NxTool *taker = mouse.exactlyAlt() ? tools.at(Tool::Panning).get() : currentTool();
    if (taker->mousePressed(mouse))
        pressedBy = taker;
}

void NxViewPortGt::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
    // While the edit tool takes the move, as in dragging an outline, cursor, hover note and the
    // other tools are left alone.
    if (editTool->mouseMoved(mouse))
        return;
    if (!mouse.leftDrag())
        updateEditCursor(mouse.widgetPos);
    // Only a change of the region under the mouse is worth a repaint; the note sees to that.
    if (editTool->state() == NxRegionEditTool::State::Idle)
        hoverNote.follow(regionAt(mouse.widgetPos.toPoint()));
    NxTool *taker = mouse.leftDrag() && mouse.exactlyAlt() ? tools.at(Tool::Panning).get() : currentTool();
    taker->mouseMoved(mouse);
}

void NxViewPortGt::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
    // The release belongs to the tool that took the press, even if Alt has changed since. With the
    // rectangle tool in use, Alt and a press set pressedBy to the panning tool; letting go of Alt
    // before the button still sends the release there.
    NxTool *presser = pressedBy;
    pressedBy = nullptr;
    if (!editTool->mouseReleased(mouse))
        (presser && presser != editTool.get() ? presser : currentTool())->mouseReleased(mouse);
    updateEditCursor(mouse.widgetPos);
}

void NxViewPortGt::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
    if (!doc || e->button() != Qt::LeftButton)
        return;
    const NxToolMouse mouse = toolMouse(e);
    if (currentTool()->mouseDoubleClicked(mouse))
        return;

    int index = -1;
    // The index is the distance from the start of the region array, so a pointer to the third
    // region gives 2. This relies on regionAt returning an element of that very array.
    if (const NxGtRegion *r = regionAt(e->position().toPoint()))
        index = int(r - doc->page().regions.data());

    // A double click on a region selects it; one beside all regions commits the outline and clears
    // the selection.
    if (index >= 0)
        selectRegion(index);
    else
        finishEditing();
    updateEditCursor(e->position());
    update();
}

// ---------------------------------------------------------------- keys

void NxViewPortGt::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Alt) {
        altMod = true;
        changeCursor();
        update();
        return;
    }
    // A tool in the middle of a gesture takes the keys that end or shorten it.
    if (currentTool()->keyPressed(e)) {
        update();
        return;
    }
    keys.keyPressed(e);
    update();
}

bool NxViewPortGt::event(QEvent *e)
{
    // Tab walks the regions of the page instead of the widgets of the window.
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        // During a review the review tool is asked first, and only a Tab it declines goes on to
        // walk the regions. This must happen before the base event(), where Qt would turn Tab into
        // a change of focus.
        if (tab && tool == Tool::Review && currentTool()->keyPressed(k)) {
            update();
            return true;
        }
        if (keys.tabPressed(k)) {
            update();
            return true;
        }
    }
    return NxViewPort::event(e);
}

void NxViewPortGt::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Alt) {
        altMod = false;
        changeCursor();
    }
    update();
}

// ---------------------------------------------------------------- picking

void NxViewPortGt::pickRegion(int index)
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return;
    // A gesture under way is ended before the selection changes, so that it cannot carry on over
    // the newly picked region.
    if (toolInGesture())
        abandonDrawing();
    selectRegion(index);
    bringIntoView(regionBox(index));
    setFocus(Qt::OtherFocusReason);
}

void NxViewPortGt::pickLine(int index)
{
    if (!doc || index < 0 || index >= int(doc->page().textLines.size()))
        return;
    commitOutline();
    doc->selectLine(index);
    const NxLine &line = doc->page().textLines[size_t(index)];
    const QPointF a(line.getStart().x, line.getStart().y);
    const QPointF b(line.getEnd().x, line.getEnd().y);
    // A line may run leftwards or upwards, which gives negative sizes: from (300, 50) to (100, 40)
    // the width is -200 and the height -10. Normalizing yields x 100, y 40, width 200, height 10.
    bringIntoView(QRectF(a, b).normalized());
    setFocus(Qt::OtherFocusReason);
}

void NxViewPortGt::bringIntoView(const QRectF &imageRect)
{
    // isNull is true only when width and height are both zero, so a level or upright line, which
    // has one of them, is still brought into view.
    if (img.isNull() || imageRect.isNull())
        return;
    // The word's text sits above its box and wants to be seen as well.
    const QRectF shown = worldMatrix.mapRect(imgMatrix.mapRect(imageRect)).adjusted(-10, -30, 10, 10);
    if (viewportRect.contains(shown))
        return;
    const qreal m = worldMatrix.m11();
    if (m <= 0)
        return;
    // moveView expects units before the zoom, hence the division. With the view's centre at x 400,
    // the target's at 1000 and m at 2, the delta is -300, which the zoom turns into 600 pixels to
    // the left.
    moveView((viewportRect.center() - shown.center()) / m);
    changeCursor();
    // The overlay is a widget of its own and has to be repainted when the page moves beneath it.
    if (editableRect()->isVisible())
        editableRect()->update();
}

// ---------------------------------------------------------------- painting

void NxViewPortGt::paintEvent(QPaintEvent *e)
{
    if (img.isNull())
        return;
    NxViewPort::paintEvent(e);
}

void NxViewPortGt::draw(QPainter *painter)
{
    if (!painter)
        return;
    NxRegionPainter::Frame frame;
    frame.document = doc;
    frame.hasImage = !img.isNull();
    frame.imageKey = quint64(img.cacheKey());
    frame.imageGeneration = scaledPage->generation();
    frame.imgMatrix = imgMatrix;
    frame.worldMatrix = worldMatrix;
    frame.viewportRect = viewportRect;
    frame.widgetRect = rect();
    // The region painter calls back for the page image. The call names the base class because a
    // plain draw would come back to this override and recurse.
    frame.drawImage = [this](QPainter *p) { NxViewPort::draw(p); };
    frame.differing = &wordMarks.differing();
    // On the view itself the page lies on the view's plain background (its
    // style sheet colour, painted before every paint event), which the
    // painter's picture of the page then carries as well.
    if (painter->device() == viewport()) {
        const QBrush fill = viewport()->palette().brush(viewport()->backgroundRole());
        // Only a solid brush has one colour to pass on; for other styles the frame keeps its
        // default background.
        if (fill.style() == Qt::SolidPattern)
            frame.background = fill.color();
    }
    regionPainter.paint(painter, frame);
    // Proposals are painted whatever tool is in use, and before the current tool, so its shapes
    // lie above them. The edit tool's painting comes later still, on top of both.
    if (!img.isNull() && doc) {
        reviewTool->paintProposals(painter);
        currentTool()->paint(painter);
    }
    editTool->paint(painter);
    // The count belongs to the screen, not to a printed page.
    if (painter->device() == viewport())
        wordMarks.paintNote(painter, rect());
}

// ---------------------------------------------------------------- layout

void NxViewPortGt::resizeEvent(QResizeEvent *e)
{
    // No layout manages the overlay, so its size has to follow the view by hand for it to go on
    // covering the whole page area.
    editableRect()->resize(size());
    // Unless a window has put them beside the view, the panels run down its
    // left edge over its whole height.
    if (gtWidget->parentWidget() == this)
        gtWidget->setGeometry(0, 0, qMin(gtWidget->maximumWidth(), gtWidget->sizeHint().width()), height());
    NxViewPort::resizeEvent(e);
}

} // namespace mrk
