#pragma once

#include <QString>

class QTextStream;

// The responsiveness benchmark's report: figures as ratios to a reference
// timed in the same run, each followed by its goal, and the goals that held.
namespace bench {

// A frame at 60 Hz, in milliseconds: the goal of what should feel immediate.
constexpr double kFrameMs = 1000.0 / 60;

struct Steps {
    double ms = -1;      // median time from the key to the page in the view
    double decode = -1;  // median decode of the same pages, timed beside each step
    double ratio = -1;   // median of the per-step ratios
};

// Starts the clock of the times BENCH_TIMES puts before each line.
void startClock();
// Where the report's lines go; set before the first line.
void reportTo(QTextStream *stream);

void line(const QString &text);

// Notes whether goal held on what; the first miss of a goal is the one named.
void check(const QString &goal, bool held, const QString &what);

QString ms(double value);
QString ratio(double value);

// One figure: value and reference in milliseconds.
void figure(const QString &name, double value, const QString &refName, double reference, const QString &goal = QString(),
            bool held = true);

// One figure whose ratio was taken step by step.
void stepFigure(const QString &name, const Steps &steps, const QString &refName, const QString &goal, bool held);

// The last line: which goals held and which were missed.
void goalSummary();

} // namespace bench
