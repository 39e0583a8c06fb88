/*
 * Caches which regions of a page differ from its reference text, as one flag per region plus a
 * total, and draws that total as a note. Readers go through refresh(), which recomputes only when
 * the page is dirty and not deferred. A page newly set with a text starts out deferred, so its
 * first paint shows no marks; that paint queues a zero-delay timer, which finds them and asks for
 * a repaint if there are some.
 */
#include "view/NxWordMarks.h"

#include "document/NxPageDocument.h"
#include "gttool/NxTextAlignment.h"
#include "panels/NxPageAlignment.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace mrk {

void NxWordMarks::setDocument(const NxPageDocument *document)
{
    doc = document;
    dirty = true;
    flags.clear();
    differs = 0;
    deferred = doc && doc->referenceText().hasText();
    scheduled = false;
    // Outdates a timer still queued for the previous page, which then returns before touching this
    // page's state.
    ++arrivals;
}

void NxWordMarks::invalidate()
{
    dirty = true;
    // An edit, a pick: the page is past its arrival.
    deferred = false;
}

void NxWordMarks::refresh()
{
    // While deferred, dirty stays set: count() gives 0 for now and the search is still done later.
    if (!dirty || deferred)
        return;
    dirty = false;
    flags.clear();
    differs = 0;
    if (!doc || !doc->referenceText().hasText())
        return;
    const NxTextAlignment &alignment = NxPageAlignment::of(*doc);
    flags.assign(size_t(doc->regionCount()), false);
    for (const NxTextAlignment::Mismatch &m : alignment.mismatches()) {
        if (m.region >= 0 && m.region < int(flags.size()))
            flags[size_t(m.region)] = true;
    }
    // Counts mismatches, not flags: one whose region index is out of range adds to the total but
    // marks no region.
    differs = int(alignment.mismatches().size());
}

const std::vector<bool> &NxWordMarks::differing(QWidget *shownOn)
{
    if (deferred && !shownOn)
        deferred = false;
    if (deferred && !scheduled) {
        scheduled = true;
        // Runs once the paint under way is on screen; a page left meanwhile
        // is another document, and its marks are no longer asked for.
        QTimer::singleShot(0, shownOn, [this, shownOn, arrival = arrivals] {
            if (arrival != arrivals)
                return;
            scheduled = false;
            // An edit made in the meantime has already ended the wait.
            if (!deferred)
                return;
            deferred = false;
            refresh();
            if (differs > 0)
                shownOn->update();
        });
    }
    refresh();
    return flags;
}

int NxWordMarks::count()
{
    refresh();
    return differs;
}

QString NxWordMarks::note()
{
    const int n = count();
    if (n == 0)
        return QString();
    return n == 1 ? QCoreApplication::translate("NxWordMarks", "1 word differs from the text")
                  : QCoreApplication::translate("NxWordMarks", "%1 words differ from the text").arg(n);
}

QRect NxWordMarks::noteRect(const QRect &rect)
{
    const QString text = note();
    if (text.isEmpty())
        return QRect();
    // With rect.right() at 799 and a text 150 wide, the box is 166 wide and starts at x = 799 -
    // 166 - 8 = 625.
    const QFontMetrics metrics{QFont()};
    const QSize size(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    return QRect(rect.right() - size.width() - 8, rect.top() + 8, size.width(), size.height());
}

void NxWordMarks::paintNote(QPainter *painter, const QRect &rect)
{
    const QRect box = noteRect(rect);
    if (box.isEmpty())
        return;
    painter->save();
    // The box is in widget pixels, so a zoom or scroll set on the painter must not move it.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Has to be the font noteRect() measured with, or the text would not fit its box.
    painter->setFont(QFont());
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(155, 0, 0, 215));
    painter->drawRoundedRect(box, 4, 4);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, note());
    painter->restore();
}

} // namespace mrk
