/*
 * Drives the export actions of a viewer window that has a sample page loaded from a temporary
 * folder. The window is set up once and shared by the tests, while each test builds its own
 * NxExportActions on it. Exports go through exportTo with an explicit path; it returns an error
 * text, and an empty one means success.
 */
#include "TestSupport.h"
#include "PageFixtures.h"

#include "app/NxDirViewerGt.h"
#include "app/NxExportActions.h"
#include "pagexml/NxPageXml.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using mrk::NxDirViewerGt;
using mrk::NxExport;
using mrk::NxExportActions;

// The export of the page on screen, through the real window and loader.
class TestExportActions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Goes null if the window is destroyed elsewhere, which turns the delete in cleanupTestCase
    // into a no-op.
    QPointer<NxDirViewerGt> win;

private slots:
    void initTestCase()
    {
        const QString samples = QStringLiteral(GLYPHMARK_SAMPLES_DIR);
        for (const char* file : {"page-3.png", "page-3_attributes.xml"})
            QVERIFY(QFile::copy(samples + "/" + file, dir.filePath(file)));
        win = new NxDirViewerGt();
        // The spy has to exist before loadFile, or a title sent during the load would be missed
        // and the wait below could time out.
        QSignalSpy titles(win.data(), &mrk::NxDirViewer::sendTitleSignal);
        win->gtView()->loadFile(QFileInfo(dir.filePath("page-3.png")), true);
        QTRY_VERIFY(win->gtView()->groundTruth() && !titles.isEmpty());
    }

    void cleanupTestCase() { delete win; }

    void entries()
    {
        NxExportActions actions(win->gtView(), win);
        QCOMPARE(actions.pageAction()->text(), QString("PAGE XML 2019..."));
        QCOMPARE(actions.altoAction()->text(), QString("ALTO 4.4..."));
        QCOMPARE(actions.menu()->actions().size(), 2);
        // Suggestions sit beside the image: page-3.png gives page-3_page.xml or page-3_alto.xml,
        // depending on the format.
        QCOMPARE(actions.suggestedPath(NxExport::Format::Page2019), dir.filePath("page-3_page.xml"));
        QCOMPARE(actions.suggestedPath(NxExport::Format::Alto44), dir.filePath("page-3_alto.xml"));
    }

    // The page on screen, with every word, in a valid file.
    void exportsThePageOnScreen()
    {
        NxExportActions actions(win->gtView(), win);
        const QString path = dir.filePath("out_page.xml");
        QCOMPARE(actions.exportTo(NxExport::Format::Page2019, path), QString());
        const mrk::NxPageImport read = mrk::NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.page.regions.size(), win->gtView()->groundTruth()->regions.size());
        QCOMPARE(QString::fromStdString(read.page.filename), QString("page-3.png"));
        const QString xsd = pagefixture::pageSchema("2019-07-15");
        if (!xsd.isEmpty())
            QCOMPARE(pagefixture::validator(xsd).validateFile(path), QStringList());
    }

    // The page's own ground truth is never the target of an export.
    void keepsTheGroundTruth()
    {
        NxExportActions actions(win->gtView(), win);
        const QString own = dir.filePath("page-3_attributes.xml");
        const QByteArray before = pagefixture::readAll(own);
        // The refusal has to show twice: as a non-empty error text, and in the file's bytes, which
        // must stay as they were.
        QVERIFY(!actions.exportTo(NxExport::Format::Alto44, own).isEmpty());
        QCOMPARE(pagefixture::readAll(own), before);
    }
};

GLYPHMARK_TEST_MAIN(TestExportActions)
#include "tst_exportactions.moc"
