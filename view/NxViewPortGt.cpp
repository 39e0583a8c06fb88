#include "view/NxViewPortGt.h"

#include "view/NxPanTool.h"
#include "view/NxPolygonTool.h"
#include "view/NxProposalRun.h"
#include "view/NxProposalTool.h"
#include "view/NxRectangleTool.h"
#include "view/NxRegionEditTool.h"
#include "view/NxReferenceTextWatcher.h"
#include "view/NxScaledPage.h"
#include "view/NxWordMarks.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageHistory.h"
#include "document/NxPageLock.h"
#include "panels/NxGtWidget.h"
#include "gttool/NxContentTypes.h"
#include "propose/NxProposalText.h"
#include "propose/NxProposalFill.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "loader/NxSaveReport.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxVector.h"
#include "widgets/NxEditableRect.h"
#include "widgets/NxInfoLabel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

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

NxViewPortGt::NxViewPortGt(NxGtWidget *gtWidget, QWidget *parent, Qt::WindowFlags flags)
    : NxViewPort(parent, flags),
      gtWidget(gtWidget),
      history(new NxPageHistory(20, this)),
      doc(nullptr)
{
    if (!this->gtWidget)
        this->gtWidget = new NxGtWidget(this, flags);

    setObjectName("NxViewPortGt");
    altMod = false;

    for (int type = 0; type < NxContentTypes::count; ++type) {
        typeColors << NxContentTypes::colour(type);
        typeNames << NxContentTypes::displayName(type);
    }

    NxEditableRect *editRect = new NxEditableRect(QPolygonF(), this);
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
    reviewTool = review.get();
    tools[Tool::Review] = std::move(review);
    proposalRun = new NxProposalRun(this);
    connect(proposalRun, &NxProposalRun::progressSignal, this, [this](int percent) {
        setInfo(tr("Finding words: %1 %").arg(percent), -1);
    });
    connect(proposalRun, &NxProposalRun::finishedSignal, this, &NxViewPortGt::wordsFound);

    NxLoader *gtLoader = new NxLoader(QFileInfo());
    // Replaces the base's plain image loader; the image and info notes are connected there.
    setLoader(gtLoader);
    connect(gtLoader, &NxLoader::updateImageXmlSignal, this,
            qOverload<QImage, NxGT *>(&NxViewPortGt::setImage));
    connect(gtLoader, &NxLoader::saveReportSignal, this, &NxViewPortGt::pageSaved);
    // A page's lock file is made while the page loads, beside its decode:
    // making it waits for the disk, which the interface thread must not.
    gtLoader->setRequestHook([](const QFileInfo &image) {
        NxPageLock::prepare(NxLoader::xmlFileOf(image).absoluteFilePath());
    });
    connect(editRect, &NxEditableRect::editFinishedSignal, this, [this] { editTool->commit(); });
    textWatcher = new NxReferenceTextWatcher(this);
    connect(textWatcher, &NxReferenceTextWatcher::reread, this, [this](const QString &problem) {
        setInfo(problem.isEmpty() ? tr("The page's reference text was read again.") : problem, 4000);
    });
}

NxViewPortGt::~NxViewPortGt()
{
    // The panels follow the current document; unbind them before the history
    // and its documents go.
    gtWidget->localAttrWidget->setDocument(nullptr);
    gtWidget->globalAttrWidget->setDocument(nullptr);
    doc = nullptr;
    // The overlay outlives the tools as a child widget; its last signals find none.
    disconnect(editableRect(), nullptr, this, nullptr);
    NxPageLock::dropPrepared();
}

NxEditableRect *NxViewPortGt::editableRect() const
{
    return editTool->rectangleOverlay();
}

const NxGT *NxViewPortGt::groundTruth() const
{
    return doc ? &doc->page() : nullptr;
}

NxLoader *NxViewPortGt::gtLoader() const
{
    return static_cast<NxLoader *>(loader);
}

QColor NxViewPortGt::typeColor(int contentType) const
{
    return (contentType >= 0 && contentType < typeColors.size()) ? typeColors[contentType] : typeColors[0];
}

QString NxViewPortGt::typeName(int contentType) const
{
    return (contentType >= 0 && contentType < typeNames.size()) ? typeNames[contentType] : typeNames[0];
}

QStringList NxViewPortGt::typeNameList() const
{
    return QStringList(typeNames.begin(), typeNames.end());
}

QPointF NxViewPortGt::imageToWidget(const QPointF &imagePoint) const
{
    return worldMatrix.map(imgMatrix.map(imagePoint));
}

QRectF NxViewPortGt::regionOnScreen(int index) const
{
    return worldMatrix.mapRect(imgMatrix.mapRect(regionBox(index)));
}

QPointF NxViewPortGt::toImage(const QPointF &widgetPos) const
{
    return imgMatrix.inverted().map(worldMatrix.inverted().map(widgetPos));
}

// ---------------------------------------------------------------- tools

NxTool *NxViewPortGt::currentTool() const
{
    return tools.at(tool).get();
}

bool NxViewPortGt::toolInGesture() const
{
    return currentTool()->inGesture();
}

bool NxViewPortGt::findingWords() const
{
    return proposalRun->isRunning();
}

void NxViewPortGt::findWords()
{
    if (!doc || img.isNull())
        return;
    if (!doc->proposals().empty()) {
        startReview();
        return;
    }
    NxFinderRequest request;
    request.image = img;
    request.words = NxProposalText::wordsOf(doc->referenceText());
    // The content type for new regions says what the page is written in.
    if (doc->newRegionType() == 1)
        request.kind = NxFinderKind::Printed;
    else if (doc->newRegionType() == 2)
        request.kind = NxFinderKind::Handwritten;
    request.language = QSettings().value("NxPropose/language").toString();
    proposalRun->start(doc, request);
    setInfo(tr("Finding words..."), -1);
}

void NxViewPortGt::cancelFindWords()
{
    if (!proposalRun->isRunning())
        return;
    proposalRun->cancel();
    setInfo(tr("Finding words cancelled"), 3000);
}

void NxViewPortGt::wordsFound(NxPageDocument *document, const NxFinderResult &result)
{
    if (document != doc)
        return;
    if (!result.ok()) {
        setInfo(tr("No words found: %1").arg(result.error), 4000);
        return;
    }
    const QStringList words = NxProposalText::wordsOf(doc->referenceText());
    std::vector<NxProposedWord> list;
    int unsure = 0;
    for (const NxWordProposal &p : NxProposalFill::missingOnly(doc->page(), words, result.alignment.proposals)) {
        NxProposedWord w;
        w.box = p.box;
        w.word = p.word;
        w.confidence = p.confidence;
        w.wordIndex = p.wordIndex;
        w.contentType = result.contentType();
        w.confident = p.isConfident();
        unsure += w.confident ? 0 : 1;
        list.push_back(w);
    }
    doc->setProposals(std::move(list));
    if (doc->proposals().empty()) {
        setInfo(words.isEmpty() || result.alignment.proposals.isEmpty() ? tr("No words found on the page")
                                                                        : tr("The page has all the words found"),
                3000);
        return;
    }
    startReview();
    setInfo(tr("%1 words proposed, %2 unsure: Return accepts, Shift+Return accepts every confident one, "
               "Delete rejects, Tab walks")
                .arg(doc->proposals().size())
                .arg(unsure),
            6000);
}

void NxViewPortGt::startReview()
{
    finishEditing();
    if (tool != Tool::Review)
        setTool(Tool::Review);
    if (doc && doc->pickedProposal() == 0)
        reviewTool->pickNextUnsure(-1);
    update();
}

void NxViewPortGt::setTool(Tool next)
{
    currentTool()->deactivate();
    tool = next;
    currentTool()->activate();
    changeCursor();
    emit toolChangedSignal(next);
}

void NxViewPortGt::togglePanning()
{
    setTool(Tool::Panning);
}

void NxViewPortGt::toggleRectangle()
{
    setTool(Tool::Rectangle);
}

void NxViewPortGt::togglePolygon()
{
    setTool(Tool::Polygon);
}

void NxViewPortGt::changeCursor()
{
    setCursor((altMod ? tools.at(Tool::Panning) : tools.at(tool))->cursor());
}

void NxViewPortGt::updateEditCursor(QPointF pos)
{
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
    return NxToolMouse{e, toImage(e->position()), e->position()};
}

void NxViewPortGt::updateRotationEnabled()
{
    emit enableRotationSignal(doc && doc->regionCount() == 0);
}

// ---------------------------------------------------------------- regions

bool NxViewPortGt::pushEdit(NxPageCommand *command)
{
    if (!doc) {
        delete command;
        return false;
    }
    if (doc->isReadOnly() && !makeEditable()) {
        delete command;
        return false;
    }
    return doc->push(command);
}

bool NxViewPortGt::makeEditable()
{
    if (!doc)
        return false;
    if (!doc->isReadOnly())
        return true;
    QString holder;
    if (!doc->lockPage(&holder)) {
        setInfo(tr("%1 still has this page open: it stays read-only here").arg(holder), 4000);
        return false;
    }
    // The other annotator may have saved meanwhile: edits must start from
    // what the file holds now.
    if (doc->baseDigest() != fileDigest(doc->xmlPath())) {
        setInfo(tr("The page was changed by its last editor; it is read again"), 4000);
        NxViewPort::reloadFile();
        return false;
    }
    return true;
}

NxGtRegion *NxViewPortGt::selectRegion(int index)
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return nullptr;
    commitOutline();
    doc->select(index);
    syncOverlay();
    return const_cast<NxGtRegion *>(&doc->region(index));
}

void NxViewPortGt::syncOverlay()
{
    editTool->sync();
    gtWidget->globalAttrWidget->setEnabled(doc && !doc->isReadOnly() && doc->selectedIndex() < 0);
    changeCursor();
    update();
}

void NxViewPortGt::commitOutline()
{
    editTool->commit();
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

void NxViewPortGt::checkWords()
{
    wordCheck.checkWords();
}

void NxViewPortGt::rereadReferenceText()
{
    textWatcher->readAgain();
}

void NxViewPortGt::hyphenateWord()
{
    wordCheck.hyphenateWord();
}

void NxViewPortGt::joinWord()
{
    wordCheck.joinWord();
}

void NxViewPortGt::removeWord()
{
    wordCheck.removeWord();
}

void NxViewPortGt::editTranscription()
{
    wordCheck.editTranscription();
}

QRectF NxViewPortGt::regionBox(int index) const
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return QRectF();
    return toPolygon(doc->region(index).polygon).boundingRect();
}

int NxViewPortGt::selectedIndex() const
{
    return doc ? doc->selectedIndex() : -1;
}

NxGtRegion *NxViewPortGt::regionAt(QPoint pos) const
{
    if (!doc || doc->regionCount() == 0)
        return nullptr;
    const QPointF p = toImage(QPointF(pos));
    for (int i = doc->regionCount() - 1; i >= 0; --i) {
        const std::vector<NxVector> &outline = doc->region(i).polygon;
        // A box test first: most regions are far from the mouse.
        float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        for (size_t k = 0; k < outline.size(); ++k) {
            if (k == 0) {
                x0 = x1 = outline[k].x;
                y0 = y1 = outline[k].y;
            }
            x0 = std::min(x0, outline[k].x);
            x1 = std::max(x1, outline[k].x);
            y0 = std::min(y0, outline[k].y);
            y1 = std::max(y1, outline[k].y);
        }
        if (p.x() < x0 || p.x() > x1 || p.y() < y0 || p.y() > y1)
            continue;
        if (toPolygon(outline).containsPoint(p, Qt::OddEvenFill))
            return const_cast<NxGtRegion *>(&doc->region(i));
    }
    return nullptr;
}

void NxViewPortGt::deleteRegion()
{
    if (!doc)
        return;
    const int index = selectedIndex();
    if (index < 0) {
        if (doc->selectedLine() >= 0)
            pushEdit(NxPageCommand::deleteLine(doc, doc->selectedLine()));
        return;
    }
    commitOutline();
    pushEdit(NxPageCommand::deleteRegion(doc, index));
    syncOverlay();
    updateRotationEnabled();
}

void NxViewPortGt::regionToLine()
{
    if (!doc)
        return;
    const int index = selectedIndex();
    if (index < 0)
        return;
    // Written back first, so that the line follows the outline the user sees
    // and not the one the region had before it was moved.
    commitOutline();

    const std::vector<NxVector> &polygon = doc->region(index).polygon;
    if (!doc->page().pageFile.empty()) {
        // Another tool's page keeps the region, as a text line along its lower edge.
        const NxGtRegion &region = doc->region(index);
        if (region.contentType == 4 || polygon.empty()) {
            setInfo(tr("An image region cannot become a text line"), 3000);
            return;
        }
        if (region.attrType == 2) {
            setInfo(tr("This region is a text line already"), 3000);
            return;
        }
        float left = polygon[0].x, right = polygon[0].x, bottom = polygon[0].y;
        for (const NxVector &v : polygon) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::max(bottom, v.y);
        }
        pushEdit(NxPageCommand::regionToTextLine(doc, index, NxLine(left, bottom, right, bottom)));
    } else if (polygon.empty()) {
        pushEdit(NxPageCommand::deleteRegion(doc, index));
    } else {
        // Vertices 0 and 2 are opposite corners of a box, so the larger y is its lower edge.
        float y = polygon[0].y;
        if (polygon.size() > 2) {
            if (polygon[2].y >= y)
                y = polygon[2].y;
        } else {
            for (const NxVector &v : polygon)
                y = std::max(y, v.y);
        }
        pushEdit(NxPageCommand::regionToLine(doc, index, NxLine(0.0f, y, float(doc->page().imageWidth), y)));
    }
    syncOverlay();
    updateRotationEnabled();
}

// ---------------------------------------------------------------- images

void NxViewPortGt::abandonDrawing()
{
    finishEditing();
    currentTool()->endGesture(NxTool::GestureEnd::PageChanges);
}

void NxViewPortGt::resetGtForImage(const QImage &image, NxGT *given)
{
    std::unique_ptr<NxGT> page(given);
    QString imagePath;
    QString xmlPath;
    if (gtLoader() && gtLoader()->hasFile()) {
        const QFileInfo file = gtLoader()->getFile();
        imagePath = file.absoluteFilePath();
        xmlPath = NxLoader::xmlFileOf(file).absoluteFilePath();
    }
    if (!page) {
        page = std::make_unique<NxGT>(gtLoader() ? gtLoader()->getFileName().toStdString() : std::string());
        page->imageWidth = image.width();
        page->imageHeight = image.height();
    }
    // A page read from another tool's PAGE file is saved back there.
    if (!page->pageFile.empty())
        xmlPath = QString::fromStdString(page->pageFile);
    bool reused = false;
    NxPageDocument *next = history->open(std::move(page), imagePath, xmlPath, &reused);
    QString holder;
    const bool editable = next->lockPage(&holder);
    // Pages asked for and passed over leave their locks to others.
    NxPageLock::dropPrepared();
    setDocument(next);
    if (!editable) {
        setNote(tr("%1 has this page open: it is read-only here until they leave it "
                   "(File > Make Page Editable)")
                    .arg(holder),
                8000, NxNoteBoard::Weight::Important);
        return;
    }
    if (reused)
        return;

    QDateTime when;
    QString kept;
    int refused = 0;
    const int restored = next->restoreJournal(&when, &kept, &refused);
    if (refused > 0 && restored > 0) {
        setNote(tr("Restored %1 unsaved edits from %2; %3 more could not be matched to this page's regions and "
                   "were not applied; the journal was kept in %4")
                    .arg(restored)
                    .arg(QLocale().toString(when, QLocale::ShortFormat))
                    .arg(refused)
                    .arg(kept),
                10000, NxNoteBoard::Weight::Important);
    } else if (refused > 0) {
        setNote(tr("Unsaved edits of an earlier session could not be matched to this page's regions and were "
                   "not applied; they were kept in %1")
                    .arg(kept),
                10000, NxNoteBoard::Weight::Important);
    } else if (restored > 0) {
        setNote(tr("Restored %1 unsaved edits from %2")
                    .arg(restored)
                    .arg(QLocale().toString(when, QLocale::ShortFormat)),
                6000, NxNoteBoard::Weight::Important);
    } else if (restored < 0) {
        setNote(tr("Unsaved edits of an earlier session do not fit this page's file, which has changed "
                   "since; they were kept in %1")
                    .arg(kept),
                10000, NxNoteBoard::Weight::Important);
    }
}

void NxViewPortGt::setDocument(NxPageDocument *next)
{
    // A page left behind has no use for its words any more.
    if (proposalRun->document() && proposalRun->document() != next)
        cancelFindWords();
    if (doc && doc != next) {
        disconnect(doc, nullptr, this, nullptr);
        // The page left behind is free for others once its save is written.
        doc->unlockWhenSaved();
    }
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
        connect(doc, &NxPageDocument::regionChanged, this, [this](int index) {
            if (doc && index == doc->selectedIndex())
                syncOverlay();
        });
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxViewPortGt::syncOverlay);
        connect(doc, &NxPageDocument::journalProtectionChanged, this, &NxViewPortGt::showJournalProtection);
        // The type given last holds for the pages after it too: a corpus of
        // printed pages needs P once a session, not once a page.
        if (sessionRegionType > 0)
            doc->setNewRegionType(sessionRegionType);
        connect(doc, &NxPageDocument::newRegionTypeChanged, this, [this](int type) {
            if (type > 0)
                sessionRegionType = type;
        });
    }
    showJournalProtection(!doc || doc->journalProtects(), doc ? doc->journalFailure() : QString());
    gtWidget->localAttrWidget->setDocument(doc);
    gtWidget->globalAttrWidget->setDocument(doc);
    emit documentChangedSignal(doc);
    syncOverlay();
    updateRotationEnabled();
}

void NxViewPortGt::setImage(QImage newImg)
{
    regionPainter.pageChanged();
    abandonDrawing();
    NxViewPort::setImage(newImg);
    resetGtForImage(newImg, nullptr);
}

void NxViewPortGt::setImage(QImage newImg, NxGT *globalAttr)
{
    regionPainter.pageChanged();
    abandonDrawing();
    NxViewPort::setImage(newImg);
    resetGtForImage(newImg, globalAttr);
}

void NxViewPortGt::showUnreadable(QString path, QString problem)
{
    regionPainter.pageChanged();
    abandonDrawing();
    setDocument(nullptr);
    NxViewPort::showUnreadable(path, problem);
}

// ---------------------------------------------------------------- saving

void NxViewPortGt::showJournalProtection(bool protects, const QString &cause)
{
    if (protects) {
        setStandingNote(QString());
        return;
    }
    setStandingNote(tr("Unsaved edits are not protected: %1").arg(cause));
    // What the journal cannot keep, the page's own file can.
    if (doc && !doc->isReadOnly())
        requestSave(doc);
}

void NxViewPortGt::requestSave(NxPageDocument *d)
{
    if (!d || !gtLoader() || d->xmlPath().isEmpty() || !d->isModified())
        return;
    // An empty page is worth a file only when it replaces one: there is
    // nothing to keep, and the missing file already says so.
    const NxGT &page = d->page();
    if (page.isEmpty() && page.textLines.empty() && d->baseDigest().empty() && d->pendingSaves() == 0
        && !QFileInfo::exists(d->xmlPath())) {
        d->discardJournal();
        return;
    }
    std::shared_ptr<const NxGT> snapshot(d->snapshotForSave().release());
    d->saveStarted();
    gtLoader()->saveXmlTo(d->xmlPath(), snapshot);
}

void NxViewPortGt::saveXML()
{
    if (!doc)
        return;
    endGestures(NxTool::GestureEnd::ForSave);
    // A page that was only looked at keeps its file as it is.
    requestSave(doc);
}

void NxViewPortGt::saveGroundTruth()
{
    if (!doc)
        return;
    endGestures(NxTool::GestureEnd::ForSave);
    if (doc->xmlPath().isEmpty()) {
        setInfo(tr("This picture has no file to keep its ground truth beside."), 3000);
        return;
    }
    if (!doc->isModified()) {
        setInfo(tr("Saved %1").arg(QFileInfo(doc->xmlPath()).fileName()), 1500);
        return;
    }
    requestSave(doc);
}

void NxViewPortGt::pageSaved(const NxSaveReport &report)
{
    if (NxPageDocument *d = history->pendingSaveOf(report.xmlPath)) {
        NxSaveOutcome outcome;
        outcome.written = report.written;
        outcome.digest = report.digest;
        outcome.source = report.source;
        outcome.sourceWords = report.sourceWords;
        outcome.regionIds = report.regionIds;
        d->saveFinished(outcome);
    }
    const QString name = QFileInfo(report.xmlPath).fileName();
    // What the save has to tell goes first and stays its time; "Saved" waits.
    for (const QString &note : report.notes)
        setNote(note, 6000, NxNoteBoard::Weight::Important);
    if (report.written)
        setInfo(tr("Saved %1").arg(name), 1500);
    else
        setNote(tr("Could not save %1: %2").arg(name, report.error.isEmpty() ? tr("unknown cause") : report.error),
                5000, NxNoteBoard::Weight::Important);
    emit pageSavedSignal(report.xmlPath, report.written, report.error);
}

int NxViewPortGt::pendingSaves() const
{
    int n = 0;
    for (NxPageDocument *d : history->all())
        n += d->pendingSaves();
    return n;
}

bool NxViewPortGt::hasUnsavedPages() const
{
    for (NxPageDocument *d : history->all()) {
        if (d->isModified() && !d->xmlPath().isEmpty())
            return true;
    }
    return false;
}

void NxViewPortGt::saveAllPages()
{
    endGestures(NxTool::GestureEnd::ForSave);
    for (NxPageDocument *d : history->all()) {
        if (d->pendingSaves() == 0)
            requestSave(d);
    }
}

void NxViewPortGt::savePageCopy(const QString &xmlPath)
{
    if (!doc || !gtLoader())
        return;
    endGestures(NxTool::GestureEnd::ForSave);
    std::shared_ptr<NxGT> page(doc->snapshotForSave().release());
    // A copy is a new file: nothing in it to patch.
    page->source.reset();
    for (NxGtRegion &r : page->regions)
        r.sourceWord = -1;
    gtLoader()->saveXmlTo(xmlPath, page);
}

void NxViewPortGt::discardAllChanges()
{
    for (NxPageDocument *d : history->all())
        d->discardJournal();
}

void NxViewPortGt::reloadFile()
{
    if (doc && doc->isModified()) {
        QMessageBox box(QMessageBox::Question, tr("Glyphmark"),
                        tr("The page has unsaved changes. Save them before reloading?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Discard) {
            NxPageDocument *gone = doc;
            gone->discardJournal();
            setDocument(nullptr);
            history->remove(gone);
        }
    }
    NxViewPort::reloadFile();
}

void NxViewPortGt::undo()
{
    if (!doc)
        return;
    // A shape half drawn is given up rather than kept over a changed page.
    endGestures(NxTool::GestureEnd::PageChanges);
    doc->undo();
}

void NxViewPortGt::redo()
{
    if (!doc)
        return;
    // A shape half drawn is given up rather than kept over a changed page.
    endGestures(NxTool::GestureEnd::PageChanges);
    doc->redo();
}

// ---------------------------------------------------------------- mouse

void NxViewPortGt::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
    pressedBy = nullptr;
    // The picked region's outline takes the press before the tool, so that
    // it can be dragged whatever tool is in use.
    if (editTool->mousePressed(mouse)) {
        pressedBy = editTool.get();
        return;
    }
    NxTool *taker = mouse.exactlyAlt() ? tools.at(Tool::Panning).get() : currentTool();
    if (taker->mousePressed(mouse))
        pressedBy = taker;
}

void NxViewPortGt::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
    if (editTool->mouseMoved(mouse))
        return;
    if (!mouse.leftDrag())
        updateEditCursor(mouse.widgetPos);
    if (editTool->state() == NxRegionEditTool::State::Idle)
        showHoverNote(mouse.widgetPos);
    NxTool *taker = mouse.leftDrag() && mouse.exactlyAlt() ? tools.at(Tool::Panning).get() : currentTool();
    taker->mouseMoved(mouse);
}

void NxViewPortGt::showHoverNote(QPointF pos)
{
    // Only a change of the region under the mouse is worth a repaint.
    const NxGtRegion *r = regionAt(pos.toPoint());
    const QString text = r ? (r->tableFlag > 0 ? tr("Table: ") : QString()) + typeName(r->contentType)
                           : QString();
    if (r && (text != hoverText || titleLabel->isHidden())) {
        const QRect before = titleLabel->isHidden() ? QRect() : titleLabel->drawnArea();
        titleLabel->setText(text, -1);
        repaintHoverNote(before, text);
    } else if (!r && !titleLabel->isHidden()) {
        const QRect before = titleLabel->drawnArea();
        titleLabel->stop();
        repaintHoverNote(before, QString());
    }
    hoverText = text;
}

void NxViewPortGt::repaintHoverNote(const QRect &before, const QString &text)
{
    // The note sits in the bottom right corner; a text of the same length
    // may keep the old text's place, so everything from either box to the
    // corner is repainted, with a pixel of slack for rounding. The regions
    // under it come from the region layer, so this is a copy of a strip.
    QRect area = before;
    if (!text.isEmpty())
        area |= titleLabel->areaFor(text);
    if (area.isEmpty())
        return;
    area.setBottomRight(QPoint(width() - 1, height() - 1));
    viewport()->update(area.adjusted(-2, -2, 0, 0));
}

void NxViewPortGt::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const NxToolMouse mouse = toolMouse(e);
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
    if (const NxGtRegion *r = regionAt(e->position().toPoint()))
        index = int(r - doc->page().regions.data());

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
    const bool onlyShift = e->modifiers() == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (findingWords()) {
            cancelFindWords();
            break;
        }
        finishEditing();
        if (doc)
            doc->selectLine(-1);
        break;
    case Qt::Key_Delete:
        if (onlyShift)
            removeWord();
        else
            deleteRegion();
        break;
    case Qt::Key_Insert:
        if (onlyShift)
            joinWord();
        else
            hyphenateWord();
        break;
    case Qt::Key_L:
        regionToLine();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        editTranscription();
        break;
    default:
        break;
    }
    update();
}

bool NxViewPortGt::event(QEvent *e)
{
    // Tab walks the regions of the page instead of the widgets of the window.
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (tab && tool == Tool::Review && currentTool()->keyPressed(k)) {
            update();
            return true;
        }
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier))
                pickPreviousRegion();
            else
                pickNextRegion();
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
    bringIntoView(QRectF(a, b).normalized());
    setFocus(Qt::OtherFocusReason);
}

void NxViewPortGt::pickNextRegion()
{
    if (!doc || doc->regionCount() == 0)
        return;
    const int n = doc->regionCount();
    const int i = selectedIndex();
    pickRegion(i < 0 ? 0 : (i + 1) % n);
}

void NxViewPortGt::pickPreviousRegion()
{
    if (!doc || doc->regionCount() == 0)
        return;
    const int n = doc->regionCount();
    const int i = selectedIndex();
    pickRegion(i < 0 ? n - 1 : (i + n - 1) % n);
}

void NxViewPortGt::bringIntoView(const QRectF &imageRect)
{
    if (img.isNull() || imageRect.isNull())
        return;
    // The word's text sits above its box and wants to be seen as well.
    const QRectF shown = worldMatrix.mapRect(imgMatrix.mapRect(imageRect)).adjusted(-10, -30, 10, 10);
    if (viewportRect.contains(shown))
        return;
    const qreal m = worldMatrix.m11();
    if (m <= 0)
        return;
    moveView((viewportRect.center() - shown.center()) / m);
    changeCursor();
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
    frame.typeColors = &typeColors;
    frame.drawImage = [this](QPainter *p) { NxViewPort::draw(p); };
    frame.differing = &wordMarks.differing();
    // On the view itself the page lies on the view's plain background (its
    // style sheet colour, painted before every paint event), which the
    // painter's picture of the page then carries as well.
    if (painter->device() == viewport()) {
        const QBrush fill = viewport()->palette().brush(viewport()->backgroundRole());
        if (fill.style() == Qt::SolidPattern)
            frame.background = fill.color();
    }
    regionPainter.paint(painter, frame);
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
    editableRect()->resize(size());
    // Unless a window has put them beside the view, the panels run down its
    // left edge over its whole height.
    if (gtWidget->parentWidget() == this)
        gtWidget->setGeometry(0, 0, qMin(gtWidget->maximumWidth(), gtWidget->sizeHint().width()), height());
    NxViewPort::resizeEvent(e);
}

} // namespace mrk
