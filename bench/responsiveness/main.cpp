// How quickly the program answers where a user feels it, on generated pages
// and folders: steps are timed in the program's real main window (panels and
// region list beside the page) from the key to the end of the window's flush
// that shows the new page. Each figure is printed as a ratio to a reference
// timed in the same run (the decode of the same image, an idle event loop,
// the same page without regions, a minimal Qt program, the read of the same
// file), followed by its goal. The last line says which goals hold.
//
//   bench_responsiveness [--runs N] [--pages N] [--quick] [--only PARTS]
//
// PARTS: a comma-separated choice of startup, next, pause, folder, stall,
// read, paint, save, export, memory (default: all), for measuring one change
// at a time.
//
// The program's own trace lines are dropped; the report goes to standard output.

#include "BenchPages.h"
#include "BenchProbe.h"
#include "BenchWindow.h"

#include "gttool/NxGT.h"
#include "loader/NxImageLoader.h"
#include "loader/NxLoader.h"
#include "nxcore/NxAllocator.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTransform>
#include <QtMath>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace bench;
using mrk::NxGT;
using mrk::NxImageLoader;
using mrk::NxLoader;
using mrk::NxViewPortGt;

namespace {

constexpr double kFrameMs = 1000.0 / 60;

QTextStream *report = nullptr;

QElapsedTimer sinceStart;

void line(const QString &text)
{
    if (qEnvironmentVariableIsSet("BENCH_TIMES"))
        *report << QString("[%1 s] ").arg(sinceStart.elapsed() / 1000.0, 6, 'f', 1);
    *report << text << '\n';
    report->flush();
}

// One goal and whether it held, for the last line.
struct Goal {
    QString name;
    bool held = true;
    QString worst;
};
QList<Goal> goals;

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

// One figure: value and reference in milliseconds.
void figure(const QString &name, double value, const QString &refName, double reference, const QString &goal = QString(),
            bool held = true)
{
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

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg)
        QTextStream(stderr) << message << '\n';
}

double decodeMs(const QString &path, int runs)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QImageReader reader(path);
        const QImage image = reader.read();
        times << t.nsecsElapsed() / 1e6;
        if (image.isNull())
            return -1;
    }
    return median(times);
}

void setCache(int megabytes)
{
    QSettings().setValue("NxImageLoader/cacheMB", megabytes);
}

std::unique_ptr<NxViewPortGt> makeView()
{
    auto view = std::make_unique<NxViewPortGt>();
    view->resize(1600, 1000);
    return view;
}

struct Steps {
    double ms = -1;      // median time from the key to the page in the view
    double decode = -1;  // median decode of the same pages, timed beside each step
    double ratio = -1;   // median of the per-step ratios
};

// One figure whose ratio was taken step by step.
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

// The image pages of folder named page-N.*, in name order.
QStringList pagesOf(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({"page-*"}, QDir::Files, QDir::Name)) {
        if (!name.endsWith(".xml"))
            paths << QDir(folder).filePath(name);
    }
    return paths;
}

// Counts the saves of the page left behind, which are written after the next
// page is shown: a reader looks at a page longer than that takes.
class SaveWatch
{
public:
    explicit SaveWatch(NxLoader *loader)
    {
        QObject::connect(loader, &NxLoader::saveReportSignal, &context, [this]() { ++saves; });
    }
    // Waits (at most 5 s) until every page left of `shown` has been saved.
    void waitFor(int shown)
    {
        QElapsedTimer waited;
        waited.start();
        while (saves < shown - 1 && waited.elapsed() < 5000)
            spin(5);
    }

private:
    QObject context;
    int saves = 0;
};

// Steps back and forth between the first two pages of folder in the real
// window, `runs` times, timing each from the key to the flush that shows the
// page, and beside it the decode of the page stepped to, so that both meet
// the same machine load.
Steps windowSteps(const QString &folder, int runs)
{
    Steps result;
    const QStringList pages = pagesOf(folder);
    if (pages.size() < 2)
        return result;
    BenchWindow window;
    if (!window.open(pages[0]))
        return result;
    window.loader()->waitForIdle();
    SaveWatch saves(window.loader());
    const bool withWords = !QDir(folder).entryList({"*_attributes.xml"}).isEmpty();

    QVector<double> times;
    QVector<double> decodes;
    QVector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        window.loader()->waitForIdle();
        if (withWords)
            saves.waitFor(window.pagesShown());
        spin(60);
        const double decode = decodeMs(pages[(i + 1) % 2], 1);
        spin(20);
        const double step = window.step(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
        if (step < 0)
            return result;
        times << step;
        decodes << decode;
        ratios << step / decode;
    }
    window.loader()->waitForIdle();
    result.ms = median(times);
    result.decode = median(decodes);
    result.ratio = median(ratios);
    return result;
}

// Walks folder forward in the real window with read-ahead on, pausing
// pauseMs on every page before the key, so that each step goes to a page
// never shown before that the loader had the pause to prepare.
Steps pausedWalk(const QString &folder, int runs, int pauseMs)
{
    Steps result;
    const QStringList pages = pagesOf(folder);
    if (pages.size() < runs + 1)
        return result;
    BenchWindow window;
    if (!window.open(pages[0]))
        return result;
    SaveWatch saves(window.loader());
    QVector<double> times;
    QVector<double> decodes;
    QVector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        spin(pauseMs);
        window.loader()->waitForIdle();
        saves.waitFor(window.pagesShown());
        const double decode = decodeMs(pages[i + 1], 1);
        spin(20);
        const double step = window.step(Qt::Key_Right);
        if (step < 0)
            return result;
        times << step;
        decodes << decode;
        ratios << step / decode;
    }
    window.loader()->waitForIdle();
    result.ms = median(times);
    result.decode = median(decodes);
    result.ratio = median(ratios);
    return result;
}

// Opens start in a new window on each folder by turns and presses the key
// for the next page as soon as the first page is on screen, before the
// folder's listing can have been made: the median step of each folder.
QPair<double, double> firstSteps(const QString &first, const QString &second, const QString &start, int runs)
{
    const QString folders[2] = {first, second};
    QVector<double> times[2];
    for (int i = 0; i < runs; ++i) {
        for (int v = 0; v < 2; ++v) {
            settle(2000);
            BenchWindow window;
            if (!window.open(QDir(folders[v]).filePath(QDir(folders[v]).entryList({start + ".*"}).value(0))))
                return {-1, -1};
            const double step = window.step(Qt::Key_Right);
            if (step < 0)
                return {-1, -1};
            times[v] << step;
            window.loader()->waitForIdle();
        }
    }
    return {median(times[0]), median(times[1])};
}

// Moves the mouse from word to word along a row through the middle of the
// page shown in window: the median time until the window has repainted.
double mouseMoves(BenchWindow &window, int moves)
{
    window.loader()->waitForIdle();
    settle(1000);
    QWidget *view = window.view();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QVector<double> times;
    // The first moves bring the pointer into the view.
    for (int i = -2; i < moves; ++i) {
        const double t = window.moveMouse(middle + QPoint((i % 20) * 7 - 70, (i % 3) * 5));
        if (i >= 0)
            times << t;
    }
    return median(times);
}

// Starts program with args until it writes "first page painted" to standard
// error: the milliseconds from the start, -1 when it never does.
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

struct PagePaint {
    double fitted = 0;
    double zoomed = 0;
    double first = 0;   // fitted, the first paint of a page that has just arrived
};

// A view showing one page for painting measurements.
class PaintedView
{
public:
    // settled: the view has had time to make its copy of the page at the
    // size shown (made in the background after the first paint at a zoom);
    // otherwise the first paint meets the page as it arrived.
    PaintedView(const QImage &page, NxGT *gt, bool settled = true)
        : view(makeView())
    {
        view->show();
        QObject::connect(view.get(), &mrk::NxViewPort::sendTransformSignal, [this](QTransform w, QTransform i) {
            world = w;
            imgMatrix = i;
        });
        view->setImage(page, gt);
        view->tcpSynchronize();
        canvas = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        if (settled)
            settle();
    }

    // Milliseconds for the first paint of a page that has just arrived in
    // the view (another image, so nothing made for the one before fits).
    double newPage(const QImage &page, NxGT *gt)
    {
        view->setImage(page, gt);
        view->tcpSynchronize();
        const double ms = paintOnce();
        settle();
        return ms;
    }

    // Paints once untimed and gives the view's background work time to end.
    void settle()
    {
        spin(50);
        paintOnce();
        spin(400);
    }

    // Milliseconds for one paint through the view's draw path, under its zoom.
    // The view keeps a picture of the page between paints and a repaint of
    // an unchanged page is a copy of it; every paint here is moved by a pixel
    // from the one before, so that each draws the whole page again, as after
    // a pan.
    double paintOnce()
    {
        canvas.fill(QColor(0xf0, 0xf0, 0xf0));
        QTransform shifted = world;
        shifted.translate((++paints % 2) / qMax(1e-6, world.m11()), 0);
        QElapsedTimer t;
        t.start();
        QPainter painter(&canvas);
        painter.setWorldTransform(shifted);
        if (world.m11() * imgMatrix.m11() <= 2)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        view->draw(&painter);
        painter.end();
        return t.nsecsElapsed() / 1e6;
    }

    // Zooms to 400 % of the image's pixels.
    void zoomTo400()
    {
        const double fit = imgMatrix.m11() > 0 ? imgMatrix.m11() : 1;
        view->zoom(float(4.0 / fit));
        view->tcpSynchronize();
        settle();
    }

private:
    std::unique_ptr<NxViewPortGt> view;
    QTransform world;
    QTransform imgMatrix;
    QImage canvas;
    int paints = 0;
};

// Paints the page with gt and without regions by turns, fitted and at 400 %,
// and returns the median times of both.
QPair<PagePaint, PagePaint> paintTimes(const QImage &page, NxGT *gt, int runs)
{
    QVector<double> firsts[2];
    {
        PaintedView bare(page, nullptr);
        PaintedView painted(page, gt ? new NxGT(*gt) : nullptr);
        for (int i = 0; i < runs; ++i) {
            firsts[0] << bare.newPage(page.copy(), nullptr);
            firsts[1] << painted.newPage(page.copy(), gt ? new NxGT(*gt) : nullptr);
        }
    }
    PaintedView bare(page, nullptr);
    PaintedView painted(page, gt);
    QVector<double> times[4];
    for (int i = 0; i < runs; ++i) {
        times[0] << bare.paintOnce();
        times[1] << painted.paintOnce();
    }
    bare.zoomTo400();
    painted.zoomTo400();
    for (int i = 0; i < runs; ++i) {
        times[2] << bare.paintOnce();
        times[3] << painted.paintOnce();
    }
    PagePaint without{median(times[0]), median(times[2]), median(firsts[0])};
    PagePaint with{median(times[1]), median(times[3]), median(firsts[1])};
    return {without, with};
}

// The child process of the memory figures: walks `pages` pages of folder and
// prints base, peak after the first page, resident after the second and the
// last page, and the decoded size of a page, in bytes.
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
    const qint64 decoded = qint64(header.size().width()) * header.size().height() * 4;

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

bool linkAs(const QString &source, const QString &target)
{
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set up as the program sets it up.
    mrk::NxAllocator::configure();

    // The loader prints trace lines on standard output; the report keeps
    // the real one for itself and the traces go nowhere.
    const int reportFd = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (reportFd < 0 || devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0)
        return 2;

    // Settings of the run stay in a folder of their own.
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(sandbox.filePath("cache")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);

    QApplication app(argc, argv);
    sinceStart.start();
    // As the loader does: scans at 600 dpi decode to more than the default ceiling.
    QImageReader::setAllocationLimit(2048);
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("Dir");
    // Pages of 10,000 and 50,000 words are larger than the default limit.
    QSettings().setValue("NxLoader/maxGtFileMB", 256);
    const QStringList args = app.arguments();

    if (args.size() == 5 && args.at(1) == "--memory")
        return memoryChild(args.at(2), args.at(3).toInt(), args.at(4).toInt(), reportFd);

    int runs = 5;
    int pages = 20;
    QStringList only;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == "--runs" && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == "--pages" && i + 1 < args.size())
            pages = qMax(3, args.at(++i).toInt());
        else if (args.at(i) == "--only" && i + 1 < args.size())
            only = args.at(++i).split(',', Qt::SkipEmptyParts);
        else if (args.at(i) == "--quick") {
            runs = 3;
            pages = 6;
        }
    }

    QFile out;
    if (!out.open(reportFd, QIODevice::WriteOnly))
        return 2;
    QTextStream stream(&out);
    report = &stream;

    auto wanted = [&only](const QString &part) { return only.isEmpty() || only.contains(part); };

    QTemporaryDir work;
    auto folder = [&](const QString &name) {
        QDir().mkpath(work.filePath(name));
        return work.filePath(name);
    };

    line(QString("Glyphmark responsiveness: median of %1 runs; each figure as a ratio to its reference "
                 "timed in this run.")
             .arg(runs));
    line("# generating pages...");

    // Two pages of each kind, with and without a ground truth of 1,000 words.
    struct Kind {
        QString name;
        QString label;
        QSize size;
        bool grey;
        QString suffix;
        double decode = 0;
    };
    QList<Kind> kinds = {{"a4png", "A4 PNG (grey, 300 dpi)", a4At300Dpi(), true, "png"},
                         {"a4jpg", "A4 JPEG (300 dpi)", a4At300Dpi(), false, "jpg"},
                         {"a3jpg", "A3 JPEG (600 dpi)", a3At600Dpi(), false, "jpg"}};
    for (Kind &kind : kinds) {
        const QString plain = folder(kind.name);
        const QString withGt = folder(kind.name + "-gt");
        for (int n : {1, 2}) {
            const QString name = QString("page-%1.%2").arg(n).arg(kind.suffix);
            if (!writePage(scanLikePage(kind.size, kind.grey, n), QDir(plain).filePath(name))
                || !linkAs(QDir(plain).filePath(name), QDir(withGt).filePath(name)))
                return 3;
            QFile xml(QDir(withGt).filePath(QString("page-%1_attributes.xml").arg(n)));
            if (!xml.open(QIODevice::WriteOnly) || xml.write(groundTruthXml(name, kind.size, 1000, n)) < 0)
                return 3;
        }
        kind.decode = decodeMs(QDir(plain).filePath("page-2." + kind.suffix), runs);
    }

    // Pages of 1,000, 10,000 and 50,000 words on an A4 JPEG, for reading,
    // painting, mouse moves and saving.
    const QString words = folder("words");
    const int wordCounts[] = {1000, 10000, 50000};
    {
        const QString image = work.filePath("a4jpg/page-1.jpg");
        for (int n = 0; n < 3; ++n) {
            const QString name = QString("page-%1.jpg").arg(n + 1);
            QFile xml(QDir(words).filePath(QString("page-%1_attributes.xml").arg(n + 1)));
            if (!linkAs(image, QDir(words).filePath(name)) || !xml.open(QIODevice::WriteOnly)
                || xml.write(groundTruthXml(name, a4At300Dpi(), wordCounts[n], n)) < 0)
                return 3;
        }
    }
    auto wordsLabel = [](int count) { return QString("%1 words").arg(QLocale::c().toString(count)); };

    if (wanted("startup")) {
        settle();
        line("");
        line("Start to first paint of the sample page (vs a minimal Qt program that shows the same image):");
        const QString program = QCoreApplication::applicationDirPath() + "/../../app/glyphmark";
        const QString minimal = QCoreApplication::applicationDirPath() + "/../startup/bench_minimal";
        const QString sample = folder("sample");
        for (const QString &name : QDir(GLYPHMARK_SAMPLES).entryList({"page-1.png", "page-1_attributes.xml"}))
            QFile::copy(QDir(GLYPHMARK_SAMPLES).filePath(name), QDir(sample).filePath(name));
        const QString page = QDir(sample).filePath("page-1.png");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "glyphmark.app.debug=true");
        QVector<double> times[2];
        QVector<double> ratios;
        for (int i = 0; i < runs; ++i) {
            const double own = startToFirstPaint(program, {page}, environment);
            const double reference = startToFirstPaint(minimal, {page}, environment);
            if (own < 0 || reference < 0)
                break;
            times[0] << own;
            times[1] << reference;
            ratios << own / reference;
        }
        Steps start;
        if (times[0].size() == runs) {
            start.ms = median(times[0]);
            start.decode = median(times[1]);
            start.ratio = median(ratios);
        }
        const bool held = start.ms >= 0 && start.ratio <= 1.2;
        stepFigure("  page-1.png of the samples", start, "minimal program", "<= 1.20x", held);
        check("start-up <= 1.2x a minimal program", held, "sample page");
    }

    if (wanted("next")) {
        settle();
        // Next page with the loader's own work only: nothing prepared ahead.
        line("");
        line("Next page, nothing prepared ahead (key to the flush of the window, vs decoding the same image):");
        setCache(0);
        for (const Kind &kind : kinds) {
            for (bool gt : {false, true}) {
                const Steps steps = windowSteps(work.filePath(kind.name + (gt ? "-gt" : "")), runs);
                const bool held = steps.ms >= 0 && steps.ratio <= 1.1;
                stepFigure(QString("  %1%2").arg(kind.label, gt ? " + 1,000 words" : ""), steps, "decode", "<= 1.10x decode",
                           held);
                check("next page <= 1.1x decode", held, kind.label + (gt ? " with words" : ""));
            }
        }
    }

    if (wanted("pause")) {
        settle();
        line("");
        line("Next page after a 2 s pause, a page never shown before (read-ahead on; key to the flush):");
        setCache(560);
        for (const Kind &kind : kinds) {
            const QString walk = folder(kind.name + "-walk");
            for (int n = 1; n <= runs + 1; ++n) {
                const QString name = QString("page-%1.%2").arg(n, 2, 10, QChar('0')).arg(kind.suffix);
                QFile xml(QDir(walk).filePath(QString("page-%1_attributes.xml").arg(n, 2, 10, QChar('0'))));
                if (!linkAs(work.filePath(QString("%1/page-%2.%3").arg(kind.name).arg(n % 2 + 1).arg(kind.suffix)),
                            QDir(walk).filePath(name))
                    || !xml.open(QIODevice::WriteOnly) || xml.write(groundTruthXml(name, kind.size, 1000, n)) < 0)
                    return 3;
            }
            const Steps steps = pausedWalk(walk, runs, 2000);
            const bool held = steps.ms >= 0 && steps.ms <= kFrameMs;
            stepFigure(QString("  %1 + 1,000 words").arg(kind.label), steps, "decode", "<= one frame (16.7 ms)", held);
            check("next page after a pause <= 16 ms", held, kind.label);
        }
    }

    QString large;
    auto largeFolder = [&]() {
        if (large.isEmpty() && fillFolder(folder("f100k"), 100000))
            large = work.filePath("f100k");
        return large;
    };

    if (wanted("folder")) {
        settle();
        // Folder size.
        line("");
        line("# filling folders of 100 and 100,000 entries...");
        const QString small = folder("f100");
        if (!fillFolder(small, 100) || largeFolder().isEmpty()) {
            line("could not fill the folders (hard links needed)");
            return 3;
        }
        setCache(0);
        const QPair<double, double> steps = firstSteps(small, large, "scan-000050", runs);
        line("Next page right after opening a file of a folder (a new window each time, the folders by turns):");
        {
            const bool held = steps.second >= 0 && steps.first > 0 && steps.second <= 1.2 * steps.first;
            figure("  in a 100,000-entry folder", steps.second, "in 100 entries", steps.first, "<= 1.20x", held);
            check("first step in 100k entries <= 1.2x in 100", held, "100,000 entries");
        }
    }

    if (wanted("stall")) {
        settle();
        // Interface stalls.
        if (largeFolder().isEmpty()) {
            line("could not fill the folders (hard links needed)");
            return 3;
        }
        line("");
        line("Longest interface stall (vs an idle event loop over the same time):");
        setCache(560);
        {
            auto view = makeView();
            TitleWatch watch(view->getLoader());
            StallMeter meter;
            QElapsedTimer took;
            took.start();
            meter.start();
            view->getLoader()->loadDir(QDir(large));
            watch.waitFor(1);
            spin(200);
            const double stall = meter.stop();
            const int duration = int(took.elapsed());
            view->getLoader()->waitForIdle();
            meter.start();
            spin(duration);
            const double idle = meter.stop();
            const bool held = watch.count() == 1 && stall <= 50;
            figure("  opening a 100,000-entry folder", stall, "idle", idle, "<= 50 ms", held);
            line(QString("    (first image shown after %1)").arg(ms(watch.lastAt() / 1e6)));
            check("no interface stall over 50 ms", held, "opening 100,000 entries");
        }
        {
            const QString longLoads = folder("a3long");
            for (int n = 1; n <= 6; ++n) {
                if (!linkAs(work.filePath(QString("a3jpg/page-%1.jpg").arg(n % 2 + 1)),
                            QDir(longLoads).filePath(QString("page-%1.jpg").arg(n))))
                    return 3;
            }
            setCache(0);
            auto view = makeView();
            TitleWatch watch(view->getLoader());
            StallMeter meter;
            QElapsedTimer took;
            took.start();
            meter.start();
            view->loadFile(QFileInfo(QDir(longLoads).filePath("page-1.jpg")));
            // A key held down while the first page loads.
            int presses = 0;
            QTimer key;
            QObject::connect(&key, &QTimer::timeout, [&]() {
                view->loadNextFile();
                if (++presses == 5)
                    key.stop();
            });
            key.start(40);
            QElapsedTimer waited;
            waited.start();
            while (!watch.lastTitle().startsWith("page-6") && waited.elapsed() < 120000)
                watch.waitFor(watch.count() + 1, 1000);
            const double stall = meter.stop();
            const int duration = int(took.elapsed());
            view->getLoader()->waitForIdle();
            meter.start();
            spin(duration);
            const double idle = meter.stop();
            const bool held = watch.lastTitle().startsWith("page-6") && stall <= 50;
            figure("  keys pressed during an A3 load", stall, "idle", idle, "<= 50 ms", held);
            line(QString("    (pages shown: %1, the last one asked for after %2)").arg(watch.count()).arg(ms(watch.lastAt() / 1e6)));
            check("no interface stall over 50 ms", held, "keys during a long load");
        }
    }

    if (wanted("read")) {
        settle();
        // Reading ground truth.
        line("");
        line("Reading a page's ground truth (vs decoding the page image, each kind):");
        NxLoader loader;
        auto readTimes = [&](int n, const QString &image) {
            QVector<double> times;
            QVector<double> decodes;
            QVector<double> ratios;
            for (int r = 0; r < runs; ++r) {
                const double decode = decodeMs(image, 1);
                NxGT *gt = nullptr;
                QElapsedTimer t;
                t.start();
                loader.loadXml(QFileInfo(QDir(words).filePath(QString("page-%1.jpg").arg(n + 1))), &gt);
                const double read = t.nsecsElapsed() / 1e6;
                delete gt;
                times << read;
                decodes << decode;
                ratios << read / decode;
            }
            Steps reading;
            reading.ms = median(times);
            reading.decode = median(decodes);
            reading.ratio = median(ratios);
            return reading;
        };
        for (const Kind &kind : kinds) {
            const Steps reading = readTimes(0, work.filePath(kind.name + "/page-1." + kind.suffix));
            const bool held = reading.ratio <= 0.1;
            stepFigure("  1,000 words", reading, kind.label + " decode", "<= 0.10x", held);
            check("1,000-word read <= 10% of the decode", held, kind.label);
        }
        for (int n = 1; n < 3; ++n) {
            const Steps reading = readTimes(n, work.filePath("a4jpg/page-1.jpg"));
            figure("  " + wordsLabel(wordCounts[n]), reading.ms, "A4 JPEG decode", reading.decode);
        }
    }

    if (wanted("paint")) {
        settle();
        // Painting.
        line("");
        line("Painting the page with its word regions in a 1600 x 1000 view (vs the page without regions):");
        {
            const QImage page = QImage(work.filePath("a4png/page-1.png"));
            NxLoader loader;
            {
                const QImage a3(work.filePath("a3jpg/page-1.jpg"));
                PaintedView a4View(page, nullptr);
                PaintedView a3View(a3, nullptr);
                QVector<double> a4Times;
                QVector<double> a3Times;
                for (int i = 0; i < runs; ++i) {
                    a4Times << a4View.paintOnce();
                    a3Times << a3View.paintOnce();
                }
                figure("  an A3 page at 600 dpi, no regions, fitted", median(a3Times), "A4 page", median(a4Times));
            }
            for (int n = 0; n < 3; ++n) {
                NxGT *gt = nullptr;
                loader.loadXml(QFileInfo(QDir(words).filePath(QString("page-%1.jpg").arg(n + 1))), &gt);
                const int regions = gt ? int(gt->regions.size()) : 0;
                const QPair<PagePaint, PagePaint> times = paintTimes(page, gt, runs);
                const PagePaint &bare = times.first;
                const PagePaint &painted = times.second;
                const QString label = QString("  %1 regions").arg(QLocale::c().toString(regions));
                const bool held = painted.fitted <= kFrameMs;
                if (n >= 1) {
                    figure(label + ", fitted", painted.fitted, "no regions", bare.fitted, "<= one frame (16.7 ms)", held);
                    check("paint <= 16 ms", held, label.trimmed() + " fitted");
                } else {
                    figure(label + ", fitted", painted.fitted, "no regions", bare.fitted);
                }
                figure(label + ", 400%", painted.zoomed, "no regions", bare.zoomed);
                figure(label + ", fitted, first paint of a page", painted.first, "no regions", bare.first);
            }
        }
        line("Mouse moves over the page in the window, to the end of the flush (vs the page without regions):");
        {
            BenchWindow bare;
            if (!bare.open(work.filePath("a4jpg/page-1.jpg")))
                return 4;
            const double reference = mouseMoves(bare, 10 * runs);
            for (int n = 0; n < 3; ++n) {
                BenchWindow window;
                if (!window.open(QDir(words).filePath(QString("page-%1.jpg").arg(n + 1))))
                    return 4;
                const double moved = mouseMoves(window, 10 * runs);
                const bool held = moved <= kFrameMs;
                figure(QString("  %1 regions").arg(QLocale::c().toString(wordCounts[n])), moved, "no regions", reference,
                       "<= one frame (16.7 ms)", held);
                check("mouse move <= 16 ms", held, wordsLabel(wordCounts[n]));
            }
        }
    }

    if (wanted("save")) {
        settle();
        line("");
        line("Saving a changed page (one word changed; the page asked for to its save written, vs reading the same file):");
        NxLoader loader;
        int saved = 0;
        QObject::connect(&loader, &NxLoader::saveReportSignal, [&saved]() { ++saved; });
        for (int n = 0; n < 3; ++n) {
            const QFileInfo image(QDir(words).filePath(QString("page-%1.jpg").arg(n + 1)));
            QVector<double> times;
            QVector<double> reads;
            for (int r = 0; r < runs; ++r) {
                NxGT *gt = nullptr;
                QElapsedTimer t;
                t.start();
                loader.loadXml(image, &gt);
                reads << t.nsecsElapsed() / 1e6;
                if (!gt || gt->regions.empty())
                    return 4;
                gt->regions[size_t(r) % gt->regions.size()].text += "x";
                const int before = saved;
                t.start();
                loader.saveXmlTo(NxLoader::xmlFileOf(image).absoluteFilePath(), std::shared_ptr<const NxGT>(gt));
                QElapsedTimer waited;
                waited.start();
                while (saved == before && waited.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                times << t.nsecsElapsed() / 1e6;
            }
            const double save = median(times);
            if (n == 2) {
                const bool held = save <= 300;
                figure("  " + wordsLabel(wordCounts[n]), save, "read", median(reads), "<= 0.3 s", held);
                check("50,000-word save <= 0.3 s", held, "50,000 words");
            } else {
                figure("  " + wordsLabel(wordCounts[n]), save, "read", median(reads));
            }
        }
    }

    if (wanted("export")) {
        settle();
        line("");
        line("Export (--export pages per second per core, vs a bare parse and write of the same files):");
        // Measured by a benchmark of its own, whose figure and goal lines are passed on.
        const QString exporter = QCoreApplication::applicationDirPath() + "/../export/bench_export";
        if (!QFileInfo(exporter).isExecutable()) {
            line("  not measured: bench_export is not built");
        } else {
            QProcess child;
            child.start(exporter, {"--runs", QString::number(runs)});
            child.waitForFinished(-1);
            static const QRegularExpression goalText("goal (.+): (holds|MISSED)");
            for (const QString &said : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
                line("  " + said.trimmed());
                const QRegularExpressionMatch m = goalText.match(said);
                if (m.hasMatch())
                    check("export " + m.captured(1), m.captured(2) == "holds", "export");
            }
        }
    }

    if (wanted("memory")) {
        settle();
        // Memory, in processes of their own so that their peaks are their own.
        line("");
        line(QString("# walking %1 A3 pages for the memory figures...").arg(pages));
        {
            const QString memory = folder("a3mem");
            for (int n = 1; n <= pages; ++n) {
                if (!linkAs(work.filePath(QString("a3jpg/page-%1.jpg").arg(n % 2 + 1)),
                            QDir(memory).filePath(QString("page-%1.jpg").arg(n, 3, 10, QChar('0')))))
                    return 3;
            }
            line("Memory (A3 JPEG at 600 dpi, vs its decoded size):");
            const QString self = QCoreApplication::applicationFilePath();
            const QList<qint64> plain = runMemoryChild(self, memory, pages, 0);
            const QList<qint64> ahead = runMemoryChild(self, memory, pages, 560);
            if (plain.isEmpty() || ahead.isEmpty()) {
                line("  the memory walk failed");
                check("memory <= 1.3x decoded", false, "no figure");
            } else {
                const double decoded = plain[4];
                auto pagesOf = [&](qint64 bytes) { return QString::number(bytes / decoded, 'f', 2) + " pages"; };
                const double one = (plain[1] - plain[0]) / decoded;
                const bool held = one <= 1.3;
                line(QString("  %1: %2  goal <= 1.30: %3")
                         .arg("peak with one page shown, nothing ahead", -44)
                         .arg(ratio(one), 10)
                         .arg(held ? "holds" : "MISSED"));
                check("memory <= 1.3x decoded", held, "one page");
                for (const auto &walk : {qMakePair(QString("read-ahead off"), plain), qMakePair(QString("read-ahead on"), ahead)}) {
                    const double growth = (walk.second[3] - walk.second[2]) / decoded;
                    const bool flat = growth <= 0.3;
                    line(QString("  %1: %2  goal <= 0.30 pages: %3")
                             .arg(QString("growth from page 2 to page %1, %2").arg(pages).arg(walk.first), -44)
                             .arg(pagesOf(walk.second[3] - walk.second[2]), 10)
                             .arg(flat ? "holds" : "MISSED"));
                    check("no memory growth over a walk", flat, walk.first);
                }
                const double bound = 1 + qFloor(560.0 * 1024 * 1024 / decoded);
                const double heldAhead = (ahead[3] - ahead[0]) / decoded;
                line(QString("  %1: %2  (bound: the page shown and %3 prepared = %4 pages x 1.3)")
                         .arg("held with neighbours prepared ahead", -44)
                         .arg(pagesOf(ahead[3] - ahead[0]), 10)
                         .arg(bound - 1)
                         .arg(bound));
                check("memory <= 1.3x decoded", heldAhead <= 1.3 * bound, "with neighbours prepared");
            }
        }
    }

    line("");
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
    return 0;
}
