// Names that look like markup or like options: error boxes show them as
// they are, and a file named like one of Qt's options opens after "--".

#include "TestSupport.h"

#include "app/NxCommandLine.h"
#include "app/NxDirViewer.h"
#include "nxcore/NxRawName.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <vector>

using namespace mrk;

class TestHostileNames : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxShowsMarkupAsText()
    {
        // Qt::AutoText takes a text with a known tag such as h1 for rich text, so without a fixed
        // plain format the tags would be rendered instead of shown.
        const QString msg = "Sorry, I could not load: <h1>BIG <i>x-1.png";
        // Starts as the value the test must not find, so the comparison also fails if the queued
        // check never reaches a message box.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        // Queued before the dialog opens, because the check has to run inside the dialog's own
        // event loop. The locals captured by reference outlive the blocking call below.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            // The label the box shows the text in.
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == msg)
                    shown = label->text() + (label->textFormat() == Qt::PlainText ? "|plain" : "|rich");
            // Ends the modal loop; until then showErrorDialog() does not return.
            box->done(0);
        });
        QWidget parent;
        showErrorDialog(msg, "Error", &parent);
        QCOMPARE(format, Qt::PlainText);
        // The suffix is appended to a label whose text equals the message exactly, so this checks
        // text and label format together.
        QCOMPARE(shown, msg + "|plain");
    }

    void argumentsAfterDashesAreFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("forQt");
        QTest::addColumn<QString>("image");
        QTest::newRow("Qt option as a file") << QStringList{"glyphmark", "--", "-reverse"} << QStringList{"glyphmark"}
                                             << "-reverse";
        QTest::newRow("option-like image") << QStringList{"glyphmark", "--", "-reverse.png", "b.png"}
                                           << QStringList{"glyphmark"} << "-reverse.png";
        QTest::newRow("first argument wins") << QStringList{"glyphmark", "a.png", "--", "b.png"}
                                             << QStringList{"glyphmark", "a.png"} << "a.png";
        // The first "--" is the separator; a second one is an ordinary file name.
        QTest::newRow("dashes as a file") << QStringList{"glyphmark", "--", "--"} << QStringList{"glyphmark"} << "--";
        QTest::newRow("nothing after dashes") << QStringList{"glyphmark", "--"} << QStringList{"glyphmark"} << "";
        QTest::newRow("no arguments") << QStringList{"glyphmark"} << QStringList{"glyphmark"} << "";
    }
    void argumentsAfterDashesAreFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, forQt);
        QFETCH(QString, image);
        // Owns the characters that argv points into, so it has to outlive the NxCommandLine.
        std::vector<QByteArray> bytes;
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        // As in main(), the array ends in a null pointer that is not part of the count.
        argv.push_back(nullptr);

        NxCommandLine line(int(args.size()), argv.data());
        QStringList qt;
        for (int k = 0; k < line.qtArgc(); ++k)
            qt << QString::fromUtf8(line.qtArgv()[k]);
        QCOMPARE(qt, forQt);
        // The shortened vector must be null-terminated at its new end: for glyphmark, "--",
        // "-reverse" the count is 1 and entry 1 is null.
        QVERIFY(!line.qtArgv()[line.qtArgc()]);
        QCOMPARE(line.imagePath(), image);
    }

    // Qt takes its options out of the arguments it is given; what it leaves
    // is the image.
    void qtOptionsLeaveTheImage()
    {
        QByteArray a0("glyphmark"), a1("-reverse"), a2("page.png");
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        NxCommandLine line(3, argv);
        // What QApplication does with an option it knows.
        line.qtArgv()[1] = line.qtArgv()[2];
        line.qtArgv()[2] = nullptr;
        // qtArgc() hands out a reference, so the count can be lowered from outside. imagePath()
        // must follow that change: entry 1 is now page.png, not "-reverse".
        line.qtArgc() = 2;
        QCOMPARE(line.imagePath(), QString("page.png"));
    }

    // The name stands for the file's own bytes, also where they are not UTF-8.
    void nameThatIsNotUtf8KeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The byte e9 opens a multi-byte sequence in UTF-8, but a plain letter or a dot follows it
        // here, so the name cannot be decoded as UTF-8.
        QTest::newRow("Latin-1 name") << QByteArray("/tmp/\xe9t\xe9.png");
        QTest::newRow("after dashes") << QByteArray("-r\xe9verse.png");
    }
    void nameThatIsNotUtf8KeepsItsBytes()
    {
        QFETCH(QByteArray, name);
        QByteArray a0("glyphmark"), dashes("--");
        char* argv[] = {a0.data(), dashes.data(), name.data(), nullptr};
        NxCommandLine line(3, argv);
        // An ordinary UTF-8 decode would put a replacement character in place of e9 and lose the
        // byte; encoding the path again must give the original name.
        QCOMPARE(NxRawName::encode(line.imagePath()), name);
        QVERIFY(NxRawName::hasRawBytes(line.imagePath()));
    }
};

GLYPHMARK_TEST_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
