/*
 * Takes the figures that need a process of their own: the time from a program's start to its first
 * painted page, and resident memory while pages are walked. runMemoryChild() starts the given
 * program with --memory and reads back one line of five numbers in the form memoryChild() writes.
 * The order and count of those numbers are a contract between the two and have to change together.
 */
#include "BenchChildren.h"

#include "BenchProbe.h"
#include "BenchRun.h"
#include "BenchWindow.h"

#include "loader/NxLoader.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace bench {

double startToFirstPaint(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    // waitForReadyRead() waits for the channel read: the trace line comes on standard error.
    child.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    QByteArray said;
    double at = -1;
    while (clock.elapsed() < 30000 && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(1000);
        // Gathered over all reads, since the trace line can arrive in pieces. A child that ends
        // early, or 30 seconds without the line, leaves at -1.
        said += child.readAllStandardError();
        if (said.contains("first page painted")) {
            at = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    child.kill();
    child.waitForFinished();
    return at;
}

int memoryChild(const QString &folder, int pages, int cacheMb, int reportFd)
{
    setCache(cacheMb);
    const qint64 base = residentBytes();
    BenchWindow window;
    QStringList names = QDir(folder).entryList({"page-*"}, QDir::Files, QDir::Name);
    if (!window.open(QDir(folder).filePath(names.value(0))))
        return 1;
    window.loader()->waitForIdle();
    const qint64 peakOne = peakResidentBytes();
    QImageReader header(QDir(folder).filePath(names.value(0)));
    // Four bytes a pixel, as in a 32-bit image. The reader is asked only for the size, so that no
    // second decoded page adds to the memory measured below.
    const qint64 decoded = qint64(header.size().width()) * header.size().height() * 4;

    // Stays 0 when the walk has no second page.
    qint64 second = 0;
    for (int i = 1; i < pages && i < names.size(); ++i) {
        if (window.step(Qt::Key_Right) < 0)
            return 1;
        window.loader()->waitForIdle();
        // The page left behind is handed back in a thread of its own a
        // moment after the next one is shown; measured before that ends, it
        // looks like a page more (or not) by chance.
        if (i == 1) {
            settle();
            second = residentBytes();
        }
    }
    settle();
    const qint64 last = residentBytes();
    const QByteArray out = QString("%1 %2 %3 %4 %5\n").arg(base).arg(peakOne).arg(second).arg(last).arg(decoded).toLatin1();
    // A short write counts as a failure, since the reader needs all five numbers.
    return ::write(reportFd, out.constData(), size_t(out.size())) == out.size() ? 0 : 1;
}

QList<qint64> runMemoryChild(const QString &self, const QString &folder, int pages, int cacheMb)
{
    QProcess child;
    child.start(self, {"--memory", folder, QString::number(pages), QString::number(cacheMb)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    QList<qint64> values;
    for (const QByteArray &v : child.readAllStandardOutput().trimmed().split(' '))
        values << v.toLongLong();
    return values.size() == 5 ? values : QList<qint64>();
}

} // namespace bench
