#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace mrk {

// The saves of ground-truth files that are asked for and not yet written,
// per file. A page read while a save of its file is pending would show the
// old page; a read that began before a save was asked for is out of date.
// Thread-safe: saves are asked for in the interface thread, written in the
// writer thread and looked at by the loader thread and its readers.
class NxSaveTracker
{
public:
    struct State {
        int pending = 0;          // asked for, not yet written
        quint64 generation = 0;   // saves ever asked for
    };

    void begin(const QString& path);
    void end(const QString& path);
    State state(const QString& path) const;

private:
    mutable QMutex lock;
    QHash<QString, State> states;
};

} // namespace mrk
