/*
 * Formats timings as ratios to a reference, writes them to one stream and collects the verdicts on
 * goals. Stream, clock and goal list are shared by the whole process, so reportTo has to run
 * before line, and startClock too when BENCH_TIMES is set. figure and stepFigure print a verdict
 * without recording it; check records it, and goalSummary prints what check gathered.
 */
#include "BenchReport.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTextStream>

namespace bench {

namespace {

QTextStream *report = nullptr;

QElapsedTimer sinceStart;

// One goal and whether it held, for the last line.
struct Goal {
    QString name;
    bool held = true;
    QString worst;
};
QList<Goal> goals;

} // namespace

void startClock()
{
    sinceStart.start();
}

void reportTo(QTextStream *stream)
{
    report = stream;
}

void line(const QString &text)
{
    if (qEnvironmentVariableIsSet("BENCH_TIMES"))
        *report << QString("[%1 s] ").arg(sinceStart.elapsed() / 1000.0, 6, 'f', 1);
    *report << text << '\n';
    // Flushed at once, so the lines so far are out even if a later measurement hangs or ends the
    // process.
    report->flush();
}

// The exact goal text is the key: calls with the same text share one entry, which a single miss
// turns to missed for good. Two held calls and one miss count as one missed goal.
void check(const QString &goal, bool held, const QString &what)
{
    for (Goal &g : goals) {
        if (g.name == goal) {
            if (!held && g.held) {
                g.held = false;
                g.worst = what;
            }
            return;
        }
    }
    goals.append(Goal{goal, held, held ? QString() : what});
}

QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1) + " ms";
}

QString ratio(double value)
{
    return QString::number(value, 'f', 2) + "x";
}

void figure(const QString &name, double value, const QString &refName, double reference, const QString &goal, bool held)
{
    // A reference of zero or less prints a ratio of 0 instead of dividing by it.
    QString text = QString("%1: %2 = %3 %4 (%5)")
                       .arg(name, -44)
                       .arg(ms(value), 10)
                       .arg(ratio(reference > 0 ? value / reference : 0), 7)
                       .arg(refName)
                       .arg(ms(reference));
    if (!goal.isEmpty())
        text += QString("  goal %1: %2").arg(goal, held ? "holds" : "MISSED");
    line(text);
}

void stepFigure(const QString &name, const Steps &steps, const QString &refName, const QString &goal, bool held)
{
    line(QString("%1: %2 = %3 %4 (%5)  goal %6: %7")
             .arg(name, -44)
             .arg(ms(steps.ms), 10)
             .arg(ratio(steps.ratio), 7)
             .arg(refName)
             .arg(ms(steps.decode))
             .arg(goal)
             .arg(held ? "holds" : "MISSED"));
}

void goalSummary()
{
    QStringList held;
    QStringList missed;
    for (const Goal &g : goals) {
        if (g.held)
            held << g.name;
        else
            missed << g.name + " (" + g.worst + ")";
    }
    line(QString("Goals held %1 of %2: %3%4")
             .arg(held.size())
             .arg(goals.size())
             .arg(held.isEmpty() ? "none" : held.join("; "))
             .arg(missed.isEmpty() ? QString() : "; missed: " + missed.join("; ")));
}

} // namespace bench
