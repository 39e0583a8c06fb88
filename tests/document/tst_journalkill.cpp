#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageJournal.h"
#include "gttool/NxGT.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mrk;

std::unique_ptr<NxGT> startPage()
{
    // The page the child starts from, as in journal_child.cpp.
    auto gt = std::make_unique<NxGT>("kill-1.png");
    gt->imageWidth = 1000;
    gt->imageHeight = 1000;
    for (int i = 0; i < 3; ++i) {
        NxGtRegion r(QPolygonF({QPointF(i * 20, 0), QPointF(i * 20 + 10, 0), QPointF(i * 20 + 10, 5), QPointF(i * 20, 5)}),
                     1);
        r.text = "w" + std::to_string(i);
        gt->regions.push_back(r);
    }
    return gt;
}

// kill -9 of a process in the middle of editing a page: whatever moment it
// dies at, the page opened again has every edit back but at most the last.
// The same process holds the page's lock while it lives.
class TestJournalKill : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void pageLockedByAnotherInstance()
    {
        QVERIFY(dir.isValid());
        const QString xml = dir.filePath("lock-1_attributes.xml");
        const QString image = dir.filePath("lock-1.png");
        QProcess child;
        child.start(JOURNAL_CHILD, {xml, image, "7"});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));

        NxPageDocument here(startPage(), image, xml);
        QString holder;
        QVERIFY(!here.lockPage(&holder));
        QVERIFY(here.isReadOnly());
        QVERIFY2(holder.endsWith(" on " + QSysInfo::machineHostName()), qPrintable(holder));
        QVERIFY(!here.push(NxPageCommand::deleteRegion(&here, 0)));
        QCOMPARE(here.regionCount(), 3);

        // The holder dies without unlocking: its lock is stale and taken over.
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(here.lockPage());
        QVERIFY(!here.isReadOnly());
        QVERIFY(here.push(NxPageCommand::deleteRegion(&here, 0)));
        here.discardJournal();
        NxPageJournal(xml).remove();
    }

    void editsSurviveKill()
    {
        QVERIFY(dir.isValid());
        const QString xml = dir.filePath("kill-1_attributes.xml");
        const QString image = dir.filePath("kill-1.png");
        QRandomGenerator random(20261215);

        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(JOURNAL_CHILD, {xml, image, QString::number(round + 1)});
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

            // Let it edit for a random while, then kill it without warning.
            const int lines = 5 + int(random.bounded(60));
            QList<QByteArray> reported;
            while (reported.size() < lines) {
                if (!child.canReadLine() && !child.waitForReadyRead(10000))
                    break;
                while (child.canReadLine())
                    reported << child.readLine().trimmed();
            }
            QVERIFY2(reported.size() >= lines, "the child kept editing");
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            while (child.canReadLine())
                reported << child.readLine().trimmed();

            // Open the page as the next run would.
            const QList<QByteArray> last = reported.last().split(' ');
            const int edits = last[0].toInt();

            NxPageDocument doc(startPage(), image, xml);
            const int restored = doc.restoreJournal();
            QVERIFY2(restored == edits || restored == edits + 1,
                     qPrintable(QString("round %1: %2 edits reported, %3 restored").arg(round).arg(edits).arg(restored)));
            if (restored == edits) {
                QStringList parts;
                for (int i = 0; i < doc.regionCount(); ++i)
                    parts << QString::fromStdString(doc.region(i).text) + ":"
                                 + QString::number(doc.region(i).polygon[0].x);
                QCOMPARE(parts.join(','), QString::fromUtf8(last.value(1)));
            }
        }
        NxPageJournal(xml).remove();
    }
};

GLYPHMARK_TEST_MAIN(TestJournalKill)
#include "tst_journalkill.moc"
