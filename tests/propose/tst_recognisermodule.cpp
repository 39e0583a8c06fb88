#include "TestSupport.h"
#include "DrawnPage.h"

#include "propose/NxPrintedFinder.h"
#include "propose/NxRecogniserEngine.h"
#include "propose/NxRecogniserModule.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

using namespace mrk;

namespace {

// Whether the process has Tesseract's library mapped.
bool tesseractLoaded()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libtesseract");
}

} // namespace

// Tesseract is loaded with the recogniser's module on the first reading of a
// page, not with the program; a module that is missing or broken is said so.
class TestRecogniserModule : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Runs first: nothing before it may read a page.
    void tesseractComesWithTheFirstReading()
    {
        QVERIFY(!tesseractLoaded());
        // The language list needs no recogniser.
        QVERIFY2(NxPrintedFinder::hasLanguage("eng", nullptr), "scripts/common.sh installs the models");
        QVERIFY(!tesseractLoaded());

        const drawnpage::Page page = drawnpage::draw({{"Seven", "lazy", "dogs"}}, drawnpage::serif(), 40);
        QList<NxFoundWord> words;
        QString error;
        QVERIFY2(NxPrintedFinder::find(page.image, "eng", &words, &error), qPrintable(error));
        QVERIFY(tesseractLoaded());
        QVERIFY(!words.isEmpty());
    }

    void theBuildsModuleIsTaken()
    {
        const QStringList folders = NxRecogniserModule::installedFolders();
        QCOMPARE(folders.size(), 1);
        QVERIFY(QFile::exists(QDir(folders.first()).filePath(NxRecogniserModule::fileName())));
        QString why;
        QVERIFY2(NxRecogniserModule::installed().engine(&why), qPrintable(why));
    }

    void missingOrBroken_data()
    {
        QTest::addColumn<QString>("content"); // of a file named like the module; empty: none
        QTest::addColumn<QString>("said");
        QTest::newRow("not there") << QString() << "is not installed";
        QTest::newRow("not a library") << "#!/bin/sh\n" << "could not be loaded";
        QTest::newRow("a library of something else") << "/lib/x86_64-linux-gnu/libz.so.1"
                                                     << "is not a recogniser module of this version";
    }
    void missingOrBroken()
    {
        QFETCH(QString, content);
        QFETCH(QString, said);
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(NxRecogniserModule::fileName());
        if (content.startsWith('/')) {
            if (!QFile::exists(content))
                QSKIP("no zlib where Debian puts it");
            QVERIFY(QFile::copy(content, path));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        NxRecogniserModule module({folder});
        QString why;
        QVERIFY(!module.engine(&why));
        QVERIFY2(why.contains(said), qPrintable(why));
        QVERIFY2(why.contains(NxRecogniserModule::fileName()), qPrintable(why));
        // Asked again, it says the same without trying again.
        QString again;
        QVERIFY(!module.engine(&again));
        QCOMPARE(again, why);
    }
};

GLYPHMARK_TEST_MAIN(TestRecogniserModule)
#include "tst_recognisermodule.moc"
