#include "view/NxHoverNote.h"

#include "gttool/NxContentType.h"
#include "gttool/NxGtRegion.h"
#include "widgets/NxInfoLabel.h"

#include <QCoreApplication>
#include <QWidget>

namespace mrk {

NxHoverNote::NxHoverNote(NxInfoLabel *label, QWidget *view, QWidget *surface)
    : label(label), view(view), surface(surface)
{
}

void NxHoverNote::follow(const NxGtRegion *r)
{
    const QString text = r ? (r->tableFlag > 0 ? tr("Table: ") : QString()) + NxContentType::of(r->contentType).shownName()
                           : QString();
    if (r && (text != shown || label->isHidden())) {
        const QRect before = label->isHidden() ? QRect() : label->drawnArea();
        label->setText(text, -1);
        repaint(before, text);
    } else if (!r && !label->isHidden()) {
        const QRect before = label->drawnArea();
        label->stop();
        repaint(before, QString());
    }
    shown = text;
}

void NxHoverNote::repaint(const QRect &before, const QString &text)
{
    // The note sits in the bottom right corner; a text of the same length
    // may keep the old text's place, so everything from either box to the
    // corner is repainted, with a pixel of slack for rounding. The regions
    // under it come from the region layer, so this is a copy of a strip.
    QRect area = before;
    if (!text.isEmpty())
        area |= label->areaFor(text);
    if (area.isEmpty())
        return;
    area.setBottomRight(QPoint(view->width() - 1, view->height() - 1));
    surface->update(area.adjusted(-2, -2, 0, 0));
}

} // namespace mrk
