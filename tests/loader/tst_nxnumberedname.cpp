/*
 * Checks how the number in a file name is stepped or lengthened, and how names match wildcard
 * patterns. Qt Test pairs each slot with the _data slot of the same name and runs it once per row,
 * so the two must be renamed together. QFETCH finds columns by name and type, which must also
 * agree in both. In the number tables an empty expected string means there is no such name.
 */
#include "TestSupport.h"

#include "loader/NxNameFilter.h"
#include "loader/NxNumberedName.h"

#include <QTest>

using mrk::NxNameFilter;
using mrk::NxNumberedName;

class TestNxNumberedName : public QObject {
    Q_OBJECT

private slots:
    void neighbour_data();
    void neighbour();
    void extended_data();
    void extended();
    void nameFilter_data();
    void nameFilter();
};

void TestNxNumberedName::neighbour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("neighbour");
    QTest::newRow("next") << "scan-000050.png" << 1 << "scan-000051.png";
    QTest::newRow("previous") << "scan-000050.png" << -1 << "scan-000049.png";
    // 99 + 1 is 100, which still fits the four digits, so one leading zero remains.
    QTest::newRow("carried within the width") << "scan-0099.png" << 1 << "scan-0100.png";
    // 9 + 1 needs two digits where the name has one, so there is no neighbour.
    QTest::newRow("leaving the width") << "page-9.png" << 1 << "";
    QTest::newRow("below zero") << "page-0.png" << -1 << "";
    // The 12 of box12 stays; only 004 is stepped, and the tail _b is kept.
    QTest::newRow("the last number of the base name") << "box12-page-004_b.tif" << 1 << "box12-page-005_b.tif";
    QTest::newRow("digits of the suffix") << "scan.jp2" << 1 << "";
    QTest::newRow("no suffix") << "scan17" << -1 << "scan16";
    QTest::newRow("no digits") << "cover.png" << 1 << "";
    // These 19 digits would still fit a signed 64-bit integer, so the expected refusal comes
    // before overflow.
    QTest::newRow("too long a number") << "n1234567890123456789.png" << 1 << "";
}

void TestNxNumberedName::neighbour()
{
    QFETCH(QString, name);
    QFETCH(int, step);
    QFETCH(QString, neighbour);
    QCOMPARE(NxNumberedName::neighbour(name, step), neighbour);
}

void TestNxNumberedName::extended_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extended");
    // A zero is appended to the digits, 5 to 50, so the width grows, which neighbour() refuses to
    // do.
    QTest::newRow("number") << "page-5.png" << "page-50.png";
    QTest::newRow("number before a tail") << "page-5_b.png" << "page-50_b.png";
    QTest::newRow("no digits") << "cover.png" << "";
}

void TestNxNumberedName::extended()
{
    QFETCH(QString, name);
    QFETCH(QString, extended);
    QCOMPARE(NxNumberedName::extended(name), extended);
}

void TestNxNumberedName::nameFilter_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    const QStringList images = {"*.png", "*.jpg", "*.tiff"};
    QTest::newRow("suffix") << images << false << "a.png" << true;
    QTest::newRow("suffix in capitals") << images << false << "A.PNG" << true;
    QTest::newRow("suffix in capitals, case-sensitive") << images << true << "A.PNG" << false;
    QTest::newRow("only a suffix") << images << false << ".png" << true;
    QTest::newRow("another suffix") << images << false << "a.png.xml" << false;
    QTest::newRow("no suffix") << images << false << "png" << false;
    QTest::newRow("a longer suffix") << images << false << "a.tiffany" << false;
    // The whole text after the star counts, not just the part after the last dot.
    QTest::newRow("suffix of two parts") << QStringList{"*.tar.gz"} << false << "pages.TAR.gz" << true;
    QTest::newRow("other wildcards") << QStringList{"scan-??.png"} << false << "scan-07.png" << true;
    QTest::newRow("other wildcards, no match") << QStringList{"scan-??.png"} << false << "scan-007.png" << false;
    QTest::newRow("no patterns") << QStringList{} << false << "anything" << true;
    // 0xdcff is a lone low surrogate, which has no valid UTF-8 form; the star must still cover it.
    QTest::newRow("a name that is not UTF-8") << images << false << QString("a") + QChar(0xdcff) + ".png" << true;
}

void TestNxNumberedName::nameFilter()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(NxNameFilter(patterns, caseSensitive).matches(name), matches);
}

GLYPHMARK_TEST_MAIN(TestNxNumberedName)
#include "tst_nxnumberedname.moc"
