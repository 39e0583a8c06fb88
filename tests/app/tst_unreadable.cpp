/*
 * Builds small image folders and drives a real viewer window through them, with one file of each
 * folder holding bytes that do not decode. A hand-made PNG supplies a huge claimed size without
 * storing any pixels. Each data row writes three files, reaches the middle one either directly or
 * by a key press, then walks on to its neighbours and back. The steps synchronise on the window's
 * title signal, so the spy has to exist before the first page is loaded.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTrainData.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace mrk;

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast to an unsigned byte matters where char is signed: 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= quint8(ch);
        // One round per bit: 0 minus the low bit gives a mask of all zeros or all ones, so the
        // polynomial is mixed in only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width x height grey pixels, with no pixels.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // The chunk type sits in the same array as the data because a PNG checksum covers both, while
    // the length field counts the data alone: 4 + 4 + 5 = 13.
    QByteArray ihdr("IHDR");
    char buf[4];
    qToBigEndian(width, buf);
    ihdr.append(buf, 4);
    qToBigEndian(height, buf);
    ihdr.append(buf, 4);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr.append("\x08\x00\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    qToBigEndian(quint32(13), buf);
    png.append(buf, 4);
    png.append(ihdr);
    qToBigEndian(crc32(ihdr), buf);
    png.append(buf, 4);
    // The start of pixel data: a reader learns the size only once it sees some.
    for (const QByteArray &chunk : {QByteArray("IDAT\x78\x9c", 6), QByteArray("IEND")}) {
        // The four type letters are not counted: IDAT with its two bytes gives 2, and IEND gives
        // 0.
        qToBigEndian(quint32(chunk.size() - 4), buf);
        png.append(buf, 4);
        png.append(chunk);
        qToBigEndian(crc32(chunk), buf);
        png.append(buf, 4);
    }
    return png;
}

} // namespace

// A page whose image cannot be read shows what is wrong with its file, the
// title names it, and the pages around it are reached from it.
class TestUnreadable : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    std::unique_ptr<QSignalSpy> titles;
    const QSize pageSize{600, 400};

    NxViewPortGt *view() const { return win->gtView(); }

    // A failing QVERIFY returns from this helper only, so the calling test has to check for the
    // failure itself.
    void writePage(const QString &path)
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path));
    }

    void waitForTitle(const QString &file)
    {
        // The emptiness test comes first because last() needs an element. Clearing afterwards
        // stops an old title from satisfying a later wait, which matters for b-1.png as it is
        // visited twice.
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(file + " - "));
        titles->clear();
    }

    // Holds only while the page is shown centred at its natural size. In a view of 1000 x 700 the
    // margins are 200 and 150, so image point (100, 100) lands on (300, 250).
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5, (view()->height() - pageSize.height()) * 0.5);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        if (win) {
            // A test that fails halfway can leave an annotation behind, so changes are dropped
            // before the window is asked to close.
            if (view()->session()->hasUnsavedPages())
                view()->session()->discardAll();
            win->close();
            QTRY_VERIFY(!win->isVisible());
            delete win;
        }
    }

    void unreadablePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("first"); // opened as the first page, or stepped onto
        QByteArray png;
        {
            QImage img(300, 200, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
        }
        QByteArray random(4096, '\0');
        // A fixed formula rather than a random source, so every run gets the same bytes, starting
        // 13, 151.
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        const QByteArray bomb = pngHeader(60000, 60000);
        for (const bool first : {true, false}) {
            const QString how = first ? " as first page" : " stepped onto";
            QTest::newRow(qPrintable("empty" + how)) << QByteArray() << "The file is empty (0 bytes)." << first;
            QTest::newRow(qPrintable("random bytes" + how))
                << random << "The file is not an image in a format this program reads (4096 bytes)." << first;
            QTest::newRow(qPrintable("cut off" + how)) << png.left(png.size() / 3) << "damaged or cut off" << first;
            QTest::newRow(qPrintable("refused bomb" + how))
                << bomb << "60000 x 60000 pixels, which would take 29561 MB" << first;
        }
    }

    void unreadablePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QFETCH(bool, first);
        // Each row has its own folder, such as cut_off_stepped_onto, so an attributes file saved
        // by one row cannot satisfy the check in another.
        const QString folder = dir.filePath(QString(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        CHECKED(writePage(folder + "/a-1.png"));
        QFile bad(folder + "/b-1.png");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(bytes);
        bad.close();
        CHECKED(writePage(folder + "/c-1.png"));

        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        if (first) {
            view()->loadFile(QFileInfo(folder + "/b-1.png"), true);
        } else {
            view()->loadFile(QFileInfo(folder + "/a-1.png"), true);
            CHECKED(waitForTitle("a-1.png"));
            QTRY_VERIFY(view()->width() >= pageSize.width());
            // Something to save before leaving.
            QTest::keyClick(view(), Qt::Key_2);
            drag(view()->viewport(), {toWidget(QPointF(100, 100)), toWidget(QPointF(150, 120)), toWidget(QPointF(200, 150))});
            QCOMPARE(int(view()->groundTruth()->regions.size()), 1);
            QTest::keyClick(view(), Qt::Key_Right);
        }
        CHECKED(waitForTitle("b-1.png"));
        QTRY_COMPARE(view()->unreadablePath(), QFileInfo(folder + "/b-1.png").absoluteFilePath());
        QVERIFY2(view()->unreadableProblem().contains(says), qPrintable(view()->unreadableProblem()));
        // Nothing of the page before stays on screen, and nothing is annotated on this one.
        QVERIFY(!view()->groundTruth());
        QVERIFY(!view()->document());
        QVERIFY(win->windowTitle().startsWith("b-1.png"));
        if (!first)
            QTRY_VERIFY(QFile::exists(folder + "/a-1_attributes.xml"));
        // The page shows the message, page-sized.
        const QImage shown = view()->viewport()->grab().toImage();
        // The neighbouring pages are plain white and centred, so a white middle pixel would mean
        // the page before is still drawn.
        QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2) != QColor(Qt::white));

        QTest::keyClick(view(), Qt::Key_Right);
        CHECKED(waitForTitle("c-1.png"));
        QTRY_VERIFY(view()->groundTruth());
        QCOMPARE(QString::fromStdString(view()->groundTruth()->filename), QString("c-1.png"));
        QVERIFY(view()->unreadablePath().isEmpty());
        // Going back enters the unreadable page from a readable one, in the rows that opened it
        // first as well.
        QTest::keyClick(view(), Qt::Key_Left);
        CHECKED(waitForTitle("b-1.png"));
        QTest::keyClick(view(), Qt::Key_Left);
        CHECKED(waitForTitle("a-1.png"));
        QTRY_VERIFY(view()->groundTruth());
        QCOMPARE(QString::fromStdString(view()->groundTruth()->filename), QString("a-1.png"));
    }
};

GLYPHMARK_TEST_MAIN(TestUnreadable)
#include "tst_unreadable.moc"
