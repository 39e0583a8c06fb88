// The lock and the crash journal of a page whose file name is not UTF-8.

#include "TestSupport.h"

#include "document/NxPageJournal.h"
#include "document/NxPageLock.h"
#include "nxcore/NxRawName.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mrk;

class TestRawPageLock : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString xml(const QByteArray& name) const { return NxRawName::decode(QFile::encodeName(dir.path()) + "/" + name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Two names that differ only in a byte that is not UTF-8, and the valid
    // name that looks like them, each have a lock of their own.
    void eachNameLocksOnItsOwn()
    {
        NxPageLock e9(xml("scan-\xe9_attributes.xml"));
        NxPageLock e8(xml("scan-\xe8_attributes.xml"));
        NxPageLock valid(xml("scan-\xc3\xa9_attributes.xml"));
        QCOMPARE(e9.acquire(), NxPageLock::Locked);
        QCOMPARE(e8.acquire(), NxPageLock::Locked);
        QCOMPARE(valid.acquire(), NxPageLock::Locked);
        const QString lockE9 = NxPageLock::lockPathFor(xml("scan-\xe9_attributes.xml"));
        QVERIFY(QFile::exists(lockE9));
        QVERIFY(lockE9 != NxPageLock::lockPathFor(xml("scan-\xe8_attributes.xml")));
        // The lock's name is valid UTF-8 and shows the byte.
        QVERIFY(!NxRawName::hasRawBytes(lockE9));
        QVERIFY(lockE9.contains("scan-\\xE9_attributes.xml"));
        // Valid names keep the lock name they always had.
        QCOMPARE(NxPageLock::lockPathFor(xml("scan-\xc3\xa9_attributes.xml")),
                 dir.filePath(QString::fromUtf8(".scan-\xc3\xa9_attributes.xml.lock")));
        e9.release();
        QVERIFY(!QFile::exists(lockE9));
    }

    void eachNameHasAJournalOfItsOwn()
    {
        const QString e9 = NxPageJournal::pathFor(xml("scan-\xe9_attributes.xml"));
        const QString e8 = NxPageJournal::pathFor(xml("scan-\xe8_attributes.xml"));
        const QString fffd = NxPageJournal::pathFor(xml("scan-\xef\xbf\xbd_attributes.xml"));
        QVERIFY(e9 != e8);
        QVERIFY(e9 != fffd);
        QVERIFY(e8 != fffd);
    }
};

GLYPHMARK_TEST_MAIN(TestRawPageLock)
#include "tst_rawpagelock.moc"
