/*
 * Renders an error page in memory: a pale sheet with a red frame, the file's name in bold and the
 * problem text below it.
 */
#include "view/NxUnreadablePage.h"

#include "nxcore/NxRawName.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace mrk {

QImage NxUnreadablePage::draw(const QString &path, const QString &problem)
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
    // Just the last part of path is shown, without its folders.
    const QString name = NxRawName::display(QFileInfo(path).fileName());
    // A file name may have no spaces, so it may break at any character; its box spans y 200 to
    // 360.
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 160), Qt::AlignCenter | Qt::TextWrapAnywhere,
                     tr("%1 cannot be shown").arg(name));
    QFont body = title;
    body.setPixelSize(28);
    body.setBold(false);
    painter.setFont(body);
    // Starts at y 400, 40 pixels below the name's box.
    painter.drawText(inner.adjusted(0, 200, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, problem);
    return page;
}

} // namespace mrk
