// Images whose names are not UTF-8 (a Latin-1 "é" from an old scanner
// station), through the real window: opened from the command line, stepped
// to and through with the arrow keys, annotated, saved beside the image
// under the image's own bytes and read back.

#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxCommandLine.h"
#include "app/NxDirViewerGt.h"
#include "gttool/NxTrainData.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace mrk;

namespace {

// The names in a folder as the system has them, hidden ones left out.
QList<QByteArray> rawEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                names << QByteArray(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TestRawNames : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    const QSize pageSize{600, 400};
    std::unique_ptr<QSignalSpy> titles;

    QByteArray folder() const { return QFile::encodeName(dir.path()); }
    QString name(const QByteArray& bytes) const { return NxRawName::decode(bytes); }
    NxViewPortGt* view() const { return win->gtView(); }
    QWidget* canvas() const { return view()->viewport(); }
    const NxGT* gt() const { return view()->groundTruth(); }
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5,
                               (view()->height() - pageSize.height()) * 0.5);
    }
    void key(int k) { QTest::keyClick(view(), Qt::Key(k)); }

    // Written through the system's own call: Qt cannot make such a name.
    void writePage(const QByteArray& file, QColor paper)
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(paper);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(img.save(&buffer, "PNG"));
        const int fd = ::open((folder() + "/" + file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, png.constData(), size_t(png.size())), ssize_t(png.size()));
        QCOMPARE(::close(fd), 0);
    }

    // The loader's title follows its page through the same queue.
    void waitForPage(const QByteArray& file)
    {
        const QString expected = name(file);
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(expected + " - "));
        titles->clear();
        QCOMPARE(QString::fromStdString(gt()->filename), QString::fromStdString(expected.toStdString()));
        QTRY_VERIFY(view()->width() >= pageSize.width());
        // What people see shows the odd bytes, never the raw surrogates.
        QVERIFY(win->windowTitle().startsWith(NxRawName::display(expected) + " - "));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        CHECKED(writePage("a-page.png", Qt::white));
        CHECKED(writePage("b-\xe9.png", Qt::yellow));
        CHECKED(writePage("c-\xe9t\xe9.png", Qt::cyan));
        CHECKED(writePage("d-page.png", Qt::white));
        // Qt's own listing does not see them; the program must.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a-page.png", "d-page.png"}));
    }

    void cleanupTestCase()
    {
        delete win;
        // QTemporaryDir cannot remove what Qt's listing does not see.
        for (const QByteArray& file : rawEntries(folder()))
            ::unlink((folder() + "/" + file).constData());
        if (DIR* d = ::opendir(folder().constData())) {
            while (const dirent* e = ::readdir(d)) {
                if (e->d_name[0] == '.' && e->d_name[1] && e->d_name[1] != '.')
                    ::unlink((folder() + "/" + e->d_name).constData());
            }
            ::closedir(d);
        }
    }

    void openedFromCommandLineAndSteppedThrough()
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));

        // What the program does with its arguments: the bytes as they came.
        QByteArray program("glyphmark"), image = folder() + "/b-\xe9.png";
        char* argv[] = {program.data(), image.data(), nullptr};
        NxCommandLine args(2, argv);
        view()->loadFile(QFileInfo(args.imagePath()), true);
        CHECKED(waitForPage("b-\xe9.png"));
        QCOMPARE(gt()->imageWidth, pageSize.width());

        key(Qt::Key_Right);
        CHECKED(waitForPage("c-\xe9t\xe9.png"));
        key(Qt::Key_Right);
        CHECKED(waitForPage("d-page.png"));
        key(Qt::Key_Left);
        CHECKED(waitForPage("c-\xe9t\xe9.png"));
        key(Qt::Key_Left);
        CHECKED(waitForPage("b-\xe9.png"));
        key(Qt::Key_Left);
        CHECKED(waitForPage("a-page.png"));
        key(Qt::Key_Right);
        CHECKED(waitForPage("b-\xe9.png"));
    }

    void regionSavedBesideTheImageAndReadBack()
    {
        QVERIFY(win);
        // A triangle on the page of the Latin-1 name.
        key(Qt::Key_3);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(!view()->toolInGesture());
        click(canvas(), toWidget(QPointF(300, 100)));
        click(canvas(), toWidget(QPointF(500, 150)));
        click(canvas(), toWidget(QPointF(350, 300)));
        click(canvas(), toWidget(QPointF(310, 108)));
        QCOMPARE(int(gt()->regions.size()), 1);
        const QPolygonF triangle = QPolygonF() << QPointF(300, 100) << QPointF(500, 150) << QPointF(350, 300);
        QCOMPARE(polygonOf(gt()->regions[0]), triangle);

        key(Qt::Key_Right);
        CHECKED(waitForPage("c-\xe9t\xe9.png"));

        // Written under the image's own bytes, and under no other name.
        const QString xml = NxRawName::decode(folder() + "/b-\xe9_attributes.xml");
        QTRY_VERIFY(NxRawFile::exists(xml));
        QCOMPARE(rawEntries(folder()), (QList<QByteArray>{"a-page.png", "b-\xe9.png", "b-\xe9_attributes.xml",
                                                          "c-\xe9t\xe9.png", "d-page.png"}));
        QTRY_VERIFY(NxRawFile::openForReading(xml)->readAll().contains("<Polygon>"));
        const QByteArray stored = NxRawFile::openForReading(xml)->readAll();
        // The file is UTF-8 throughout, also where it names the image.
        QCOMPARE(QString::fromUtf8(stored).toUtf8(), stored);
        QVERIFY(stored.contains("x=\"500\" y=\"150\""));

        key(Qt::Key_Left);
        CHECKED(waitForPage("b-\xe9.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(polygonOf(gt()->regions[0]), triangle);

        // Saved again over the file it came from: still the one file, no backup.
        doubleClick(canvas(), toWidget(QPointF(380, 180)));
        QTRY_VERIFY(gt()->regions[0].selected);
        key(Qt::Key_Delete);
        QTRY_COMPARE(int(gt()->regions.size()), 0);
        key(Qt::Key_Right);
        CHECKED(waitForPage("c-\xe9t\xe9.png"));
        QTRY_VERIFY(!NxRawFile::openForReading(xml)->readAll().contains("<Polygon>"));
        QCOMPARE(rawEntries(folder()), (QList<QByteArray>{"a-page.png", "b-\xe9.png", "b-\xe9_attributes.xml",
                                                          "c-\xe9t\xe9.png", "d-page.png"}));
    }

    // A turned page is written back under its own name.
    void rotatedPageWrittenBack()
    {
        QVERIFY(win);
        QCOMPARE(QString::fromStdString(gt()->filename), QString::fromStdString(name("c-\xe9t\xe9.png").toStdString()));
        QAction* rotate = nullptr;
        for (QAction* a : win->findChildren<QAction*>()) {
            if (a->text() == QString::fromUtf8("9&0\xc2\xb0 Clockwise"))
                rotate = a;
        }
        QVERIFY(rotate);
        QVERIFY(rotate->isEnabled());
        rotate->trigger();
        const QString image = name(folder() + "/c-\xe9t\xe9.png");
        auto sizeOnDisk = [&image]() {
            const std::unique_ptr<QFile> f = NxRawFile::openForReading(image);
            return f ? QImageReader(f.get()).size() : QSize();
        };
        QTRY_COMPARE(sizeOnDisk(), QSize(pageSize.height(), pageSize.width()));
        QCOMPARE(rawEntries(folder()), (QList<QByteArray>{"a-page.png", "b-\xe9.png", "b-\xe9_attributes.xml",
                                                          "c-\xe9t\xe9.png", "d-page.png"}));
    }
};

GLYPHMARK_TEST_MAIN(TestRawNames)
#include "tst_rawnames.moc"
