#include "view/NxViewPort.h"

#include "loader/NxImageLoader.h"
#include "nxcore/NxDisposal.h"
#include "view/NxBusyIndicator.h"
#include "view/NxPageGrab.h"
#include "view/NxPageKeys.h"
#include "view/NxPagePlacement.h"
#include "view/NxPagePrint.h"
#include "view/NxScaledPage.h"
#include "view/NxUnreadablePage.h"
#include "view/NxViewLabels.h"
#include "view/NxViewLogging.h"
#include "widgets/NxInfoLabel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>

namespace mrk {

NxViewPort::NxViewPort(QWidget *parent, Qt::WindowFlags flags)
    : NxViewPort(std::make_unique<NxImageLoader>(QFileInfo()), parent, flags)
{
}

NxViewPort::NxViewPort(std::unique_ptr<NxImageLoader> pageLoader, QWidget *parent, Qt::WindowFlags /*flags*/)
    : QGraphicsView()
    , doubleClickTarget(parent)
{
    // The main window's layout adopts the view; no scene is ever set.
    viewportRect = QRectF(rect());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    labels = std::make_unique<NxViewLabels>(this);
    connect(labels->noteBoard(), &NxNoteBoard::shownChanged, this, [this] { update(); });
    busyIndicator = new NxBusyIndicator(this);
    scaledPage = new NxScaledPage(this);
    connect(scaledPage, &NxScaledPage::ready, viewport(), qOverload<>(&QWidget::update));

    setAcceptDrops(true);
    setObjectName("NxViewPort");
    setStyleSheet("QGraphicsView{border-style: none; background-color: #f0f0f0;}");
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);

    readSettings();

    setLoader(pageLoader.release());
}

NxViewPort::~NxViewPort()
{
    QSettings settings;
    settings.setValue("NxViewPort/resetMatrix", keepsZoom());
    settings.setValue("NxViewPort/hideOverview", hideOverview);

    // The loader stops and joins its thread before the view goes away.
    delete loader;
    loader = nullptr;
    labels.reset();
}

void NxViewPort::setLoader(NxImageLoader *newLoader)
{
    delete loader;
    loader = newLoader;
    // The old loader's work ended with it.
    busyIndicator->setBusy(false);
    if (!loader)
        return;
    connect(loader, &NxImageLoader::updateImageSignal, this, &NxViewPort::setImage);
    connect(loader, &NxImageLoader::updateInfoSignal, this, &NxViewPort::setInfo);
    connect(loader, &NxImageLoader::unreadablePageSignal, this, &NxViewPort::showUnreadable);
    connect(loader, &NxImageLoader::busySignal, busyIndicator, &NxBusyIndicator::setBusy);
}

void NxViewPort::readSettings()
{
    if (loader)
        loader->loadSettings();

    QSettings settings;
    // The key holds the check mark of "Keep Zoom" (the window shows it from
    // the key too), so a missing or false key fits every new image.
    resetMatrix = !settings.value("NxViewPort/resetMatrix", false).toBool();
    hideOverview = settings.value("NxViewPort/hideOverview", false).toBool();
}

bool NxViewPort::event(QEvent *e)
{
    // Input goes straight to our handlers: the scroll area would otherwise
    // use arrow keys and the wheel for scrolling a scene we do not have.
    switch (e->type()) {
    case QEvent::KeyPress:
        // Page-wise moves belong to the page whatever tool is active.
        if (NxPageKeys::pressed(static_cast<QKeyEvent *>(e), *this))
            return true;
        return QWidget::event(e);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return QWidget::event(e);
    default:
        return QGraphicsView::event(e);
    }
}

bool NxViewPort::viewportEvent(QEvent *e)
{
    // The mouse is over the viewport, the child that shows the page; the
    // zoom keys need to know where.
    switch (e->type()) {
    case QEvent::MouseMove:
        mousePos = static_cast<QMouseEvent *>(e)->position();
        break;
    case QEvent::Enter:
        mousePos = static_cast<QEnterEvent *>(e)->position();
        break;
    case QEvent::Leave:
        mousePos = QPointF(-1, -1);
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(e);
}

// ---------------------------------------------------------------- transforms

bool NxViewPort::zoomedImageFits() const
{
    // Position counts as well as size: an image smaller than the widget but pushed over an edge
    // does not fit and can still be dragged.
    return viewportRect.contains(worldMatrix.mapRect(imgViewRect));
}

QTransform NxViewPort::getScaledImageMatrix() const
{
    return NxPagePlacement::fitted(size(), imgRect);
}

void NxViewPort::updateImageMatrix()
{
    const QRectF oldRect = imgViewRect;
    const QTransform oldMatrix = imgMatrix;
    imgMatrix.reset();

    const int W = width();
    const int H = height();
    // Both rectangles start at (0, 0), so this compares sizes. An image that fits is centred
    // unscaled, never enlarged: 400 x 300 in 800 x 600 moves by (200, 150).
    if (viewportRect.contains(imgRect))
        imgMatrix.translate(float(W - img.width()) * 0.5, float(H - img.height()) * 0.5);
    else
        imgMatrix = getScaledImageMatrix();

    imgViewRect = imgMatrix.mapRect(imgRect);

    // The user has zoomed: keep the same part of the image at the same zoom on screen.
    if (worldMatrix.m11() != 1 && imgMatrix.m11() != 0) {
        // If the fit grows from 0.4 to 0.5, f is 0.8 and a zoom of 2 becomes 1.6, so the scale on
        // screen stays 0.8. The translation then puts the image's top left corner back where the
        // old matrices had it.
        const float f = float(oldMatrix.m11() / imgMatrix.m11());
        worldMatrix.scale(f, f);
        worldMatrix.translate(oldRect.x() / f - imgViewRect.x(), oldRect.y() / f - imgViewRect.y());
    }
}

void NxViewPort::setImage(QImage newImg)
{
    // The page left behind may be the last holder of hundreds of megabytes;
    // handing them back takes the interface thread tens of milliseconds.
    NxDisposal::later(std::move(img));
    img = newImg;
    scaledPage->clear();
    const QRectF oldImgRect = imgRect;
    imgRect = QRectF(0, 0, img.width(), img.height());

    qCDebug(lcView) << "channel: " << int(img.format());

    if (resetMatrix || imgRect != oldImgRect)
        worldMatrix.reset();

    updateImageMatrix();

    emit windowTitleSignal("Glyphmark", QString::asprintf("%i x %i", img.width(), img.height()));

    unreadable.clear();
    unreadableWhy.clear();
    labels->pageChanged();

    update();
}

void NxViewPort::showUnreadable(QString path, QString problem)
{
    NxViewPort::setImage(NxUnreadablePage::draw(path, problem));
    unreadable = path;
    unreadableWhy = problem;
}

void NxViewPort::saveXML()
{
}

void NxViewPort::updateRotationEnabled()
{
}

void NxViewPort::zoom(float factor, QPointF center)
{
    if (img.isNull())
        return;

    const qreal m = worldMatrix.m11();
    // The placement of imgMatrix is the smallest view.
    if (m == 1 && factor < 1)
        return;
    if (factor * m < 1) {
        resetView();
        return;
    }
    // Never beyond 5000%; the step that crosses the limit is still taken.
    if (imgMatrix.m11() * m > 50 && factor > 1)
        return;

    zoomAbout(factor, center);

    showZoom();
    changeCursor();
    update();

    if (altMod)
        emit sendTransformSignal(worldMatrix, imgMatrix);
}

void NxViewPort::controlImagePosition(float lb, float ub)
{
    if (lb == -1)
        lb = float(viewportRect.width() * 0.5);
    if (ub == -1)
        ub = float(viewportRect.height() * 0.5);
    NxPagePlacement::keepEdges(worldMatrix, imgViewRect, size(), lb, ub);
}

void NxViewPort::zoomAbout(float factor, QPointF center)
{
    NxPagePlacement::zoom(worldMatrix, imgViewRect, size(), viewportRect.center() - viewportRect.topLeft(), factor,
                          center);
}

void NxViewPort::centerImage()
{
    NxPagePlacement::centre(worldMatrix, imgViewRect, size());
}

// Moves the image by delta, given in units before the zoom, so callers divide screen distances by
// it. An axis on which the whole image fits does not move.
void NxViewPort::moveView(QPointF delta)
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    if (width() > r.width())
        delta.setX(0);
    if (height() > r.height())
        delta.setY(0);

    worldMatrix.translate(delta.x(), delta.y());
    controlImagePosition(-1, -1);

    qCDebug(lcView) << "moving view: " << delta;
    update();
}

// A step of the arrow keys is an eighth of what the view shows, so that it
// covers the same part of the screen at every zoom; moveView takes units
// before the zoom.
void NxViewPort::shiftLeft()
{
    moveView(QPointF(float(width() * shiftStep / worldMatrix.m11()), 0));
}

void NxViewPort::shiftRight()
{
    moveView(QPointF(float(-width() * shiftStep / worldMatrix.m11()), 0));
}

void NxViewPort::shiftUp()
{
    moveView(QPointF(0, float(height() * shiftStep / worldMatrix.m11())));
}

void NxViewPort::shiftDown()
{
    moveView(QPointF(0, float(-height() * shiftStep / worldMatrix.m11())));
}

// A page-wise move keeps a tenth of the last screen in sight, as a reader
// scrolls a document, and stops where the page's edge meets the view's.
void NxViewPort::pageDown()
{
    const double step = NxPagePlacement::pageStep(worldMatrix, imgViewRect, height(), true);
    moveView(QPointF(0, float(-step / worldMatrix.m11())));
}

void NxViewPort::pageUp()
{
    const double step = NxPagePlacement::pageStep(worldMatrix, imgViewRect, height(), false);
    moveView(QPointF(0, float(step / worldMatrix.m11())));
}

QPointF NxViewPort::zoomCentre() const
{
    // The keys zoom around the mouse while it is over the page, so that the
    // part looked at stays under it; elsewhere (a menu, the panels) around
    // the middle of the view.
    if (mousePos.x() < 0 || !rect().contains(mousePos.toPoint()))
        return QPointF(-1, -1);
    if (!worldMatrix.mapRect(imgViewRect).contains(mousePos))
        return QPointF(-1, -1);
    return mousePos;
}

void NxViewPort::zoomIn()
{
    zoom(1.1f, zoomCentre());
}

void NxViewPort::zoomOut()
{
    zoom(0.9f, zoomCentre());
}

void NxViewPort::resetView()
{
    worldMatrix.reset();
    showZoom();
    changeCursor();
    update();

    if (altMod)
        emit sendTransformSignal(worldMatrix, imgMatrix);
}

void NxViewPort::fullView()
{
    // The reset makes the factor below absolute instead of multiplying the present zoom. With a
    // fit of 0.4 the factor is 2.5, and one image pixel covers one widget pixel.
    worldMatrix.reset();
    zoom(float(1 / imgMatrix.m11()), QPointF(-1, -1));
    showZoom();
    changeCursor();
    update();
}

void NxViewPort::showZoom()
{
    const QString text =
        QString::asprintf("%.1f%%", worldMatrix.m11() * imgMatrix.m11() * 100);
    labels->zoom()->setText(text, 3000);
    update();
}

void NxViewPort::changeCursor()
{
    // The open hand appears only when there is something to drag, by the same test as in
    // mousePressEvent().
    if (worldMatrix.m11() > 1 && !zoomedImageFits())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

QRect NxViewPort::initialWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect rect =
        NxPagePlacement::initialWindow(screen ? screen->geometry() : QRect(), img.isNull() ? QSize() : img.size());
    qCDebug(lcView) << "window rect: " << rect;
    return rect;
}

void NxViewPort::resizeEvent(QResizeEvent *e)
{
    // The order matters: updateImageMatrix() reads viewportRect, centerImage() closes gaps that
    // the new size opened, and the cursor depends on the outcome of both.
    viewportRect = QRectF(0, 0, width(), height());
    updateImageMatrix();
    centerImage();
    changeCursor();
    QGraphicsView::resizeEvent(e);
}

void NxViewPort::toggleResetMatrix()
{
    resetMatrix = !resetMatrix;
}

void NxViewPort::toggleShowOverview()
{
    hideOverview = !hideOverview;
    update();
}

// ---------------------------------------------------------------- input

void NxViewPort::mousePressEvent(QMouseEvent *e)
{
    grabPage(e->position());
    QWidget::mousePressEvent(e);
}

void NxViewPort::mouseMoveEvent(QMouseEvent *e)
{
    dragPage(e->position(), e->buttons());
    QWidget::mouseMoveEvent(e);
}

void NxViewPort::mouseReleaseEvent(QMouseEvent *e)
{
    releasePage();
    QWidget::mouseReleaseEvent(e);
}

void NxViewPort::grabPage(QPointF pos)
{
    if (worldMatrix.m11() > 1 && !zoomedImageFits()) {
        setCursor(Qt::ClosedHandCursor);
        pageGrab.grab(pos, overview.holds(pos) && !hideOverview, worldMatrix.m11(), overview.scale());
    }
}

void NxViewPort::dragPage(QPointF pos, Qt::MouseButtons buttons)
{
    const qreal m = worldMatrix.m11();
    if (m > 1 && buttons == Qt::LeftButton) {
        const bool onOverview = overview.holds(pos) && !hideOverview;
        moveView(pageGrab.drag(pos, onOverview, m, getScaledImageMatrix().m11() / imgMatrix.m11(), overview.scale()));
        if (altMod)
            emit sendTransformSignal(worldMatrix, imgMatrix);
    }
}

void NxViewPort::releasePage()
{
    if (worldMatrix.m11() > 1 && !zoomedImageFits())
        setCursor(Qt::OpenHandCursor);
}

void NxViewPort::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (doubleClickTarget)
        QCoreApplication::sendEvent(doubleClickTarget, e);
}

void NxViewPort::wheelEvent(QWheelEvent *e)
{
    // A purely horizontal scroll carries no zoom request.
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    // A usual wheel notch is 120: forward gives 0.9 and zooms out, backward gives 1.1 and zooms
    // in. A forward delta of 1200 or more makes the factor zero or negative, which zoom() turns
    // into the fitted view or ignores if it is already shown.
    zoom(1.0f - float(delta) / 1200.0f, e->position());
}

void NxViewPort::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Alt)
        altMod = true;
    if (e->key() == Qt::Key_Escape)
        update();
    QWidget::keyPressEvent(e);
}

void NxViewPort::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Alt)
        altMod = false;
    QWidget::keyReleaseEvent(e);
}

void NxViewPort::leaveEvent(QEvent *e)
{
    // Alt may be released while another window has the keyboard, and that release would not arrive
    // here; without this the view could go on sending signals.
    altMod = false;
    QGraphicsView::leaveEvent(e);
}

// Drags and drops belong to the main window: leaving them unaccepted lets
// them travel on to it.
void NxViewPort::dragEnterEvent(QDragEnterEvent *e)
{
    e->ignore();
}

void NxViewPort::dragMoveEvent(QDragMoveEvent *e)
{
    e->ignore();
}

void NxViewPort::dragLeaveEvent(QDragLeaveEvent *e)
{
    e->ignore();
}

void NxViewPort::dropEvent(QDropEvent *e)
{
    e->ignore();
}

// ---------------------------------------------------------------- painting

void NxViewPort::paintEvent(QPaintEvent *e)
{
    {
        QPainter painter(viewport());
        painter.setWorldTransform(worldMatrix);

        if (worldMatrix.m11() * imgMatrix.m11() <= 2)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);

        draw(&painter);

        painter.setWorldMatrixEnabled(false);

        if (worldMatrix.m11() > 1 && !zoomedImageFits())
            drawOverview(&painter);

        labels->paint(&painter, !img.isNull());
    }
    // Our painter has ended: the viewport accepts only one at a time.
    QGraphicsView::paintEvent(e);
}

void NxViewPort::draw(QPainter *painter)
{
    // imgViewRect already contains imgMatrix and the painter carries worldMatrix, so both
    // transforms apply. When no matching scaled copy is there, the image itself is drawn.
    if (!scaledPage->draw(painter, imgViewRect, img))
        painter->drawImage(imgViewRect, img, imgRect);
}

void NxViewPort::drawOverview(QPainter *painter)
{
    if (img.isNull() || hideOverview)
        return;
    NxOverview::Page page;
    page.image = &img;
    page.imgRect = imgRect;
    page.imgMatrix = imgMatrix;
    page.worldMatrix = worldMatrix;
    page.fitted = getScaledImageMatrix();
    page.viewportRect = viewportRect;
    page.widget = QSizeF(width(), height());
    overview.paint(painter, page);
}

// ---------------------------------------------------------------- printing

void NxViewPort::printImage()
{
    NxPagePrint::print(img, this);
}

void NxViewPort::printPage(QPainter *painter) const
{
    NxPagePrint::paint(painter, img);
}

// ---------------------------------------------------------------- peers

void NxViewPort::tcpSetTransforms(QTransform newWorldMatrix, QTransform newImgMatrix)
{
    // Emits nothing in return, so two views that feed each other do not echo a change back and
    // forth.
    worldMatrix = newWorldMatrix;
    imgMatrix = newImgMatrix;
    update();
}

void NxViewPort::tcpSetWindowRect(QRect rect)
{
    setGeometry(rect);
}

void NxViewPort::tcpSynchronize()
{
    // Sent whether or not Alt is held, unlike the signals that follow user input.
    emit sendTransformSignal(worldMatrix, imgMatrix);
}

void NxViewPort::tcpLoadFile(qint16 idx, QString filename)
{
    // A file name takes precedence over idx. Otherwise 1 and -1 step to the next and previous
    // page, and the two qint16 extremes mean last and first, the same values the navigation
    // methods below emit. Any other number goes to the loader as a position, so 1 and -1 cannot be
    // used as positions here.
    if (!filename.isEmpty()) {
        loadFile(QFileInfo(filename), true);
        return;
    }

    switch (idx) {
    case 1:
        loadNextFile();
        break;
    case 32767:
        loadLast();
        break;
    case -32768:
        loadFirst();
        break;
    case -1:
        loadPrevFile();
        break;
    default:
        if (loader)
            loader->loadFileAt(idx);
        break;
    }
}

// ---------------------------------------------------------------- labels

void NxViewPort::setTitleLabel(QString title, int /*time*/)
{
    labels->title()->setText(title, -1);
}

void NxViewPort::setInfo(QString msg, int time, int location)
{
    labels->show(msg, time, location);
    update();
}

void NxViewPort::setNote(const QString &msg, int time, NxNoteBoard::Weight weight)
{
    labels->noteBoard()->post(msg, time, weight);
    update();
}

void NxViewPort::setStandingNote(const QString &msg)
{
    labels->noteBoard()->setStanding(msg);
    update();
}

// ---------------------------------------------------------------- navigation

void NxViewPort::loadFile(QFileInfo file, bool updateFolder)
{
    qCDebug(lcView) << "viewport thread id: " << QThread::currentThreadId();
    // The page on screen is stored before the image changes.
    saveXML();
    if (loader)
        loader->load(file, updateFolder);
}

void NxViewPort::reloadFile()
{
    saveXML();
    // The loader's relative navigation by 0 reloads the current entry.
    if (loader)
        loader->loadFile(0);
}

void NxViewPort::loadNextFile()
{
    step(&NxImageLoader::nextFile, 1);
}

void NxViewPort::loadPrevFile()
{
    step(&NxImageLoader::previousFile, -1);
}

void NxViewPort::loadFirst()
{
    step(&NxImageLoader::firstFile, -32768);
}

void NxViewPort::loadLast()
{
    step(&NxImageLoader::lastFile, 32767);
}

void NxViewPort::step(void (NxImageLoader::*go)(), qint16 op)
{
    saveXML();
    if (loader)
        (loader->*go)();
    if (altMod)
        emit sendNewFileSignal(op);
}

// ---------------------------------------------------------------- rotation

void NxViewPort::rotateCW()
{
    // The loader does the turning and the view's matrices stay as they are. Angles are in degrees,
    // positive for clockwise.
    if (loader)
        loader->rotateImage(90.0);
}

void NxViewPort::rotateCCW()
{
    if (loader)
        loader->rotateImage(-90.0);
}

void NxViewPort::rotate180()
{
    if (loader)
        loader->rotateImage(180.0);
}

} // namespace mrk
