#include "TestSupport.h"

#include "gttool/NxAttributeMap.h"
#include "gttool/NxRecordXml.h"

#include <QObject>

#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

using Pairs = std::vector<std::pair<std::string, std::string>>;
Q_DECLARE_METATYPE(Pairs)

namespace {

Pairs pairsOf(const NxAttributeMap& attrs)
{
    return Pairs(attrs.begin(), attrs.end());
}

} // namespace

class TestAttributeMap : public QObject
{
    Q_OBJECT

private slots:
    // The order a file lists attributes in is not the order they are
    // written in; a name given twice keeps its last text, as assigning it
    // twice does.
    void filling_data()
    {
        QTest::addColumn<Pairs>("appended");
        QTest::addColumn<Pairs>("expected");
        QTest::newRow("nothing") << Pairs{} << Pairs{};
        QTest::newRow("already sorted") << Pairs{{"fontType", "1"}, {"text", "a"}}
                                        << Pairs{{"fontType", "1"}, {"text", "a"}};
        QTest::newRow("file order") << Pairs{{"y", "2"}, {"x", "1"}, {"pc:x", "3"}, {"X", "4"}}
                                    << Pairs{{"X", "4"}, {"pc:x", "3"}, {"x", "1"}, {"y", "2"}};
        QTest::newRow("repeated, sorted") << Pairs{{"a", "1"}, {"a", "2"}, {"b", "3"}}
                                          << Pairs{{"a", "2"}, {"b", "3"}};
        QTest::newRow("repeated, unsorted") << Pairs{{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"b", "5"}}
                                            << Pairs{{"a", "4"}, {"b", "5"}};
        QTest::newRow("empty name and text") << Pairs{{"x", ""}, {"", "v"}} << Pairs{{"", "v"}, {"x", ""}};
    }
    void filling()
    {
        QFETCH(Pairs, appended);
        QFETCH(Pairs, expected);
        // Refilled over an earlier content, as the reader does element after element.
        NxAttributeMap attrs{{"old", "1"}, {"zzz", "2"}};
        attrs.startFilling();
        for (const auto& entry : appended)
            attrs.append(entry.first, entry.second);
        attrs.finishFilling();
        QCOMPARE(pairsOf(attrs), expected);
        for (const auto& entry : expected) {
            QVERIFY(attrs.find(entry.first) != attrs.end());
            QCOMPARE(attrs.find(entry.first)->second, entry.second);
        }
        QVERIFY(attrs.find("old") == attrs.end());
        QCOMPARE(attrs.count("zzz"), size_t(0));
    }

    // As with a std::map: a listed name given twice keeps its first text,
    // and a name assigned later takes its place in the order.
    void listedAndAssigned()
    {
        NxAttributeMap attrs{{"y", "1"}, {"b", "2"}, {"y", "3"}};
        QCOMPARE(pairsOf(attrs), (Pairs{{"b", "2"}, {"y", "1"}}));
        attrs["c"] = "4";
        attrs["a"] = "5";
        attrs["y"] = "6";
        QCOMPARE(pairsOf(attrs), (Pairs{{"a", "5"}, {"b", "2"}, {"c", "4"}, {"y", "6"}}));
        QVERIFY(attrs == (NxAttributeMap{{"c", "4"}, {"y", "6"}, {"a", "5"}, {"b", "2"}}));
        QVERIFY(attrs != (NxAttributeMap{{"a", "5"}}));
    }

    // The attributes of a parsed element, whatever their order in the file.
    void elementAttributes()
    {
        TiXmlDocument doc;
        doc.Parse("<Point y=\"20\" pc:x=\"5\" x=\"10\"/>");
        QVERIFY(!doc.Error());
        QCOMPARE(pairsOf(mrk::attributeMap(*doc.FirstChildElement())),
                 (Pairs{{"pc:x", "5"}, {"x", "10"}, {"y", "20"}}));
    }
};

GLYPHMARK_TEST_MAIN(TestAttributeMap)
#include "tst_attributemap.moc"
