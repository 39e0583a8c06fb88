#include "view/NxViewPort.h"

#include "loader/NxImageLoader.h"
#include "nxcore/NxDisposal.h"
#include "nxcore/NxRawName.h"
#include "view/NxBusyIndicator.h"
#include "view/NxScaledPage.h"
#include "view/NxViewLogging.h"
#include "widgets/NxInfoLabel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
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

    infoLabel = new NxInfoLabel(this, QString(), 0);
    notes = new NxNoteBoard(infoLabel, this);
    connect(notes, &NxNoteBoard::shownChanged, this, [this] { update(); });
    zoomLabel = new NxInfoLabel(this, QString(), 1);
    titleLabel = new NxInfoLabel(this, QString(), 2);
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
    delete infoLabel;
    delete zoomLabel;
    delete titleLabel;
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
        if (pageKey(static_cast<QKeyEvent *>(e)))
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

bool NxViewPort::pageKey(QKeyEvent *e)
{
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_PageDown:
        if (!plain)
            return false;
        pageDown();
        return true;
    case Qt::Key_PageUp:
        if (!plain)
            return false;
        pageUp();
        return true;
    case Qt::Key_Space:
        if (plain)
            pageDown();
        else if (shift)
            pageUp();
        else
            return false;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- transforms

bool NxViewPort::zoomedImageFits() const
{
    return viewportRect.contains(worldMatrix.mapRect(imgViewRect));
}

QTransform NxViewPort::getScaledImageMatrix() const
{
    const int W = width();
    const int H = height();
    const float r = float(W) / float(H);

    float s = 1;
    if (imgRect.width() != 0 && imgRect.height() != 0) {
        if (float(imgRect.width() / imgRect.height()) > r)
            s = float(W / imgRect.width());
        else
            s = float(H / imgRect.height());
    }

    QTransform T;
    // A collapsed widget gives no scale to divide by; keep the image unscaled.
    if (s <= 0)
        return T;
    T.scale(s, s);
    const QRectF q = T.mapRect(imgRect);
    T.translate((W - q.width()) * 0.5 / s, (H - q.height()) * 0.5 / s);
    return T;
}

void NxViewPort::updateImageMatrix()
{
    const QRectF oldRect = imgViewRect;
    const QTransform oldMatrix = imgMatrix;
    imgMatrix.reset();

    const int W = width();
    const int H = height();
    if (viewportRect.contains(imgRect))
        imgMatrix.translate(float(W - img.width()) * 0.5, float(H - img.height()) * 0.5);
    else
        imgMatrix = getScaledImageMatrix();

    imgViewRect = imgMatrix.mapRect(imgRect);

    // The user has zoomed: keep the same part of the image at the same zoom on screen.
    if (worldMatrix.m11() != 1 && imgMatrix.m11() != 0) {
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
    notes->pageChanged();
    zoomLabel->stop();
    titleLabel->stop();

    update();
}

QImage NxViewPort::unreadablePage(const QString &path, const QString &problem)
{
    // An A4 page at 100 dpi, so that it fits the view as a page would.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(QColor(250, 246, 240));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 60, 40), 6));
    painter.drawRect(page.rect().adjusted(20, 20, -20, -20));
    QFont title = painter.font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(40, 40, 40));
    const QRect inner = page.rect().adjusted(80, 200, -80, -200);
    const QString name = NxRawName::display(QFileInfo(path).fileName());
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 160), Qt::AlignCenter | Qt::TextWrapAnywhere,
                     tr("%1 cannot be shown").arg(name));
    QFont body = title;
    body.setPixelSize(28);
    body.setBold(false);
    painter.setFont(body);
    painter.drawText(inner.adjusted(0, 200, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, problem);
    return page;
}

void NxViewPort::showUnreadable(QString path, QString problem)
{
    NxViewPort::setImage(unreadablePage(path, problem));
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

    const int W = width();
    const int H = height();
    bool recentre = false;
    if (center.x() == -1 || center.y() == -1) {
        center = QPointF(W * 0.5, H * 0.5);
    } else {
        // A zoomed image narrower (lower) than the widget stays centred on that axis.
        if (float(W) > factor * m * imgViewRect.width()) {
            recentre = true;
            center.setX(W * 0.5);
        }
        if (float(H) > imgViewRect.height() * m * factor) {
            recentre = true;
            center.setY(H * 0.5);
        }
    }

    int px = 0;
    int py = 0;
    worldMatrix.inverted().map(int(center.x()), int(center.y()), &px, &py);

    // The image point under the centre stays where it is.
    worldMatrix.translate(float(px - px * factor), float(py - py * factor));
    worldMatrix.scale(factor, factor);

    controlImagePosition(-1, -1);

    if (recentre && factor < 1)
        centerImage();

    showZoom();
    changeCursor();
    update();

    if (altMod)
        emit sendTransformSignal(worldMatrix, imgMatrix);
}

void NxViewPort::controlImagePosition(float lb, float ub)
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const qreal m = worldMatrix.m11();
    const int W = width();
    const int H = height();

    if (lb == -1)
        lb = float(viewportRect.width() * 0.5);
    if (ub == -1)
        ub = float(viewportRect.height() * 0.5);

    if (r.left() > lb && r.width() > W)
        worldMatrix.translate((lb - r.left()) / m, 0);
    if (r.top() > ub && r.height() > H)
        worldMatrix.translate(0, (ub - r.top()) / m);
    if (lb > r.left() + r.width() && r.width() > W)
        worldMatrix.translate((lb - (r.left() + r.width())) / m, 0);
    if (ub > r.top() + r.height() && r.height() > H)
        worldMatrix.translate(0, (ub - (r.top() + r.height())) / m);
}

void NxViewPort::centerImage()
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const qreal dx = worldMatrix.dx();
    const qreal dy = worldMatrix.dy();
    const qreal m = worldMatrix.m11();
    const qreal m22 = worldMatrix.m22();
    const int W = width();
    const int H = height();

    if (W > r.width())
        worldMatrix.translate(float((float((W - r.width()) * 0.5 - m * imgViewRect.left()) - dx) / m), 0);
    else if (r.left() > 0)
        worldMatrix.translate(-(r.left() / m), 0);
    else if (W > r.left() + r.width())
        worldMatrix.translate((W - (r.left() + r.width())) / m, 0);

    if (H > r.height())
        worldMatrix.translate(0, float((float((H - r.height()) * 0.5 - m22 * imgViewRect.top()) - dy) / m22));
    else if (r.top() > 0)
        worldMatrix.translate(0, -(r.top() / m22));
    else if (H > r.top() + r.height())
        worldMatrix.translate(0, (H - (r.top() + r.height())) / m22);
}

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
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const double step = std::min(height() * (1 - pageOverlap), std::max(0.0, r.bottom() - height()));
    moveView(QPointF(0, float(-step / worldMatrix.m11())));
}

void NxViewPort::pageUp()
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const double step = std::min(height() * (1 - pageOverlap), std::max(0.0, -r.top()));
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
    zoomLabel->setText(text, 3000);
    update();
}

void NxViewPort::changeCursor()
{
    if (worldMatrix.m11() > 1 && !zoomedImageFits())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

QRect NxViewPort::initialWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect();
    const QPoint c(qRound(s.width() / 2.0), qRound(s.height() / 2.0));

    QRect rect = QTransform().scale(0.5, 0.5).mapRect(s);
    if (!img.isNull() && img.width() < rect.width() && img.height() < rect.height())
        rect.setSize(img.size());
    rect.moveCenter(c);

    qCDebug(lcView) << "window rect: " << rect;
    return rect;
}

void NxViewPort::resizeEvent(QResizeEvent *e)
{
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
        posGrab = pos;
        if (overviewImgRect.contains(pos) && !hideOverview)
            panControl = float(-(1 / overviewSize) * worldMatrix.m11());
        else
            panControl = 1;
    }
}

void NxViewPort::dragPage(QPointF pos, Qt::MouseButtons buttons)
{
    const qreal m = worldMatrix.m11();
    if (m > 1 && buttons == Qt::LeftButton) {
        if (panControl != 1) {
            // The visible-part frame in the overview follows the mouse, so the
            // view moves the other way, scaled by the overview's size.
            if (overviewImgRect.contains(pos) && !hideOverview)
                panControl = float(m / (getScaledImageMatrix().m11() / imgMatrix.m11())
                                   * (-1 / overviewSize));
            else
                panControl = 0;
        }

        const QPointF delta = (pos - posGrab) / m * panControl;
        posGrab = pos;
        moveView(delta);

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

        infoLabel->draw(&painter);
        if (!img.isNull()) {
            zoomLabel->draw(&painter);
            titleLabel->draw(&painter);
        }
    }
    // Our painter has ended: the viewport accepts only one at a time.
    QGraphicsView::paintEvent(e);
}

void NxViewPort::draw(QPainter *painter)
{
    if (!scaledPage->draw(painter, imgViewRect, img))
        painter->drawImage(imgViewRect, img, imgRect);
}

void NxViewPort::drawOverview(QPainter *painter)
{
    if (img.isNull() || hideOverview)
        return;

    const float s = overviewSize;
    const QPointF origin = overviewOrigin(QSizeF(width() * s, height() * s));

    QTransform T;
    T.translate(origin.x(), origin.y());
    T.scale(s, s);
    const QTransform F = getScaledImageMatrix();

    overviewRect = T.mapRect(viewportRect);
    overviewImgRect = T.mapRect(F.mapRect(imgRect));
    overviewImgRect.adjust(1, 1, -1, -1);

    const QRectF visible = T.mapRect(F.mapRect(
        imgMatrix.inverted().mapRect(worldMatrix.inverted().mapRect(viewportRect))));

    const qreal opacity = painter->opacity();
    painter->setBrush(QColor(0, 0, 0, 127));
    painter->setPen(QColor(200, 200, 200, 255));
    painter->drawRect(overviewRect);

    painter->setOpacity(0.8);
    painter->drawImage(overviewImgRect, img, imgRect);
    painter->setOpacity(opacity);

    painter->setPen(QColor(Qt::darkRed));
    painter->drawRect(visible);
}

double NxViewPort::inkUnder(const QRectF &widgetRect) const
{
    // A grid of samples is enough to tell a margin from a block of text, and
    // costs the same for every page size.
    const QTransform toWidget = imgMatrix * worldMatrix;
    const QRectF part = toWidget.inverted().mapRect(widgetRect).intersected(imgRect);
    if (part.isEmpty())
        return 0;
    const int samples = 16;
    double ink = 0;
    for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
            const int x = std::clamp(int(part.left() + (i + 0.5) * part.width() / samples), 0, img.width() - 1);
            const int y = std::clamp(int(part.top() + (j + 0.5) * part.height() / samples), 0, img.height() - 1);
            ink += 255 - qGray(img.pixel(x, y));
        }
    }
    // Weighed by how much of the rectangle is page at all.
    const QRectF covered = toWidget.mapRect(part);
    return ink / (samples * samples) * covered.width() * covered.height()
           / (widgetRect.width() * widgetRect.height());
}

QPointF NxViewPort::overviewOrigin(const QSizeF &size)
{
    const double gap = 5;
    // The zoom and the hover text have the bottom corners of the view.
    const double labels = 45;
    const double right = width() - size.width() - gap;
    const double bottom = std::max(gap, height() - size.height() - labels);
    const QPointF corners[4] = {{right, gap}, {gap, gap}, {right, bottom}, {gap, bottom}};
    // While a button is held (a pan, a drag inside the overview) the
    // overview stays put: one that moved away under the mouse could not be used.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        double ink[4];
        int best = overviewCorner;
        for (int c = 0; c < 4; ++c) {
            ink[c] = inkUnder(QRectF(corners[c], size));
            if (ink[c] < ink[best])
                best = c;
        }
        // Only a clearly emptier corner is worth a jump.
        if (best != overviewCorner && ink[best] < 0.6 * ink[overviewCorner] - 1)
            overviewCorner = best;
    }
    return corners[overviewCorner];
}

// ---------------------------------------------------------------- printing

void NxViewPort::printImage()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Document"));
    if (!img.isNull())
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);

    if (dialog.exec() == QDialog::Accepted) {
        QPainter painter(&printer);
        printPage(&painter);
        painter.end();
    }
}

void NxViewPort::printPage(QPainter *painter) const
{
    // Without an image there is no rectangle to map the page onto.
    if (!painter || img.isNull())
        return;

    const QRect r = painter->viewport();
    QSize size = img.size();
    size.scale(r.size(), Qt::KeepAspectRatio);
    painter->setViewport(r.x(), r.y(), size.width(), size.height());
    painter->setWindow(img.rect());
    painter->drawImage(0, 0, img);
}

// ---------------------------------------------------------------- peers

void NxViewPort::tcpSetTransforms(QTransform newWorldMatrix, QTransform newImgMatrix)
{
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
    emit sendTransformSignal(worldMatrix, imgMatrix);
}

void NxViewPort::tcpLoadFile(qint16 idx, QString filename)
{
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
    titleLabel->setText(title, -1);
}

void NxViewPort::setInfo(QString msg, int time, int location)
{
    switch (location) {
    case 0:
        // Progress notes are never worth waiting for.
        notes->post(msg, time, time == -1 || time <= 1 ? NxNoteBoard::Weight::Passing : NxNoteBoard::Weight::Plain);
        break;
    case 1:
        zoomLabel->setText(msg, time);
        break;
    case 2:
        titleLabel->setText(msg, time);
        break;
    default:
        break;
    }
    update();
}

void NxViewPort::setNote(const QString &msg, int time, NxNoteBoard::Weight weight)
{
    notes->post(msg, time, weight);
    update();
}

void NxViewPort::setStandingNote(const QString &msg)
{
    notes->setStanding(msg);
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
    saveXML();
    if (loader)
        loader->nextFile();
    if (altMod)
        emit sendNewFileSignal(1);
}

void NxViewPort::loadPrevFile()
{
    saveXML();
    if (loader)
        loader->previousFile();
    if (altMod)
        emit sendNewFileSignal(-1);
}

void NxViewPort::loadFirst()
{
    saveXML();
    if (loader)
        loader->firstFile();
    if (altMod)
        emit sendNewFileSignal(-32768);
}

void NxViewPort::loadLast()
{
    saveXML();
    if (loader)
        loader->lastFile();
    if (altMod)
        emit sendNewFileSignal(32767);
}

// ---------------------------------------------------------------- rotation

void NxViewPort::rotateCW()
{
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
