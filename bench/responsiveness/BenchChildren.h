#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The figures measured in processes of their own: the program's start, and
// memory, whose peaks must be a process's own.
namespace bench {

// Starts program with args until it writes "first page painted" to standard
// error: the milliseconds from the start, -1 when it never does.
double startToFirstPaint(const QString &program, const QStringList &args, const QProcessEnvironment &environment);

// The child process of the memory figures: walks `pages` pages of folder and
// prints base, peak after the first page, resident after the second and the
// last page, and the decoded size of a page, in bytes.
int memoryChild(const QString &folder, int pages, int cacheMb, int reportFd);

// Runs self as the memory child: its five figures, none when it failed.
QList<qint64> runMemoryChild(const QString &self, const QString &folder, int pages, int cacheMb);

} // namespace bench
