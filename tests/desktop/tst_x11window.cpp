#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

void stop(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

// The program's window on a real X server, as a desktop finds it: by its
// class, which the desktop entry names as StartupWMClass, and by a title
// that names the program. Needs Xvfb and xwininfo (Debian packages xvfb and
// x11-utils); skipped without them.
class TestX11Window : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> program;
    QString display;

    // Every window of the server with its title and class, one a line.
    QString windowTree() const
    {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        info.setProcessEnvironment(env);
        info.start("xwininfo", {"-root", "-tree"});
        if (!info.waitForFinished(10000))
            return QString();
        return QString::fromUtf8(info.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
            QSKIP("Xvfb or xwininfo is not installed (Debian packages xvfb and x11-utils)");
        QVERIFY(dir.isValid());
        // A display number of this run's own, and the server tells when it is ready.
        for (int number = 90 + int(QCoreApplication::applicationPid() % 400); !server; ++number) {
            if (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number))
                || QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)))
                continue;
            display = QString(":%1").arg(number);
            server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server->start("Xvfb", {display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            QVERIFY(server->waitForStarted());
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1))
                                     || server->state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(server->state() == QProcess::Running, "Xvfb did not start");
    }

    void cleanupTestCase()
    {
        stop(program.get());
        stop(server.get());
    }

    void classAndTitleNameTheProgram()
    {
        QImage page(640, 480, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(dir.filePath("page-1.png")));

        program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(GLYPHMARK_EXECUTABLE, {dir.filePath("page-1.png")});
        QVERIFY(program->waitForStarted());

        // xwininfo: 0x...  "title": ("instance" "class")  ...
        const QRegularExpression window(R"re("page-1\.png - 640 x 480 — Glyphmark": \("glyphmark" "Glyphmark"\))re");
        QTRY_VERIFY2_WITH_TIMEOUT(windowTree().contains(window) || program->state() == QProcess::NotRunning,
                                  qPrintable(windowTree()), 30000);
        QVERIFY(program->state() == QProcess::Running);
        stop(program.get());
    }
};

GLYPHMARK_TEST_MAIN(TestX11Window)
#include "tst_x11window.moc"
