#pragma once

#include "view/NxOverview.h"
#include "view/NxPageGrab.h"
#include "view/NxViewLabels.h"
#include "widgets/NxNoteBoard.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

class QPainter;

namespace mrk {

class NxBusyIndicator;
class NxImageLoader;
class NxInfoLabel;
class NxScaledPage;

// Shows the current page image under the user's zoom and pan. The widget is a
// QGraphicsView without a scene: it paints everything itself.
//
// Coordinates: image pixels go through imgMatrix (fit or centre the image)
// into view coordinates, and through worldMatrix (zoom and pan) into widget
// pixels. Both only scale uniformly and translate; the displayed zoom is
// worldMatrix.m11() * imgMatrix.m11().
class NxViewPort : public QGraphicsView
{
    Q_OBJECT

public:
    explicit NxViewPort(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // A view on the pages of a loader of the caller's kind, which the view owns.
    NxViewPort(std::unique_ptr<NxImageLoader> loader, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NxViewPort() override;

    // The loader the view owns; the main window opens folders and saves through it.
    NxImageLoader *getLoader() const { return loader; }
    // The check mark of "Keep Zoom": a next image of the same size keeps the zoom and pan.
    bool keepsZoom() const { return !resetMatrix; }

    virtual void draw(QPainter *painter);
    virtual void changeCursor();
    virtual void updateRotationEnabled();

    // factor: relative zoom step; center: widget pixels, (-1, -1) for the widget centre
    void zoom(float factor, QPointF center = QPointF(-1, -1));
    void updateImageMatrix();
    // Places the whole image fitted and centred into the widget.
    QTransform getScaledImageMatrix() const;
    // lb, ub: widget pixels an edge of a larger image may not pass; -1 for the centre lines
    void controlImagePosition(float lb = -1, float ub = -1);
    // Scales worldMatrix by factor around center (widget pixels; (-1, -1)
    // for the widget centre), within the limits of controlImagePosition.
    void zoomAbout(float factor, QPointF center);
    void centerImage();
    // delta: view units before the zoom
    void moveView(QPointF delta);
    void showZoom();
    void readSettings();
    void drawOverview(QPainter *painter);
    // Paints the image at the largest size that fits the painter's viewport,
    // anchored at its top-left corner; the print path uses it for the page.
    void printPage(QPainter *painter) const;
    // Panning by hand: a press at pos (widget pixels) grabs the zoomed page,
    // moves with the left button drag it along, a release lets it go.
    void grabPage(QPointF pos);
    void dragPage(QPointF pos, Qt::MouseButtons buttons);
    void releasePage();
    // Whether the zoomed image lies completely inside the widget.
    bool zoomedImageFits() const;
    // Whether Alt is held: every tool pans then.
    bool altHeld() const { return altMod; }
    // imgMatrix and worldMatrix, for the tools and overlays over the page.
    const QTransform &imageTransform() const { return imgMatrix; }
    const QTransform &zoomTransform() const { return worldMatrix; }
    // The notes shown in the centre, and the recent ones.
    NxNoteBoard *noteBoard() const { return labels->noteBoard(); }
    // The file shown as unreadable, empty while an image is shown.
    QString unreadablePath() const { return unreadable; }
    // What the unreadable page says is wrong with it.
    QString unreadableProblem() const { return unreadableWhy; }

signals:
    void sendTransformSignal(QTransform transform, QTransform imgTransform);
    // attr: the image size as "width x height"
    void windowTitleSignal(QString title, QString attr = QString());
    // op: 1 next, -1 previous, -32768 first, 32767 last
    void sendNewFileSignal(qint16 op, QString filename = QString());

public slots:
    virtual void setImage(QImage newImg);
    // In place of an image that cannot be read: a page saying what is wrong
    // with the file at path.
    virtual void showUnreadable(QString path, QString problem);
    virtual void saveXML();

    void shiftLeft();
    void shiftRight();
    void shiftUp();
    void shiftDown();
    // One screen down or up, less a tenth that stays in sight (PageDown, Space / PageUp, Shift+Space).
    void pageDown();
    void pageUp();
    void zoomIn();
    void zoomOut();
    void rotateCW();
    void rotateCCW();
    void rotate180();
    void resetView();
    QRect initialWindow();
    void fullView();
    void printImage();
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void toggleResetMatrix();
    void toggleShowOverview();

    void tcpSetTransforms(QTransform worldMatrix, QTransform imgMatrix);
    void tcpSetWindowRect(QRect rect);
    void tcpSynchronize();
    void tcpLoadFile(qint16 idx, QString filename);

    // time is not used: the title stays until replaced or hidden
    void setTitleLabel(QString title, int time = -1);
    // time: milliseconds, -1 until replaced; location: 0 centre, 1 bottom left, 2 bottom right
    void setInfo(QString msg, int time = 3000, int location = 0);
    // A centre note of the given weight (see NxNoteBoard); time as for setInfo.
    void setNote(const QString &msg, int time, NxNoteBoard::Weight weight);
    // A note shown whenever no other is, until set empty.
    void setStandingNote(const QString &msg);

    void loadFile(QFileInfo file, bool updateFolder = true);
    virtual void reloadFile();
    void loadNextFile();
    void loadPrevFile();
    void loadFirst();
    void loadLast();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    // Where the zoom keys zoom around: the mouse while it is over the page,
    // otherwise (-1, -1), the middle of the view.
    QPointF zoomCentre() const;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

    // Takes ownership of newLoader (which may be null), deleting the previous
    // one, and connects its image and info notes to the view.
    void setLoader(NxImageLoader *newLoader);

    bool resetMatrix = true;     // true: every new image is fitted ("Keep Zoom" unticked)
    bool hideOverview = false;
    bool altMod = false;         // Alt is held: zoom, pan and navigation are announced to peers
    QImage img;
    QString unreadable;          // the file img stands in for when it could not be read
    QString unreadableWhy;
    QTransform imgMatrix;        // image coordinates to view coordinates
    QTransform worldMatrix;      // view coordinates to widget pixels (zoom and pan)
    QRectF imgViewRect;          // imgRect in view coordinates
    QRectF viewportRect;         // (0, 0, widget width, widget height)
    QRectF imgRect;              // (0, 0, image width, image height)
    NxImageLoader *loader = nullptr;
    // The notes in the centre, the zoom level and the title or hover text.
    std::unique_ptr<NxViewLabels> labels;
    NxBusyIndicator *busyIndicator = nullptr; // while a load takes long
    NxScaledPage *scaledPage = nullptr; // the page at the size shown
    NxPageGrab pageGrab;
    NxOverview overview;
    QPointF mousePos = QPointF(-1, -1); // widget pixels while the mouse is over the view, else (-1, -1)
    static constexpr double shiftStep = 0.125;  // of the view, per arrow key

private:
    // A step of the loader through the folder (go), saving first; op as in
    // sendNewFileSignal, for the peers while Alt is held.
    void step(void (NxImageLoader::*go)(), qint16 op);

    // Receives the double clicks; the base view is made without a parent, so
    // the constructor's parent is kept here.
    QPointer<QWidget> doubleClickTarget;
};

} // namespace mrk
