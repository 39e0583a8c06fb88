/*
 * Asks for a printer and, on acceptance, hands a painter on it to paint, which scales and draws
 * the image.
 */
#include "view/NxPagePrint.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace mrk {

void NxPagePrint::print(const QImage &img, QWidget *parent)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(tr("Print Document"));
    if (!img.isNull())
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);

    if (dialog.exec() == QDialog::Accepted) {
        QPainter painter(&printer);
        paint(&painter, img);
        painter.end();
    }
}

void NxPagePrint::paint(QPainter *painter, const QImage &img)
{
    // Without an image there is no rectangle to map the page onto.
    if (!painter || img.isNull())
        return;

    const QRect r = painter->viewport();
    QSize size = img.size();
    // A 2000x1000 image in an 800x1000 viewport scales to 800x400. The viewport takes that size
    // and the window the image's own, so drawing at (0, 0) in image pixels fills it.
    size.scale(r.size(), Qt::KeepAspectRatio);
    painter->setViewport(r.x(), r.y(), size.width(), size.height());
    painter->setWindow(img.rect());
    painter->drawImage(0, 0, img);
}

} // namespace mrk
