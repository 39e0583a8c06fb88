/*
 * Turns mouse and key input into picks, box changes and undoable edits on the document's list of
 * proposed words. The document holds the list and the id of the picked proposal; the tool looks
 * the index up afresh from that id whenever it needs one. Accepting and rejecting go through
 * view.pushEdit, and when that succeeds pickNextUnsure moves the pick on. A corner drag lives in
 * resized until the release stores it in the document. Presses that hit neither a handle nor a
 * proposal go to the embedded pan tool.
 */
#include "view/NxProposalTool.h"

#include "document/NxPageDocument.h"
#include "document/NxProposalCommand.h"
#include "propose/NxProposalText.h"
#include "propose/NxProposalFill.h"
#include "view/NxViewPortGt.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

namespace mrk {

namespace {

// Carries over what the fill functions take from a proposal; the content type is not part of it
// and goes to regionOf as a separate argument.
NxWordProposal asProposal(const NxProposedWord &w)
{
    NxWordProposal p;
    p.box = w.box;
    p.word = w.word;
    p.confidence = w.confidence;
    p.wordIndex = w.wordIndex;
    return p;
}

// Sure proposals are drawn in a deep green, unsure ones in orange.
const QColor sureColour(0, 120, 90);
const QColor unsureColour(230, 120, 0);
// Widget pixels around a corner that take a press on its handle.
constexpr double handleReach = 6;

} // namespace

NxProposalTool::NxProposalTool(NxViewPortGt &view)
    : NxTool(view), pan(view)
{
}

int NxProposalTool::pickedPlace() const
{
    const NxPageDocument *doc = view.document();
    // Id 0 stands for no pick.
    if (!doc || doc->pickedProposal() == 0)
        return -1;
    const auto &list = doc->proposals();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == doc->pickedProposal())
            return int(i);
    }
    // The picked id may also be missing from the list; callers treat that like no pick.
    return -1;
}

QStringList NxProposalTool::pageWords() const
{
    return NxProposalText::wordsOf(view.document()->referenceText());
}

QRectF NxProposalTool::pickedBox() const
{
    const int place = pickedPlace();
    return place < 0 ? QRectF() : view.document()->proposals()[size_t(place)].box;
}

// Compares in widget pixels, so the reach is the same at every zoom: a corner shown at (100, 50)
// takes presses from 94 to 106 across and 44 to 56 down. On a tiny box, where the reaches overlap,
// the first corner in the order wins.
int NxProposalTool::handleAt(const QPointF &widgetPos) const
{
    const QRectF box = pickedBox();
    if (box.isNull())
        return -1;
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int k = 0; k < 4; ++k) {
        const QPointF at = view.imageToWidget(corners[k]);
        if (qAbs(at.x() - widgetPos.x()) <= handleReach && qAbs(at.y() - widgetPos.y()) <= handleReach)
            return k;
    }
    return -1;
}

bool NxProposalTool::mousePressed(const NxToolMouse &mouse)
{
    NxPageDocument *doc = view.document();
    if (doc && mouse.leftDrag()) {
        // Handles are tried before the boxes, because their reach extends beyond the picked box
        // and may lie over a neighbour.
        corner = handleAt(mouse.widgetPos);
        if (corner >= 0) {
            current = State::Resizing;
            resized = pickedBox();
            return true;
        }
    }
    if (doc) {
        const auto &list = doc->proposals();
        // Backwards, because paintProposals draws the list forwards: where boxes overlap, the one
        // drawn last is on top and gets the click.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->box.contains(mouse.imagePos)) {
                view.finishEditing();
                doc->pickProposal(it->id);
                return true;
            }
        }
    }
    return pan.mousePressed(mouse);
}

bool NxProposalTool::mouseMoved(const NxToolMouse &mouse)
{
    if (current != State::Resizing)
        return pan.mouseMoved(mouse);
    // The opposite corner stays where it is.
    const QRectF box = pickedBox();
    // Same order as in handleAt, so that corner indexes it. Two steps on is the opposite corner: 3
    // (bottom left) gives 5 % 4 = 1 (top right).
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    // The document's box is unchanged during the drag, so the fixed corner does not wander.
    // Normalizing lets the mouse cross over that corner without giving a negative size.
    resized = QRectF(corners[(corner + 2) % 4], mouse.imagePos).normalized();
    view.update();
    return true;
}

bool NxProposalTool::mouseReleased(const NxToolMouse &mouse)
{
    if (current != State::Resizing)
        return pan.mouseReleased(mouse);
    current = State::Idle;
    NxPageDocument *doc = view.document();
    // A box under one image pixel either way is dropped and the proposal keeps its old one.
    if (doc && resized.width() >= 1 && resized.height() >= 1)
        doc->setProposalBox(doc->pickedProposal(), resized);
    view.update();
    return true;
}

bool NxProposalTool::keyPressed(const QKeyEvent *event)
{
    NxPageDocument *doc = view.document();
    if (!doc || doc->proposals().empty())
        return false;
    // Enter on the keypad arrives with KeypadModifier set; without the mask it would never equal
    // NoModifier or ShiftModifier alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ShiftModifier) {
            acceptConfident();
            return true;
        }
        if (mods == Qt::NoModifier && pickedPlace() >= 0) {
            acceptPicked();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (mods == Qt::NoModifier && pickedPlace() >= 0) {
            rejectPicked();
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift is taken as
        // backwards too.
        walk(event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        return true;
    default:
        return false;
    }
}

void NxProposalTool::acceptPicked()
{
    NxPageDocument *doc = view.document();
    const int place = pickedPlace();
    if (!doc || place < 0)
        return;
    // A copy, since the list may change once the edit is pushed.
    const NxProposedWord w = doc->proposals()[size_t(place)];
    NxPageStep step;
    step.kind = NxPageStep::InsertRegion;
    step.index = NxProposalFill::insertionIndex(doc->page(), pageWords(), w.wordIndex);
    step.after = NxProposalFill::regionOf(asProposal(w), w.contentType);
    view.finishEditing();
    // Counts on the accepted proposal having left the list: after accepting place 4 its successor
    // sits at 4, and a search after 3 begins right there. For place 0 this passes -1, the start of
    // the list.
    if (view.pushEdit(new NxProposalCommand(doc, QObject::tr("Accept Word"), {step}, {w.id})))
        pickNextUnsure(place - 1);
}

void NxProposalTool::acceptConfident()
{
    NxPageDocument *doc = view.document();
    if (!doc)
        return;
    const QStringList words = pageWords();
    // A working copy that takes each insertion as it is planned. An index is valid only with the
    // earlier steps applied: if two successive words both belong at 2 on the page as it is, the
    // first gets 2 and the second 3. The steps therefore have to be carried out in this order.
    NxGT page = doc->page();
    std::vector<NxPageStep> steps;
    std::vector<int> ids;
    for (const NxProposedWord &w : doc->proposals()) {
        if (!w.confident)
            continue;
        NxPageStep step;
        step.kind = NxPageStep::InsertRegion;
        step.index = NxProposalFill::insertionIndex(page, words, w.wordIndex);
        step.after = NxProposalFill::regionOf(asProposal(w), w.contentType);
        page.regions.insert(page.regions.begin() + step.index, step.after);
        steps.push_back(step);
        ids.push_back(w.id);
    }
    // Leaves before pushing, so that no empty step lands on the undo stack.
    if (ids.empty()) {
        view.setInfo(QObject::tr("No proposal is confident: Return accepts them one by one"), 3000);
        return;
    }
    view.finishEditing();
    if (view.pushEdit(new NxProposalCommand(doc, QObject::tr("Accept Confident Words"), std::move(steps), ids)))
        pickNextUnsure(-1);
}

void NxProposalTool::rejectPicked()
{
    NxPageDocument *doc = view.document();
    const int place = pickedPlace();
    if (!doc || place < 0)
        return;
    const int id = doc->proposals()[size_t(place)].id;
    // No page steps: a rejection hands over only the proposal's id and inserts no region.
    if (view.pushEdit(new NxProposalCommand(doc, QObject::tr("Reject Word"), {}, {id})))
        pickNextUnsure(place - 1);
}

void NxProposalTool::walk(bool back)
{
    NxPageDocument *doc = view.document();
    if (!doc || doc->proposals().empty())
        return;
    // Adding count - 1 steps back without a negative remainder: with 5 proposals, back from 0 is
    // (0 + 4) % 5 = 4, and forward from 4 is 5 % 5 = 0.
    const int count = int(doc->proposals().size());
    const int place = pickedPlace();
    int next;
    if (place < 0)
        next = back ? count - 1 : 0;
    else
        next = (place + (back ? count - 1 : 1)) % count;
    view.finishEditing();
    doc->pickProposal(doc->proposals()[size_t(next)].id);
    view.bringIntoView(doc->proposals()[size_t(next)].box);
}

// Looks for an unsure proposal after place, then wraps round to the start. With none unsure it
// takes the one right after place, or the first when place was the last; only an empty list leaves
// nothing picked. With 6 proposals and place 3, an unsure one at 1 is found by the wrap; with all
// confident, 4 is picked.
void NxProposalTool::pickNextUnsure(int place)
{
    NxPageDocument *doc = view.document();
    if (!doc)
        return;
    const auto &list = doc->proposals();
    int chosen = -1;
    for (int i = place + 1; i < int(list.size()) && chosen < 0; ++i) {
        if (!list[size_t(i)].confident)
            chosen = i;
    }
    for (int i = 0; i < int(list.size()) && chosen < 0; ++i) {
        if (!list[size_t(i)].confident)
            chosen = i;
    }
    if (chosen < 0 && place + 1 < int(list.size()))
        chosen = std::max(0, place + 1);
    if (chosen < 0 && !list.empty())
        chosen = 0;
    // Picking id 0 clears the pick.
    doc->pickProposal(chosen >= 0 ? list[size_t(chosen)].id : 0);
    if (chosen >= 0)
        view.bringIntoView(list[size_t(chosen)].box);
}

void NxProposalTool::paint(QPainter *painter)
{
    // The view draws the proposals for every tool; this one adds the handles
    // of the picked one, and its box while a corner is dragged.
    const QRectF box = current == State::Resizing ? resized : pickedBox();
    if (box.isNull())
        return;
    painter->save();
    const QTransform &toView = view.imageTransform();
    const QRectF shown = toView.mapRect(box);
    if (current == State::Resizing) {
        QPen pen(sureColour, 1.5, Qt::DashLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(shown);
    }
    // Handles keep their size on screen whatever the zoom.
    const double scale = view.zoomTransform().m11() > 0 ? view.zoomTransform().m11() : 1;
    // Divided by the zoom that the painter applies: at zoom 2 half is 1.5, which shows as 3
    // pixels, so the handle is 6 pixels wide. The press area of handleAt is larger, 6 pixels to
    // each side.
    const double half = handleReach / 2 / scale;
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::white);
    for (const QPointF &c : {shown.topLeft(), shown.topRight(), shown.bottomRight(), shown.bottomLeft()})
        painter->drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
    painter->restore();
}

void NxProposalTool::paintProposals(QPainter *painter) const
{
    const NxPageDocument *doc = view.document();
    if (!doc || doc->proposals().empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter->font();
    font.setPointSize(10);
    painter->setFont(font);
    const QTransform &toView = view.imageTransform();
    for (const NxProposedWord &w : doc->proposals()) {
        const bool picked = w.id == doc->pickedProposal();
        const QColor colour = w.confident ? sureColour : unsureColour;
        QPen pen(colour, picked ? 3 : 1.5, Qt::DashLine);
        // Cosmetic, so the widths of 3 and 1.5 do not grow with the zoom.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const QRectF box = toView.mapRect(w.box);
        painter->drawRect(box);
        // A proposal without a word still gets a label, so that it can be told from an empty box.
        const QString label = w.word.isEmpty() ? QString("?") : w.word;
        painter->drawText(box.topLeft() + QPointF(0, -3), label);
    }
    painter->restore();
}

QCursor NxProposalTool::cursor() const
{
    return pan.cursor();
}

bool NxProposalTool::inGesture() const
{
    return current == State::Resizing || pan.inGesture();
}

void NxProposalTool::endGesture(GestureEnd why)
{
    // A corner drag cut short changes nothing in the document, because only mouseReleased stores
    // the box.
    current = State::Idle;
    pan.endGesture(why);
}

} // namespace mrk
