/*
 * Holds the table of content types to its promises in both directions: a stored number gives a
 * name and a colour, and a string from a page file gives a number. Qt Test runs each private slot,
 * and one with a matching _data() slot once per row of it. The slots only query the static
 * functions and share no state, so their order does not matter.
 */
#include "TestSupport.h"

#include "gttool/NxContentType.h"

#include <QObject>
#include <QSet>

using namespace mrk;

class TestContentType : public QObject
{
    Q_OBJECT

private slots:
    void valuesOutsideTheTableShowAsUndefined_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        // The numbers -1, 0 and 7 must all come out with the same name and colour, so of() has to
        // answer for a number below the first index too.
        QTest::newRow("unset") << -1 << "Undefined" << QColor(200, 0, 0);
        QTest::newRow("undefined") << 0 << "Undefined" << QColor(200, 0, 0);
        QTest::newRow("printed") << 1 << "Printed" << QColor(51, 76, 96);
        QTest::newRow("registration number") << 6 << "Registration Number" << QColor(0, 0, 0);
        QTest::newRow("seven") << 7 << "Undefined" << QColor(200, 0, 0);
    }

    void valuesOutsideTheTableShowAsUndefined()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QCOMPARE(QString(NxContentType::of(value).name), name);
        QCOMPARE(NxContentType::of(value).colour(), colour);
    }

    void everyPanelButtonHasItsOwnKey()
    {
        QSet<int> keys;
        int buttons = 0;
        for (const NxContentType &type : NxContentType::table()) {
            // Subtracting the address of the first entry gives the index, so entry 6 must hold
            // value 6. This needs the loop variable to be a reference, because a copy would lie
            // outside the array.
            QCOMPARE(type.value, int(&type - NxContentType::table().data()));
            // An entry without a caption has no button, so its key is neither checked nor counted.
            if (!type.caption)
                continue;
            ++buttons;
            QVERIFY2(type.key != 0, type.name);
            keys.insert(type.key);
        }
        QCOMPARE(buttons, 6);
        // The set drops duplicates: two buttons sharing a key would leave 5 keys for 6 buttons.
        QCOMPARE(keys.size(), buttons);
    }

    // What other tools write is read as the nearest type; what this program
    // writes reads back as the type it came from.
    void pageValuesReadAsTypes_data()
    {
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("structure");
        QTest::addColumn<int>("type");
        QTest::newRow("printed") << "printed" << "" << 1;
        QTest::newRow("typewritten") << "typewritten" << "" << 1;
        QTest::newRow("handwritten printscript") << "handwritten-printscript" << "" << 2;
        QTest::newRow("medieval manuscript") << "medieval-manuscript" << "" << 2;
        QTest::newRow("handwritten prefix alone") << "handwritten" << "" << -1;
        QTest::newRow("mixed") << "mixed" << "" << -1;
        QTest::newRow("signature") << "" << "signature" << 3;
        QTest::newRow("registration number") << "" << "registration-number" << 6;
        QTest::newRow("heading") << "" << "heading" << -1;
        QTest::newRow("nothing") << "" << "" << -1;
    }

    void pageValuesReadAsTypes()
    {
        QFETCH(QString, production);
        QFETCH(QString, structure);
        QFETCH(int, type);
        const int read = structure.isEmpty() ? NxContentType::fromPageProduction(production)
                                             : NxContentType::fromPageStructure(structure);
        QCOMPARE(read, type);
    }

    void writtenPageValuesReadBack()
    {
        for (const NxContentType &type : NxContentType::table()) {
            // A type without a string has nothing to read back. Two types sharing one string would
            // fail here, since it can only read as one of them.
            if (type.pageProduction)
                QCOMPARE(NxContentType::fromPageProduction(type.pageProduction), type.value);
            if (type.pageStructure)
                QCOMPARE(NxContentType::fromPageStructure(type.pageStructure), type.value);
        }
    }
};

GLYPHMARK_TEST_MAIN(TestContentType)
#include "tst_contenttype.moc"
