#include "view/NxViewPortGt.h"

#include "view/NxBoxPainter.h"
#include "view/NxViewLogging.h"
#include "view/NxScaledPage.h"
#include "gttool/NxWordWalk.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageHistory.h"
#include "document/NxPageLock.h"
#include "panels/NxGtWidget.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "loader/NxSaveReport.h"
#include "nxcore/NxDebugStream.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxVector.h"
#include "widgets/NxEditableRect.h"
#include "widgets/NxInfoLabel.h"

#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QTextOption>
#include <QVector2D>

#include <algorithm>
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

std::vector<NxVector> toVectors(const QPolygonF &polygon)
{
    std::vector<NxVector> points;
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points.emplace_back(float(p.x()), float(p.y()));
    return points;
}

bool leftDrag(const QMouseEvent *e)
{
    return e->buttons() == Qt::LeftButton;
}

bool exactlyAlt(const QInputEvent *e)
{
    return e->modifiers() == Qt::AltModifier;
}

// Content types whose regions are words of the reference text.
bool isWordType(int contentType)
{
    return contentType == 1 || contentType == 2;
}

// A new rectangle smaller than this on screen (pixels) is a click, not a region.
const qreal smallestDrag = 3;

} // namespace

NxViewPortGt::NxViewPortGt(NxGtWidget *gtWidget, QWidget *parent, Qt::WindowFlags flags)
    : NxViewPort(parent, flags),
      mode(0),
      editState(0),
      gtWidget(gtWidget),
      history(new NxPageHistory(20, this)),
      doc(nullptr),
      dragRect(0, 0, 0, 0),
      editRect(nullptr),
      mousePoint(0, 0)
{
    if (!this->gtWidget)
        this->gtWidget = new NxGtWidget(this, flags);

    setObjectName("NxViewPortGt");
    polyCursor = QCursor(QPixmap(":/DirViewer/img/cursor-poly32.png"), 0, 0);
    rectCursor = QCursor(QPixmap(":/DirViewer/img/cursor-rect32.png"), 0, 0);
    panCursor = QCursor(QPixmap(":/DirViewer/img/cursor32.png"), 0, 0);
    altMod = false;

    typeColors = {QColor(200, 0, 0, 255),   QColor(51, 76, 96, 255),    QColor(102, 151, 191, 255),
                  QColor(163, 193, 217, 255), QColor(99, 126, 79, 255), QColor(202, 173, 148, 255),
                  QColor(0, 0, 0, 255)};
    typeNames = {"Undefined", "Printed", "Manuscript", "Signature", "Image", "Other", "Registration Number"};

    editRect = new NxEditableRect(QPolygonF(), this);
    qCDebug(lcView) << "world transform updated..." << static_cast<const void *>(&worldMatrix);
    editRect->worldMatrix = &worldMatrix;
    editRect->imgMatrix = &imgMatrix;
    editRect->resize(size());
    editRect->hide();
    // The panels stay on top of the rectangle overlay, which spans the whole view.
    this->gtWidget->raise();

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
    connect(editRect, &NxEditableRect::editFinishedSignal, this, &NxViewPortGt::commitOutline);
}

NxViewPortGt::~NxViewPortGt()
{
    // The panels follow the current document; unbind them before the history
    // and its documents go.
    gtWidget->localAttrWidget->setDocument(nullptr);
    gtWidget->globalAttrWidget->setDocument(nullptr);
    doc = nullptr;
    NxPageLock::dropPrepared();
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

QColor NxViewPortGt::lineColor()
{
    return QColor(0, 150, 150);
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

void NxViewPortGt::setMode(int tool)
{
    mode = tool;
    changeCursor();
    emit toolChangedSignal(tool);
}

void NxViewPortGt::togglePanning()
{
    setMode(0);
}

void NxViewPortGt::toggleRectangle()
{
    setMode(1);
}

void NxViewPortGt::togglePolygon()
{
    setMode(2);
}

void NxViewPortGt::changeCursor()
{
    const float m = worldMatrix.m11();
    const bool panning = m > 1 && !viewportRect.contains(worldMatrix.mapRect(imgViewRect));

    if (mode == 1 && !altMod)
        setCursor(rectCursor);
    else if (mode == 2 && !altMod)
        setCursor(polyCursor);
    else if ((mode == 0 || altMod) && panning)
        setCursor(Qt::OpenHandCursor);
    else if (mode == 0 || altMod)
        setCursor(panCursor);
}

void NxViewPortGt::updateEditCursor(QPointF pos)
{
    const QCursor c = editPoly.cursorAt(pos);
    if (c.shape() != Qt::ArrowCursor) {
        setCursor(c);
        editState = 2;
    } else {
        changeCursor();
        editState = 0;
    }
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
    // Whatever the mouse held or hovered belonged to the overlay shown before.
    if (editPoly.grabbed < 0)
        editState = 0;
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0) {
        editRect->hide();
        editPoly = NxEditablePolygon();
        gtWidget->globalAttrWidget->setEnabled(doc && !doc->isReadOnly());
        changeCursor();
        update();
        return;
    }
    const NxGtRegion &r = doc->region(index);
    const QPolygonF polygon = toPolygon(r.polygon);
    if (r.kind != 0) {
        editPoly = NxEditablePolygon();
        if (!polygon.isEmpty()) {
            editRect->setPoly(polygon);
            editRect->show();
        } else {
            editRect->hide();
        }
    } else {
        editRect->hide();
        editPoly = NxEditablePolygon(polygon, r.contentType);
        // Handles are normally laid out while painting; doing it now lets a
        // press that comes before the next paint already find them.
        editPoly.viewPoints = worldMatrix.map(imgMatrix.map(editPoly.points));
        editPoly.updateHandles(editPoly.handleSize);
    }
    gtWidget->globalAttrWidget->setEnabled(false);
    update();
}

void NxViewPortGt::commitOutline()
{
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0)
        return;
    const NxGtRegion &r = doc->region(index);
    const QPolygonF shown = r.kind == 1 ? editRect->getPoly() : editPoly.points;
    if (shown.isEmpty())
        return;
    const std::vector<NxVector> outline = toVectors(shown);
    if (outline == r.polygon)
        return;
    for (const NxVector &v : outline) {
        // The overlays never make a corner that cannot be stored.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            syncOverlay();
            return;
        }
    }
    NxGtRegion after = r;
    after.polygon = outline;
    if (!pushEdit(NxPageCommand::changeRegion(doc, index, after, tr("Move Region"))))
        syncOverlay();
}

void NxViewPortGt::finishEditing()
{
    if (!doc)
        return;
    commitOutline();
    doc->select(-1);
    syncOverlay();
}

bool NxViewPortGt::closePolygon()
{
    if (!doc || newPoly.size() < 3) {
        mode = 2;
        return false;
    }
    const QPolygonF outline = newPoly;
    newPoly.clear();
    mousePoint = QPointF(0, 0);
    mode = 2;
    // The type is part of the drawing, so that one undo takes both back.
    NxGtRegion region(outline, 0);
    region.contentType = doc->newRegionType();
    if (pushEdit(NxPageCommand::addRegion(doc, region, tr("Draw Polygon")))) {
        selectRegion(doc->regionCount() - 1);
        afterDrawing();
    }
    updateRotationEnabled();
    return true;
}

void NxViewPortGt::afterDrawing()
{
    const int index = selectedIndex();
    if (index < 0 || !isWordType(doc->region(index).contentType))
        return;
    // Asked once the mouse has let go and the new region is on screen.
    const int uid = doc->region(index).uid;
    QTimer::singleShot(0, this, [this, uid] { askForWordOf(uid); });
}

void NxViewPortGt::askForWordOf(int uid)
{
    const int index = selectedIndex();
    if (index < 0 || doc->region(index).uid != uid || mode == 3 || mode == 4 || !isVisible())
        return;
    const NxGtRegion &r = doc->region(index);
    if (!r.text.empty() || !isWordType(r.contentType))
        return;
    const int t = textNumber(QFileInfo(QString::fromStdString(doc->page().filename)));
    if (NxWordWalk::expectedAt(referenceWords(t), doc->page().regions, index).isEmpty())
        return;
    NxPageDocument *asked = doc;
    editTranscription();
    // The word is done: its handles go, so that the next word may be drawn
    // right beside it. Without a word it stays picked to be looked at again.
    if (doc == asked && selectedIndex() == index && !doc->region(index).text.empty())
        finishEditing();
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

bool NxViewPortGt::takeBackDrawingStep()
{
    if (mode == 3) {
        mode = 1;
        return true;
    }
    if (mode == 4 && newPoly.size() > 1) {
        newPoly.removeLast();
        return true;
    }
    return false;
}

void NxViewPortGt::deleteRegion()
{
    if (!doc || takeBackDrawingStep())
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
    if (!doc || takeBackDrawingStep())
        return;
    const int index = selectedIndex();
    if (index < 0)
        return;
    // Written back first, so that the line follows the outline the user sees
    // and not the one the region had before it was moved.
    commitOutline();

    const std::vector<NxVector> &polygon = doc->region(index).polygon;
    if (polygon.empty()) {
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
    newPoly.clear();
    mousePoint = QPointF(0, 0);
    if (mode == 4)
        mode = 2;
    else if (mode == 3)
        mode = 1;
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
        setInfo(tr("%1 has this page open: it is read-only here until they leave it "
                   "(File > Make Page Editable)")
                    .arg(holder),
                8000);
        return;
    }
    if (reused)
        return;

    QDateTime when;
    QString kept;
    const int restored = next->restoreJournal(&when, &kept);
    if (restored > 0) {
        setInfo(tr("Restored %1 unsaved edits from %2")
                    .arg(restored)
                    .arg(QLocale().toString(when, QLocale::ShortFormat)),
                6000);
    } else if (restored < 0) {
        setInfo(tr("Unsaved edits of an earlier session do not fit this page's file, which has changed "
                   "since; they were kept in %1")
                    .arg(kept),
                10000);
    }
}

void NxViewPortGt::setDocument(NxPageDocument *next)
{
    if (doc && doc != next) {
        disconnect(doc, nullptr, this, nullptr);
        // The page left behind is free for others once its save is written.
        doc->unlockWhenSaved();
    }
    doc = next;
    outlinesDirty = true;
    if (doc) {
        connect(doc, &NxPageDocument::changed, this, [this] {
            outlinesDirty = true;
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
    }
    gtWidget->localAttrWidget->setDocument(doc);
    gtWidget->globalAttrWidget->setDocument(doc);
    emit documentChangedSignal(doc);
    syncOverlay();
    updateRotationEnabled();
}

void NxViewPortGt::setImage(QImage newImg)
{
    wordLabels.clear();
    abandonDrawing();
    NxViewPort::setImage(newImg);
    resetGtForImage(newImg, nullptr);
}

void NxViewPortGt::setImage(QImage newImg, NxGT *globalAttr)
{
    wordLabels.clear();
    abandonDrawing();
    NxViewPort::setImage(newImg);
    resetGtForImage(newImg, globalAttr);
}

// ---------------------------------------------------------------- saving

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
    commitOutline();
    // A page that was only looked at keeps its file as it is.
    requestSave(doc);
}

void NxViewPortGt::saveGroundTruth()
{
    if (!doc)
        return;
    commitOutline();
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
    if (report.written)
        setInfo(tr("Saved %1").arg(name), 1500);
    else
        setInfo(tr("Could not save %1: %2").arg(name, report.error.isEmpty() ? tr("unknown cause") : report.error), 5000);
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
    commitOutline();
    for (NxPageDocument *d : history->all()) {
        if (d->pendingSaves() == 0)
            requestSave(d);
    }
}

void NxViewPortGt::savePageCopy(const QString &xmlPath)
{
    if (!doc || !gtLoader())
        return;
    commitOutline();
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

void NxViewPortGt::settleBeforeHistoryStep()
{
    // A shape half drawn is given up rather than kept over a changed page.
    takeBackDrawingStep();
    newPoly.clear();
    mousePoint = QPointF(0, 0);
    if (mode == 4)
        mode = 2;
    commitOutline();
}

void NxViewPortGt::undo()
{
    if (!doc)
        return;
    settleBeforeHistoryStep();
    doc->undo();
}

void NxViewPortGt::redo()
{
    if (!doc)
        return;
    settleBeforeHistoryStep();
    doc->redo();
}

// ---------------------------------------------------------------- mouse

void NxViewPortGt::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const QPointF pos = e->position();
    // Only what the picked polygon shows takes the press: a vertex handle
    // grabs that vertex, the body moves it whole. Anywhere else the tools
    // work as usual, so a new region may start right beside it.
    editState = 0;
    if (!editPoly.isEmpty() && e->button() == Qt::LeftButton && !exactlyAlt(e)) {
        editPoly.viewPoints = worldMatrix.map(imgMatrix.map(editPoly.points));
        editPoly.updateHandles(editPoly.handleSize);
        if (editPoly.pickHandle(pos) != 0) {
            qCDebug(lcView) << "editing polygon...";
            editState = 2;
            return;
        }
        if (editPoly.viewPoints.containsPoint(pos, Qt::OddEvenFill)) {
            editPoly.lastPos = QPointF(0, 0);
            editState = 2;
        }
    }

    if (mode == 0 || exactlyAlt(e) || editState != 0) {
        NxViewPort::mousePressEvent(e);
        // Handled here; passed on, the event would reach this view a second
        // time through the viewport's parent chain.
        e->accept();
        return;
    }

    if (!doc)
        return;

    if (mode == 1 && leftDrag(e)) {
        qCDebug(lcView) << "selection mode... switching to acitve";
        finishEditing();
        const QPointF p = toImage(pos);
        dragRect = QRectF(p, QSizeF(0, 0));
        mode = 3;
        return;
    }

    if (mode == 2 && leftDrag(e)) {
        finishEditing();
        newPoly.clear();
        mousePoint = QPointF(0, 0);
        mode = 4;
    }

    if (mode == 4 && leftDrag(e)) {
        if (newPoly.size() >= 3) {
            const QPointF s = worldMatrix.map(imgMatrix.map(newPoly[0]));
            if (QVector2D(s - pos).length() < 20.0f) {
                closePolygon();
                update();
                return;
            }
        }
        newPoly.append(toImage(pos));
        update();
    }
}

void NxViewPortGt::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const QPointF pos = e->position();
    if (editState == 2 && leftDrag(e)) {
        editPoly.moveTo(pos, imgMatrix, worldMatrix);
        update();
        return;
    }

    if (!leftDrag(e))
        updateEditCursor(pos);

    if (editState == 0) {
        // Only a change of the region under the mouse is worth a repaint.
        const NxGtRegion *r = regionAt(pos.toPoint());
        const QString text = r ? (r->tableFlag > 0 ? QStringLiteral("Table: ") : QString()) + typeName(r->contentType)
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

    if (mode == 0 || (leftDrag(e) && exactlyAlt(e))) {
        NxViewPort::mouseMoveEvent(e);
        e->accept();
        return;
    }

    if (mode == 3 && leftDrag(e)) {
        const QPoint q = imgMatrix.inverted().map(worldMatrix.inverted().map(pos.toPoint()));
        dragRect.setWidth(q.x() - dragRect.x());
        dragRect.setHeight(q.y() - dragRect.y());
        update();
    }

    if (mode == 4) {
        mousePoint = toImage(pos);
        update();
    }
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
    if (editState != 0) {
        editPoly.lastPos = QPointF(0, 0);
        editPoly.grabbed = -1;
        // One edit per drag, made when the mouse lets go.
        if (!editPoly.isEmpty())
            commitOutline();
    }

    if (mode == 0) {
        NxViewPort::mouseReleaseEvent(e);
        e->accept();
        return;
    }

    if (mode == 3) {
        mode = 1;
        const QRectF r = dragRect.normalized();
        const QRectF shown = worldMatrix.mapRect(imgMatrix.mapRect(r));
        if (doc && r.width() > 0 && r.height() > 0 && shown.width() >= smallestDrag
            && shown.height() >= smallestDrag) {
            QPolygonF corners;
            corners << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
            // The type is part of the drawing, so that one undo takes both back.
            NxGtRegion region(corners, 1);
            region.contentType = doc->newRegionType();
            if (pushEdit(NxPageCommand::addRegion(doc, region, tr("Draw Rectangle")))) {
                selectRegion(doc->regionCount() - 1);
                afterDrawing();
            }
            updateRotationEnabled();
        }
        dragRect = QRectF(0, 0, 0, 0);
        update();
    }

    updateEditCursor(e->position());
}

void NxViewPortGt::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
    if (!doc || e->button() != Qt::LeftButton)
        return;

    if (mode == 4) {
        // The presses of this double click have just started a polygon (one
        // or two vertices on the spot); anything else is a polygon in the
        // making that a double click must not disturb.
        const QPointF pos = e->position();
        bool startedHere = newPoly.size() <= 2;
        for (const QPointF &p : std::as_const(newPoly)) {
            if (QVector2D(worldMatrix.map(imgMatrix.map(p)) - pos).length() > 4.0f)
                startedHere = false;
        }
        if (!startedHere)
            return;
        newPoly.clear();
        mousePoint = QPointF(0, 0);
        mode = 2;
    } else if (mode == 3) {
        mode = 1;
        dragRect = QRectF(0, 0, 0, 0);
    }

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
    const bool onlyShift = e->modifiers() == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Alt:
        altMod = true;
        changeCursor();
        break;
    case Qt::Key_Escape:
        if (mode == 3) {
            mode = 1;
        } else if (mode == 4) {
            mode = 2;
            newPoly.clear();
            mousePoint = QPointF(0, 0);
        } else {
            finishEditing();
            if (doc)
                doc->selectLine(-1);
        }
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

// ---------------------------------------------------------------- words

bool NxViewPortGt::referenceCheck(NxWordWalk &walk, int &textNumberOut) const
{
    if (!doc)
        return false;
    textNumberOut = textNumber(QFileInfo(QString::fromStdString(doc->page().filename)));
    walk = NxWordWalk::run(referenceWords(textNumberOut), doc->page().regions);
    return true;
}

void NxViewPortGt::warnMismatch(const QString &text)
{
    // The words come from the page and its file name: shown as they are,
    // never read as markup.
    QMessageBox box(QMessageBox::Warning, "Glyphmark", text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString NxViewPortGt::describeMismatch(const NxWordWalk &walk, int t, const QStringList &words) const
{
    const auto number = [](int n) { return QString::number(n); };
    const std::vector<NxGtRegion> &regions = doc->page().regions;
    const int r = walk.stopped;
    const QString found = QString::fromStdString(regions[size_t(r)].text);
    if (walk.k >= walk.words.size())
        return tr("Region %1 reads \"%2\", but reference text %3 has only %4 words: none is left for it.")
            .arg(number(r + 1), found, number(t), number(words.size()));

    const QString expected = walk.words[walk.k];
    const int wordIndex = walk.referenceIndex();
    const QString whole = wordIndex >= 0 && wordIndex < words.size() ? words[wordIndex] : expected;
    const QString word = QString(whole).remove(QStringLiteral("/-"));

    // The next word region after r, for a word split across two lines.
    int next = -1;
    for (size_t i = size_t(r) + 1; i < regions.size() && next < 0; ++i) {
        if (!regions[i].text.empty())
            next = int(i);
    }
    const QString nextText = next >= 0 ? QString::fromStdString(regions[size_t(next)].text) : QString();

    if (whole.contains(QStringLiteral("/-")) && expected != whole) {
        return tr("Region %1 reads \"%2\", but reference text %3 has word %4, \"%5\", split across two lines "
                  "here and expects its part \"%6\".")
            .arg(number(r + 1), found, number(t), number(wordIndex + 1), whole, expected);
    }
    if (found.size() > 1 && found.endsWith(QLatin1Char('-')) && next >= 0 && found.chopped(1) + nextText == expected) {
        return tr("Region %1 reads \"%2\" and region %3 \"%4\": word %5 of reference text %6, \"%7\", split "
                  "across two lines. Press Insert on region %1 to mark the split.")
            .arg(number(r + 1), found, number(next + 1), nextText, number(wordIndex + 1), number(t), word);
    }
    QString text = tr("Region %1 reads \"%2\", but word %3 of reference text %4 is \"%5\".")
                       .arg(number(r + 1), found, number(wordIndex + 1), number(t), word);
    // The same word a little further on or just before says what went wrong.
    const auto wordCount = [](int d) { return d == 1 ? tr("one word") : tr("%1 words").arg(d); };
    for (int d = 1; d <= 4; ++d) {
        if (walk.k + d < walk.words.size() && walk.words[walk.k + d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text has \"%1\" %2 later: a region may be missing before it, or the "
                         "regions are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
        if (walk.k - d >= 0 && walk.words[walk.k - d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text had \"%1\" %2 before: a word may be drawn twice, or the regions "
                         "are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
    }
    return text;
}

void NxViewPortGt::reportMismatch(const NxWordWalk &walk, int t, const QStringList &words)
{
    if (!doc || walk.stopped < 0 || walk.stopped >= doc->regionCount())
        return;
    const QString text = describeMismatch(walk, t, words);
    if (selectedIndex() != walk.stopped)
        pickRegion(walk.stopped);
    else
        bringIntoView(regionBox(walk.stopped));
    warnMismatch(text);
}

void NxViewPortGt::warnNoReferenceText(const QString &name)
{
    warnMismatch(tr("The name of this page, \"%1\", gives no reference text, so its words cannot be checked. "
                    "A page is a copy of the text numbered between the last \"-\" and the last \".\" of its "
                    "name, minus one: page-1.png shows reference text 0, page-8.png text 7.")
                     .arg(name));
}

void NxViewPortGt::checkWords()
{
    if (!doc)
        return;
    commitOutline();
    const QString name = QString::fromStdString(doc->page().filename);
    const int t = textNumber(QFileInfo(name));
    const QStringList words = referenceWords(t);
    int count = 0;
    for (const NxGtRegion &r : doc->page().regions)
        count += r.text.empty() ? 0 : 1;
    if (count == 0) {
        setInfo(tr("No region of this page has a text yet."), 3000);
        return;
    }
    if (words.isEmpty()) {
        warnNoReferenceText(name);
        return;
    }
    const NxWordWalk walk = NxWordWalk::run(words, doc->page().regions, false);
    if (walk.passed()) {
        setInfo(tr("All %1 words match reference text %2").arg(count).arg(t), 4000);
        return;
    }
    reportMismatch(walk, t, words);
}

bool NxViewPortGt::walkToPick(NxWordWalk &walk, int &t, QStringList &words)
{
    const int picked = selectedIndex();
    if (picked < 0) {
        checkWords();
        return false;
    }
    commitOutline();
    referenceCheck(walk, t);
    words = referenceWords(t);
    if (words.isEmpty()) {
        warnNoReferenceText(QString::fromStdString(doc->page().filename));
        return false;
    }
    if (walk.passed()) {
        setInfo(tr("Region %1 has no text yet: Return gives it one.").arg(picked + 1), 3000);
        return false;
    }
    if (!walk.atSelected) {
        reportMismatch(walk, t, words);
        return false;
    }
    return true;
}

void NxViewPortGt::storeReferenceWords(int number, const QStringList &words)
{
    // The change lasts until the next page is loaded, which rebuilds the texts.
    commitOutline();
    pushEdit(NxPageCommand::setReferenceWords(doc, number, referenceWords(number), words,
                                              tr("Reference Text")));
    finishEditing();
}

void NxViewPortGt::hyphenateWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const std::vector<NxGtRegion> &regions = doc->page().regions;
    const QString text = QString::fromStdString(regions[size_t(walk.stopped)].text);
    const int i = walk.referenceIndex();
    if (i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    QString proposal = list[i];
    if (!walk.expects(text)) {
        // The first half of a split word as the page writes it ("gener-"),
        // with the rest in the next word region ("ally"): the split is known.
        int next = walk.stopped + 1;
        while (next < int(regions.size()) && regions[size_t(next)].text.empty())
            ++next;
        const QString rest = next < int(regions.size()) ? QString::fromStdString(regions[size_t(next)].text)
                                                        : QString();
        const bool firstHalf = walk.parts == 0 && text.size() > 1 && text.endsWith(QLatin1Char('-'))
                               && !rest.isEmpty() && text.chopped(1) + rest == list[i];
        if (!firstHalf) {
            reportMismatch(walk, t, list);
            return;
        }
        proposal = text.chopped(1) + QStringLiteral("/-") + rest;
    }

    bool ok = false;
    const QString answer = QInputDialog::getText(this, "Hyphenation", "Split word using /-",
                                                 QLineEdit::Normal, proposal, &ok);
    if (!ok)
        return;
    const QStringList pieces = answer.split(QStringLiteral("/-"), Qt::KeepEmptyParts);
    if (pieces.size() >= 3) {
        warnMismatch("Just one split allowed.");
    } else if (pieces.size() == 2 && (pieces[0].isEmpty() || pieces[1].isEmpty())) {
        warnMismatch("You need to use /- to split a word.");
    } else if (QString(answer).remove(QStringLiteral("/-")) == QString(list[i]).remove(QStringLiteral("/-"))) {
        list[i] = answer;
        storeReferenceWords(t, list);
    } else {
        warnMismatch("You must not change the word.");
    }
    update();
}

void NxViewPortGt::joinWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const QString text = QString::fromStdString(doc->region(walk.stopped).text);
    const int i = walk.referenceIndex();
    if (!walk.expects(text) || i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    if (!text.endsWith(QLatin1Char('-')))
        return;
    list[i].remove(QStringLiteral("/-"));
    storeReferenceWords(t, list);
    update();
}

void NxViewPortGt::removeWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const QString text = QString::fromStdString(doc->region(walk.stopped).text);
    const int i = walk.referenceIndex();
    if (!walk.expects(text) || i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    list.removeAt(i);
    storeReferenceWords(t, list);
    update();
}

void NxViewPortGt::editTranscription()
{
    const int index = selectedIndex();
    if (index < 0 || mode == 3 || mode == 4)
        return;
    commitOutline();
    NxPageDocument *asked = doc;
    const QString current = QString::fromStdString(doc->region(index).text);
    QString prefill = current;
    if (prefill.isEmpty()) {
        const int t = textNumber(QFileInfo(QString::fromStdString(doc->page().filename)));
        prefill = NxWordWalk::expectedAt(referenceWords(t), doc->page().regions, index);
    }

    QInputDialog dialog(this);
    dialog.setWindowTitle("Transcription");
    dialog.setLabelText("Word text");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(prefill);
    if (QLineEdit *edit = dialog.findChild<QLineEdit *>()) {
        // One word: the file keeps nothing after a space.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), edit));
        edit->selectAll();
    }
    dialog.adjustSize();
    // Next to the word: below it, or above when the screen ends there.
    const QRectF box = regionOnScreen(index);
    QPoint at = mapToGlobal(QPoint(int(box.left()), int(box.bottom()) + 8));
    if (const QScreen *screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        if (at.y() + dialog.height() > free.bottom())
            at.setY(mapToGlobal(QPoint(0, int(box.top()))).y() - dialog.height() - 8);
        at.setX(qBound(free.left(), at.x(), qMax(free.left(), free.right() - dialog.width())));
        at.setY(qBound(free.top(), at.y(), qMax(free.top(), free.bottom() - dialog.height())));
    }
    dialog.move(at);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString answer = dialog.textValue();
    // The file keeps only the first word of a text, so a second one would be lost silently.
    if (answer.contains(QRegularExpression(QStringLiteral("\\s")))) {
        warnMismatch("A word must not contain spaces.");
        return;
    }
    // The dialog is modal, but the page may have been replaced while it was open.
    if (doc != asked || index >= doc->regionCount() || doc->selectedIndex() != index || answer == current)
        return;
    NxGtRegion after = doc->region(index);
    after.text = answer.toStdString();
    pushEdit(NxPageCommand::changeRegion(doc, index, after, tr("Transcription")));
    update();
}

// ---------------------------------------------------------------- picking

void NxViewPortGt::pickRegion(int index)
{
    if (!doc || index < 0 || index >= doc->regionCount())
        return;
    if (mode == 3 || mode == 4)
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
    if (editRect->isVisible())
        editRect->update();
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
    // The rectangle overlay outlines the picked rectangle in its type's colour.
    const int picked = selectedIndex();
    if (picked >= 0 && doc->region(picked).kind == 1) {
        QPen pen(typeColor(doc->region(picked).contentType), 2);
        pen.setCosmetic(true);
        editRect->pen = pen;
    }
    // Thousands of regions with their texts take longer than a frame to
    // paint; a mouse move, a drag of the picked outline or a drawing tool
    // changes none of them, so they are painted once and copied after that.
    // On the view itself the page lies on the view's plain background (its
    // style sheet colour, painted before every paint event), which the
    // picture then carries as well.
    QColor background;
    if (painter->device() == viewport()) {
        const QBrush fill = viewport()->palette().brush(viewport()->backgroundRole());
        if (fill.style() == Qt::SolidPattern)
            background = fill.color();
    }
    const quint64 content = pageFingerprint();
    // Regions changed since the picture was drawn: where they were and where
    // they are now. Many of them are drawn whole, as is a changed count.
    QRect damage;
    if (painter->worldTransform() != worldMatrix) {
        // Reaches are measured through the view's own transform.
        damage = rect();
    } else if (drawnPrints.size() == regionPrints.size() && drawnReach.size() == regionPrints.size()) {
        int changed = 0;
        for (size_t i = 0; i < regionPrints.size() && changed <= 64; ++i) {
            if (regionPrints[i] == drawnPrints[i])
                continue;
            ++changed;
            damage |= drawnReach[i];
            damage |= regionReach(i);
        }
        if (changed > 64)
            damage = rect();
    }
    const quint64 before = regionLayer.renderCount();
    const auto image = [this](QPainter *p) { NxViewPort::draw(p); };
    const auto regions = [this](QPainter *p, const QRect &part) {
        layerCull = part;
        drawRegionsAndLines(p);
        layerCull = QRect();
    };
    smoothChanged = false;
    bool painted = regionLayer.paint(painter, content, image, regions, background, damage);
    if (painted && smoothChanged) {
        // Smoothing follows the number of regions in view; the rest of the
        // picture was drawn the other way.
        regionLayer.invalidate();
        painted = regionLayer.paint(painter, content, image, regions, background);
    }
    if (!painted)
        drawPageLayer(painter);
    if (regionLayer.renderCount() != before) {
        drawnPrints = regionPrints;
        drawnReach.resize(regionPrints.size());
        // The outlines were brought up to date for the drawing.
        const bool current = !outlinesDirty && outlineMatrix == imgMatrix && outlineBoxes.size() == regionPrints.size();
        for (size_t i = 0; i < regionPrints.size(); ++i)
            drawnReach[i] = current ? reachOfBox(outlineBoxes[i]) : regionReach(i);
    }
    drawShapeInProgress(painter);
    editPoly.draw(painter, imgMatrix, typeColors);
}

void NxViewPortGt::drawPageLayer(QPainter *painter)
{
    NxViewPort::draw(painter);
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

quint64 NxViewPortGt::pageFingerprint()
{
    // Every field drawn is read, not a change counter: a page changed by any
    // path, even one that bypasses the document's signals, is drawn anew.
    quint64 h = 0;
    mix(h, quint64(img.cacheKey()));
    mix(h, scaledPage->generation());
    mixTransform(h, imgMatrix);
    for (qreal v : {viewportRect.x(), viewportRect.y(), viewportRect.width(), viewportRect.height()})
        mix(h, bitsOf(double(v)));
    mix(h, quint64(quintptr(doc)));
    if (!doc) {
        regionPrints.clear();
        return h;
    }
    const NxGT &page = doc->page();
    mix(h, page.regions.size());
    regionPrints.resize(page.regions.size());
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtRegion &r = page.regions[i];
        quint64 print = 0;
        mix(print, quint64(quint32(r.contentType)) << 32 | quint64(quint32(r.kind)) << 1 | quint64(r.selected));
        mix(print, qHashBits(r.text.data(), r.text.size()));
        for (const NxVector &v : r.polygon)
            mix(print, bitsOf(v.x) << 32 | bitsOf(v.y));
        regionPrints[i] = print;
    }
    mix(h, page.textLines.size());
    for (const NxLine &line : page.textLines) {
        const NxVector a = line.getStart();
        const NxVector b = line.getEnd();
        mix(h, bitsOf(a.x) << 32 | bitsOf(a.y));
        mix(h, bitsOf(b.x) << 32 | bitsOf(b.y));
    }
    mix(h, quint64(quint32(doc->selectedLine())));
    return h;
}

QRectF NxViewPortGt::labelBox(const QRectF &box)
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

QRect NxViewPortGt::regionReach(size_t index) const
{
    if (!doc || index >= size_t(doc->regionCount()))
        return QRect();
    const QPolygonF outline = imgMatrix.map(toPolygon(doc->page().regions[index].polygon));
    if (outline.isEmpty())
        return QRect();
    return reachOfBox(outline.boundingRect());
}

QRect NxViewPortGt::reachOfBox(const QRectF &box) const
{
    // The outline's pen and smoothing reach a pixel or two beyond its box,
    // and so may a glyph beyond the text's box.
    return worldMatrix.mapRect(box | labelBox(box)).toAlignedRect().adjusted(-3, -3, 3, 3);
}

void NxViewPortGt::refreshOutlines()
{
    const auto &regions = doc->page().regions;
    if (!outlinesDirty && outlineMatrix == imgMatrix && outlines.size() == regions.size())
        return;
    outlines.resize(regions.size());
    outlineBoxes.resize(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        outlines[i] = imgMatrix.map(toPolygon(regions[i].polygon));
        outlineBoxes[i] = outlines[i].boundingRect();
    }
    outlineMatrix = imgMatrix;
    outlinesDirty = false;
}

void NxViewPortGt::drawRegions(QPainter *painter)
{
    drawRegionsAndLines(painter);
    drawShapeInProgress(painter);
}

void NxViewPortGt::drawShapeInProgress(QPainter *painter)
{
    if (img.isNull() || !doc)
        return;
    if (mode == 3)
        drawRect(painter, dragRect);
    if (mode == 4)
        drawNewPolygon(painter, newPoly);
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

void NxViewPortGt::drawRegionsAndLines(QPainter *painter)
{
    if (img.isNull() || !doc)
        return;

    refreshOutlines();
    const auto &regions = doc->page().regions;
    // Outlines and texts are in view coordinates before the user's zoom; one
    // of their units is this many pixels on screen.
    const qreal scale = std::sqrt(std::abs(worldMatrix.determinant()));
    const QRectF visible = worldMatrix.inverted().mapRect(QRectF(viewportRect));
    // While the region layer draws a part again, only what reaches it.
    const bool culled = !layerCull.isEmpty();
    const QRectF drawn = culled ? worldMatrix.inverted().mapRect(QRectF(layerCull)) : visible;

    // Regions are drawn colour by colour, so that pen and brush are set once
    // per colour and not once per region; what is off screen or smaller than
    // a pixel costs a rectangle test.
    std::vector<std::vector<int>> byColour(size_t(typeColors.size()));
    std::vector<int> labelled;
    int shown = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const NxGtRegion &r = regions[i];
        if (r.selected) {
            // The overlays draw the outline; the word stays readable above it.
            if (!r.text.empty())
                labelled.push_back(int(i));
            continue;
        }
        const QRectF &box = outlineBoxes[i];
        // The word text sits above the box and may be wider than it.
        const QRectF reach = box.adjusted(0, -qMax(box.height(), 50.0), qMax(0.0, 150.0 - box.width()), 0);
        if (!reach.intersects(visible) && !reach.isEmpty())
            continue;
        // Counted for the smoothing whether drawn now or not.
        const bool outlined = (box.width() * scale >= 1 || box.height() * scale >= 1) && outlines[i].size() > 1;
        shown += outlined;
        if (culled && !(box | labelBox(box)).adjusted(-1, -1, 1, 1).intersects(drawn))
            continue;
        if (outlined) {
            const int c = (r.contentType >= 0 && r.contentType < typeColors.size()) ? r.contentType : 0;
            byColour[size_t(c)].push_back(int(i));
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
        QColor colour = typeColors[int(c)];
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

    if (!labelled.empty()) {
        const float m = qMax(1.0f, float(worldMatrix.m11()));
        const int pointSize = int(std::ceil(8.0f / m)) + 1;
        QFont font("Segoe UI");
        font.setPointSize(pointSize);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        painter->setFont(font);
        painter->setPen(QColor(0, 0, 0, 255));
        painter->setBrush(QColor(0, 0, 0, 255));
        for (int i : labelled)
            drawLabel(painter, outlineBoxes[size_t(i)], regions[size_t(i)], font, pointSize);
    }
    painter->restore();

    drawTextLines(painter);
}

void NxViewPortGt::drawTextLines(QPainter *painter)
{
    const std::vector<NxLine> &lines = doc->page().textLines;
    if (lines.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen thin(lineColor(), 1);
    thin.setCosmetic(true);
    QPen picked(lineColor(), 3);
    picked.setCosmetic(true);
    const int pickedLine = doc->selectedLine();
    for (size_t i = 0; i < lines.size(); ++i) {
        const NxVector a = lines[i].getStart();
        const NxVector b = lines[i].getEnd();
        painter->setPen(int(i) == pickedLine ? picked : thin);
        painter->drawLine(imgMatrix.map(QPointF(a.x, a.y)), imgMatrix.map(QPointF(b.x, b.y)));
    }
    painter->restore();
}

void NxViewPortGt::drawLabel(QPainter *painter, const QRectF &box, const NxGtRegion &region, const QFont &font,
                             int pointSize)
{
    const QRectF textRect = labelBox(box);
    const QString text = QString::fromStdString(region.text);
    auto label = wordLabels.find(qMakePair(text, pointSize));
    if (label == wordLabels.end()) {
        QTextOption option(Qt::AlignLeft);
        option.setUseDesignMetrics(true);
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setTextOption(option);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        label = wordLabels.insert(qMakePair(text, pointSize), laidOut);
    }
    // Left-aligned and resting on the bottom of the text box, just above the region.
    const QPointF at(textRect.left(), textRect.bottom() - label->size().height());
    // Only a label wider or taller than its box needs the clip.
    if (label->size().width() <= textRect.width() && label->size().height() <= textRect.height()) {
        painter->drawStaticText(at, *label);
        return;
    }
    painter->save();
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->drawStaticText(at, *label);
    painter->restore();
}

void NxViewPortGt::drawRegion(QPainter *painter, const QPolygonF &polygon, const NxGtRegion *region)
{
    QColor c = typeColor(region ? region->contentType : 0);
    painter->save();
    QPen pen(c);
    pen.setCosmetic(true);
    painter->setPen(pen);
    c.setAlpha(70);
    painter->setBrush(QBrush(c, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QPolygonF p = imgMatrix.map(polygon);
    painter->drawPolygon(p, Qt::OddEvenFill);

    if (region && !region->text.empty() && !p.isEmpty()) {
        const float m = qMax(1.0f, float(worldMatrix.m11()));
        const int pointSize = int(std::ceil(8.0f / m)) + 1;
        QFont font("Segoe UI");
        font.setPointSize(pointSize);
        painter->setFont(font);
        painter->setPen(QColor(0, 0, 0, 255));
        painter->setBrush(QColor(0, 0, 0, 255));
        drawLabel(painter, p.boundingRect(), *region, font, pointSize);
    }
    painter->restore();
}

void NxViewPortGt::drawRect(QPainter *painter, const QRectF &rect)
{
    QColor c = typeColors[0];
    painter->save();
    QPen pen(c);
    pen.setCosmetic(true);
    painter->setPen(pen);
    c.setAlpha(70);
    painter->setBrush(QBrush(c, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawRect(imgMatrix.mapRect(rect.normalized()));
    painter->restore();
}

void NxViewPortGt::drawNewPolygon(QPainter *painter, const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    painter->save();
    QPen pen(typeColors[0], 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QPolygonF p = imgMatrix.map(points);
    for (int i = 1; i < p.size(); ++i)
        painter->drawLine(p[i], p[i - 1]);

    if (!mousePoint.isNull()) {
        pen.setDashPattern({5, 5});
        painter->setPen(pen);
        painter->drawLine(p.last(), imgMatrix.map(mousePoint));
    }
    painter->restore();
}

// ---------------------------------------------------------------- layout

void NxViewPortGt::resizeEvent(QResizeEvent *e)
{
    editRect->resize(size());
    // Unless a window has put them beside the view, the panels run down its
    // left edge over its whole height.
    if (gtWidget->parentWidget() == this)
        gtWidget->setGeometry(0, 0, qMin(gtWidget->maximumWidth(), gtWidget->sizeHint().width()), height());
    NxViewPort::resizeEvent(e);
}

} // namespace mrk
