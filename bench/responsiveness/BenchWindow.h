#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

namespace mrk {
class NxDirViewerGt;
class NxLoader;
class NxViewPortGt;
} // namespace mrk

namespace bench {

// The program's main window as a user meets it (panels and region list
// beside the page, 1600 x 1000), with a clock on what the user sees: a step
// ends when the window has painted the page that arrived and flushed it.
class BenchWindow : public QObject
{
public:
    BenchWindow();
    ~BenchWindow() override;

    mrk::NxDirViewerGt *window() const { return main.get(); }
    mrk::NxViewPortGt *view() const;
    mrk::NxLoader *loader() const;

    // Opens path and waits until its page is on screen; false after timeoutMs.
    bool open(const QString &path, int timeoutMs = 120000);
    // Presses key on the window; milliseconds from the press to the end of
    // the flush that first shows the page it brings, -1 after timeoutMs.
    double step(int key, int timeoutMs = 120000);
    // Moves the mouse over the view to pos (view coordinates); milliseconds
    // until the window has handled it and flushed whatever it repainted.
    double moveMouse(QPoint pos);
    // Pages shown so far.
    int pagesShown() const { return pages; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Runs the event loop until the page counter reaches count.
    bool waitForPages(int count, int timeoutMs);

    std::unique_ptr<mrk::NxDirViewerGt> main;
    QElapsedTimer clock;
    int pages = 0;           // pages painted and flushed
    bool arrived = false;    // a page has arrived and waits for its paint
    bool painted = false;    // ... and the view has painted it
    qint64 shownAt = 0;      // nanoseconds on clock: end of the last such flush
};

} // namespace bench
