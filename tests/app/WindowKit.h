#pragma once

// Mouse gestures sent to the real widgets of the annotation window, as a
// hand would make them, for the end-to-end tests.

#include "gttool/NxGtRegion.h"
#include "loader/NxImageLoader.h"

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QMouseEvent>
#include <QPolygonF>
#include <QWidget>

#include <algorithm>

namespace {

inline void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget *w, QPointF pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void doubleClick(QWidget *w, QPointF pos)
{
    click(w, pos);
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// A drag in several steps, as a hand would make it.
inline void drag(QWidget *w, const QList<QPointF> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(w, QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i < path.size(); ++i)
        sendMouse(w, QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, path.last(), Qt::LeftButton, Qt::NoButton, modifiers);
}

inline QPolygonF polygonOf(const mrk::NxGtRegion &r)
{
    QPolygonF p;
    for (const NxVector &v : r.polygon)
        p << QPointF(v.x, v.y);
    return p;
}

// The loader's notes as the test's thread receives them. A QSignalSpy on the
// loader would record them in the loader's thread while the test reads them.
class NoteLog : public QObject
{
public:
    explicit NoteLog(mrk::NxImageLoader *loader)
    {
        connect(loader, &mrk::NxImageLoader::updateInfoSignal, this, [this](const QString &note) { notes << note; });
    }
    bool has(const QString &part) const
    {
        return std::any_of(notes.begin(), notes.end(), [&part](const QString &note) { return note.contains(part); });
    }
    const QStringList &all() const { return notes; }

private:
    QStringList notes;
};

} // namespace
