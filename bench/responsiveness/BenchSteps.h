#pragma once

#include "BenchReport.h"

#include <QPair>
#include <QString>
#include <QStringList>

// Steps from page to page in the program's real window, timed from the key
// to the flush that shows the page, beside the decode of the same image.
namespace bench {

// Milliseconds, the median of runs decodes of the image at path; -1 when it
// does not decode.
double decodeMs(const QString &path, int runs);

// The image pages of folder named page-N.*, in name order.
QStringList pagesOf(const QString &folder);

// Steps back and forth between the first two pages of folder in the real
// window, `runs` times, timing each from the key to the flush that shows the
// page, and beside it the decode of the page stepped to, so that both meet
// the same machine load.
Steps windowSteps(const QString &folder, int runs);

// Walks folder forward in the real window with read-ahead on, pausing
// pauseMs on every page before the key, so that each step goes to a page
// never shown before that the loader had the pause to prepare.
Steps pausedWalk(const QString &folder, int runs, int pauseMs);

// Opens start in a new window on each folder by turns and presses the key
// for the next page as soon as the first page is on screen, before the
// folder's listing can have been made: the median step of each folder.
QPair<double, double> firstSteps(const QString &first, const QString &second, const QString &start, int runs);

} // namespace bench
