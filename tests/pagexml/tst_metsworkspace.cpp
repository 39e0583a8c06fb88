#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include "pagexml/NxMetsWorkspace.h"
#include "pagexml/NxPageSource.h"

#include <QFile>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace mrk;

// An OCR-D workspace's pages are found through its METS file: the PAGE file
// of a page in the group in use, the pages in their order, and nothing a
// hostile href points at.
class TestMetsWorkspace : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString ws;

    QString image(const char* stem) const { return ws + "/OCR-D-IMG/OCR-D-IMG_" + stem + ".png"; }
    QString relative(const QString& path) const { return QDir(QFileInfo(ws).canonicalFilePath()).relativeFilePath(path); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ws = dir.filePath("letters");
        QVERIFY(wsfixture::make(ws));
    }

    void cleanup() { QSettings().clear(); }

    void groupsAndDefault()
    {
        const auto workspace = NxMetsWorkspace::load(ws + "/mets.xml");
        QVERIFY2(workspace->ok(), qPrintable(workspace->error()));
        QCOMPARE(workspace->pageGroups(), QStringList({"OCR-D-GT-SEG-LINE", "OCR-D-OCR-TESS"}));
        // Ground truth before the newer recognition result.
        QCOMPARE(workspace->defaultGroup(), QString("OCR-D-GT-SEG-LINE"));
        QCOMPARE(workspace->groupInUse(), QString("OCR-D-GT-SEG-LINE"));
        NxMetsWorkspace::chooseGroup(ws + "/mets.xml", "OCR-D-OCR-TESS");
        QCOMPARE(workspace->groupInUse(), QString("OCR-D-OCR-TESS"));
        // A choice that names no PAGE group of the workspace is passed over.
        NxMetsWorkspace::chooseGroup(ws + "/mets.xml", "OCR-D-IMG");
        QCOMPARE(workspace->groupInUse(), QString("OCR-D-GT-SEG-LINE"));
        // The URL of the DEFAULT group is refused, said once.
        QCOMPARE(workspace->refusals().size(), 1);
        QVERIFY(workspace->refusals().first().contains("https://example.org/images/b.jpg"));
    }

    // Structure map order first, then the page only the file section lists;
    // the remote copy of page b is no page image.
    void pagesInMetsOrder()
    {
        const auto workspace = NxMetsWorkspace::load(ws + "/mets.xml");
        QStringList names;
        for (const QString& path : workspace->pageImages())
            names << relative(path);
        QCOMPARE(names, QStringList({"OCR-D-IMG/OCR-D-IMG_b.png", "OCR-D-IMG/OCR-D-IMG_a.png",
                                     "OCR-D-IMG/OCR-D-IMG_c.png"}));
        QCOMPARE(workspace->pageImagesIn(ws + "/OCR-D-IMG"),
                 QStringList({"OCR-D-IMG_b.png", "OCR-D-IMG_a.png", "OCR-D-IMG_c.png"}));
        QCOMPARE(relative(NxMetsWorkspace::pageToOpen(QFileInfo(ws + "/mets.xml")).absoluteFilePath()),
                 QString("OCR-D-IMG/OCR-D-IMG_b.png"));
        QCOMPARE(relative(NxMetsWorkspace::pageToOpen(QFileInfo(ws)).absoluteFilePath()),
                 QString("OCR-D-IMG/OCR-D-IMG_b.png"));
        // Anything else opens as it is.
        QCOMPARE(NxMetsWorkspace::pageToOpen(QFileInfo(image("a"))).absoluteFilePath(), image("a"));
    }

    void pageFileOfEachPage_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("file");   // relative to the workspace; empty: none
        QTest::addColumn<bool>("noted");
        QTest::newRow("default, structure map") << "" << "b" << "OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_b.xml" << false;
        QTest::newRow("default, by name") << "" << "c" << "OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_c.xml" << false;
        QTest::newRow("chosen, structure map") << "OCR-D-OCR-TESS" << "b" << "OCR-D-OCR-TESS/OCR-D-OCR-TESS_b.xml"
                                               << false;
        QTest::newRow("chosen, by name") << "OCR-D-OCR-TESS" << "c" << "OCR-D-OCR-TESS/OCR-D-OCR-TESS_c.xml" << false;
        QTest::newRow("chosen, page without a file") << "OCR-D-OCR-TESS" << "a" << "" << true;
    }
    void pageFileOfEachPage()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stem);
        QFETCH(QString, file);
        QFETCH(bool, noted);
        NxMetsWorkspace::chooseGroup(ws + "/mets.xml", chosen);
        const QFileInfo page(image(stem.toLatin1().constData()));
        const NxPageSource::Found found = NxPageSource::findOther(page);
        QCOMPARE(found.file.filePath().isEmpty() ? QString() : relative(found.file.absoluteFilePath()), file);
        QCOMPARE(!found.note.isEmpty(), noted);

        // What a batch reads: the words of that file, or a failure that says why.
        NxGT gt;
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        const bool read = NxPageSource::read(page, NxPageSource::ownFileOf(page), &gt, &origin, &error);
        QCOMPARE(read, !file.isEmpty());
        if (read) {
            QCOMPARE(origin, NxPageSource::Origin::PageFile);
            QCOMPARE(int(gt.regions.size()), 2);
            QCOMPARE(gt.regions[0].text, std::string(chosen.isEmpty() ? "truth" : "tess"));
            QCOMPARE(QFileInfo(QString::fromStdString(gt.pageFile)), found.file);
        } else {
            QVERIFY(error.contains("OCR-D-OCR-TESS"));
        }
    }

    // The program's own file beside the image still comes first.
    void ownFileFirst()
    {
        const QFileInfo page(image("b"));
        QVERIFY(wsfixture::write(NxPageSource::ownFileOf(page).absoluteFilePath(),
                                 "<?xml version=\"1.0\"?>\n<Page name=\"OCR-D-IMG_b.png\"/>\n"));
        QCOMPARE(NxPageSource::fileOf(page), NxPageSource::ownFileOf(page));
        QVERIFY(QFile::remove(NxPageSource::ownFileOf(page).absoluteFilePath()));
    }

    // An href is outside input: none that leads out of the workspace or to
    // the network is followed, though the file it names is a fine PAGE file.
    void hostileHrefsRefused_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("why");
        QTest::newRow("up and out") << "../../outside/page.xml" << "outside the workspace";
        QTest::newRow("etc passwd") << "../../../../../../../../etc/passwd" << "outside the workspace";
        QTest::newRow("inside, then out") << "OCR-D-GT/../../outside/page.xml" << "outside the workspace";
        QTest::newRow("absolute") << "@OUTSIDE@" << "absolute path";
        QTest::newRow("absolute file URL") << "file://@OUTSIDE@" << "absolute file URL";
        QTest::newRow("http") << "http://example.org/page.xml" << "URL";
        QTest::newRow("link out") << "OCR-D-GT/link.xml" << "link";
        QTest::newRow("link to a folder out") << "OCR-D-GT/out/page.xml" << "link";
    }
    void hostileHrefsRefused()
    {
        QFETCH(QString, href);
        QFETCH(QString, why);
        const QString root = dir.filePath("hostile/" + QString(QTest::currentDataTag()).replace(' ', '-'));
        const QString outside = dir.filePath("outside/page.xml");
        QVERIFY(wsfixture::write(outside, wsfixture::page("OCR-D-IMG_a.png", "secret", "words", "elsewhere")));
        QByteArray mets = wsfixture::mets();
        mets.replace("OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_a.xml", href.replace("@OUTSIDE@", outside).toUtf8());
        QVERIFY(wsfixture::make(root));
        QVERIFY(wsfixture::write(root + "/mets.xml", mets));
        QVERIFY(QDir().mkpath(root + "/OCR-D-GT"));
        QVERIFY(QFile::link(outside, root + "/OCR-D-GT/link.xml"));
        QVERIFY(QFile::link(dir.filePath("outside"), root + "/OCR-D-GT/out"));

        const QFileInfo page(root + "/OCR-D-IMG/OCR-D-IMG_a.png");
        const auto workspace = NxMetsWorkspace::load(root + "/mets.xml");
        const NxMetsWorkspace::Lookup lookup = workspace->pageFileFor(page.absoluteFilePath(), "OCR-D-GT-SEG-LINE");
        QVERIFY(lookup.listed);
        QVERIFY(lookup.pagePath.isEmpty());
        QVERIFY2(lookup.note.contains(why), qPrintable(lookup.note));
        QVERIFY(lookup.note.contains("mets.xml"));

        // Not by the default order either, and a batch fails on the page.
        const NxPageSource::Found found = NxPageSource::findOther(page);
        QVERIFY(found.file.filePath().isEmpty());
        QVERIFY(!found.note.isEmpty());
        NxGT gt;
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        QVERIFY(!NxPageSource::read(page, NxPageSource::ownFileOf(page), &gt, &origin, &error));
        QVERIFY(error.contains(why));
        QCOMPARE(int(gt.regions.size()), 0);
    }

    // Parsed without the network and without expanding entities: a METS file
    // that declares an external entity is read, the entity never fetched.
    void entitiesNotExpanded()
    {
        const QString root = dir.filePath("entities");
        QVERIFY(wsfixture::make(root));
        QByteArray mets = wsfixture::mets();
        mets.replace("<mets:mets ", "<!DOCTYPE mets:mets [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
                                    "<mets:mets ");
        mets.replace("<mets:name>ocrd/core 2.60.0</mets:name>", "<mets:name>&secret;</mets:name>");
        QVERIFY(wsfixture::write(root + "/mets.xml", mets));
        const auto workspace = NxMetsWorkspace::load(root + "/mets.xml");
        QVERIFY2(workspace->ok(), qPrintable(workspace->error()));
        QCOMPARE(workspace->pageImages().size(), 3);
    }

    void unreadableMetsSaysWhy()
    {
        const QString root = dir.filePath("broken");
        QVERIFY(wsfixture::make(root));
        QVERIFY(wsfixture::write(root + "/mets.xml", wsfixture::mets().left(900)));
        const auto workspace = NxMetsWorkspace::load(root + "/mets.xml");
        QVERIFY(!workspace->ok());
        QVERIFY(workspace->error().contains("line"));
        const NxPageSource::Found found = NxPageSource::findOther(QFileInfo(root + "/OCR-D-IMG/OCR-D-IMG_b.png"));
        QVERIFY(found.file.filePath().isEmpty());
        QVERIFY(found.note.contains("mets.xml"));
        // Read again once it is repaired.
        QVERIFY(wsfixture::write(root + "/mets.xml", wsfixture::mets() + "\n"));
        QVERIFY(NxMetsWorkspace::load(root + "/mets.xml")->ok());
    }
};

GLYPHMARK_TEST_MAIN(TestMetsWorkspace)
#include "tst_metsworkspace.moc"
