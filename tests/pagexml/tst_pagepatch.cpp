/*
 * Edits PAGE files in place and checks that a save changes what was edited and leaves the rest
 * alone. Most tests expand a template for a schema version, with or without a namespace prefix,
 * write and read it, change the regions in memory and pass page and ids to the patcher. The main
 * table makes its expected file by replacing text in the same template, and compares canonical
 * form, prolog bytes and schema validity. The ids must be those of the read, since they tell a
 * deleted region from an element that someone else added to the file meanwhile.
 */
#include "TestSupport.h"
#include "PageFixtures.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageXml.h"

#include <QObject>
#include <QPair>
#include <QTemporaryDir>

#include <functional>

using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxPageImport;
using mrk::NxPagePatcher;
using mrk::NxPageXml;
using mrk::NxPatchResult;

using PageEdit = std::function<void(NxGT&)>;
using Replacements = QList<QPair<QString, QString>>;
// Qt Test can hold a type in a data column only if the meta type system knows it. The aliases are
// needed as well: the comma inside the pair type would split the macro's argument.
Q_DECLARE_METATYPE(PageEdit)
Q_DECLARE_METATYPE(Replacements)

namespace {

// Returns a pointer into page.regions, or nullptr for an id the page does not have. The edits use
// it at once and do not keep it, because removing or adding regions invalidates it.
NxGtRegion* regionOf(NxGT& page, const std::string& id)
{
    for (NxGtRegion& region : page.regions) {
        if (region.sourceId == id)
            return &region;
    }
    return nullptr;
}

// Deletes regions as an editor would, by leaving them out of the page. The ids read are not
// touched, and this difference is what tells the patcher to remove the elements. The order of the
// remaining regions stays, and ids that are not found are ignored.
void removeRegions(NxGT& page, const std::vector<std::string>& ids)
{
    std::vector<NxGtRegion> kept;
    for (const NxGtRegion& region : page.regions) {
        if (std::find(ids.begin(), ids.end(), region.sourceId) == ids.end())
            kept.push_back(region);
    }
    page.regions = kept;
}

// Builds a polygon from points in the order given, without repeating the first one at the end.
// Fractions are allowed, so that a test can see how they are rounded in the file.
std::vector<NxVector> outline(std::initializer_list<std::pair<float, float>> points)
{
    std::vector<NxVector> result;
    for (const auto& p : points)
        result.emplace_back(p.first, p.second);
    return result;
}

// A piece of the template, still with its markers for prefix, coordinates and text, so that it can
// be cut out before the template is expanded. It begins with the line break and indentation in
// front of the element; replacing it with nothing leaves no blank line. It has to match the
// template character by character.
const QString word2Block = "\n                <{P}Word id=\"w2\">\n"
                           "                    {C:70,12 120,10 125,40 72,38 66,25}\n"
                           "                    {T:W&amp;rld &author;}\n"
                           "                </{P}Word>";
// This line holds a comment, a plain text and a CDATA section with a line break and a tab. When
// the line is deleted, all of these have to go with it.
const QString line2Block = "\n            <{P}TextLine id=\"l2\">\n"
                           "                {C:10,50 390,50 390,90 10,90}\n"
                           "                <!-- a line without words -->\n"
                           "                <{P}TextEquiv>\n"
                           "                    {PLAIN:two words and a break}\n"
                           "                    <{P}Unicode><![CDATA[two words\n"
                           "\tand a break]]></{P}Unicode>\n"
                           "                </{P}TextEquiv>\n"
                           "            </{P}TextLine>";
const QString imageBlock = "\n        <{P}ImageRegion id=\"r2\">\n"
                           "            {C:200,150 300,150 300,250 200,250}\n"
                           "        </{P}ImageRegion>";
// A deleted region must also lose its entry in the reading order, or the entry would refer to an
// id that no longer exists. The remaining entry keeps its index.
const QString imageRef = "\n                <{P}RegionRefIndexed index=\"1\" regionRef=\"r2\"/>";
const QString textRef = "\n                <{P}RegionRefIndexed index=\"0\" regionRef=\"r1\"/>";

// Cuts the text region out of the template instead of repeating its text here. It takes the first
// start tag and the first end tag, so the template must not have another text region nested inside
// this one.
QString textRegionBlock()
{
    const QString page = pagefixture::otherToolPage;
    const int start = page.indexOf("\n        <{P}TextRegion");
    // indexOf() gives the start of the end tag; adding the tag's length makes the cut include it.
    const int end = page.indexOf("</{P}TextRegion>") + int(QString("</{P}TextRegion>").size());
    return page.mid(start, end - start);
}

// Cuts out the whole reading order in the same way. It is expected to disappear once no region is
// left, since a group without entries would have nothing to order.
QString readingOrderBlock()
{
    const QString page = pagefixture::otherToolPage;
    const int start = page.indexOf("\n        <{P}ReadingOrder>");
    const int end = page.indexOf("</{P}ReadingOrder>") + int(QString("</{P}ReadingOrder>").size());
    return page.mid(start, end - start);
}

} // namespace

// Each data row writes a file of its own into one temporary folder, so a patched file is not met
// again by a later row. The checks shared by the tests are static and work on bytes alone.
class TestPagePatch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int files = 0;

    // Gives the path of a new file with the next number, or an empty string if it could not be
    // written; reading or patching that path then fails the test.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString("page-%1.xml").arg(++files));
        return pagefixture::writeAll(path, bytes) ? path : QString();
    }

    // The file is valid against its version's schema, when that is at hand.
    static void checkValid(const QString& version, const QByteArray& bytes, const char* what)
    {
        // An empty path means that the schemas are not there. The check then passes without a
        // word, and the warning printed before the first test is the only hint that validity was
        // not tested.
        const QString xsd = pagefixture::pageSchema(version);
        if (xsd.isEmpty())
            return;
        const QStringList faults = pagefixture::validator(xsd).validate(bytes);
        QVERIFY2(faults.isEmpty(), qPrintable(QString(what) + ": " + faults.join("\n")));
    }

    // Everything before the root element stays byte for byte.
    static void checkProlog(const QByteArray& original, const QByteArray& patched)
    {
        // The prolog may hold a declaration, comments and a document type with entities, which an
        // XML library could write differently. Comparing as many bytes as the original has before
        // its root also catches anything inserted there, as that would shift the rest. An offset
        // of 0 or less would make the comparison empty, so it is refused first.
        const int root = mrk::NxLibXml::rootElementOffset(original);
        QVERIFY(root > 0);
        QCOMPARE(patched.left(root), original.left(root));
    }

private slots:
    // Qt Test calls this slot once before all others, so the warning appears once and not for each
    // row.
    void initTestCase()
    {
        if (pagefixture::schemaFolder().isEmpty())
            qWarning("the published schemas are not beside the repository (../shared/xsd): validity is not checked");
    }

    // Combines each edit with each schema version, with and without prefix. An edit added to the
    // table is therefore tested in all versions, and its replacements have to be written with the
    // template's markers and not with fixed element names.
    void edits_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("prefixed");
        QTest::addColumn<PageEdit>("edit");
        QTest::addColumn<Replacements>("expected");

        // One edit and the text changes it should cause. An empty list says that the file must
        // stay byte for byte. That holds for the rectangle that starts at another corner, too: its
        // 10.2 rounds to 10, and the four points are the same as before.
        struct Row {
            const char* name;
            PageEdit edit;
            Replacements expected;
        };
        // A change to a word also appears in the text of its line, so such rows replace two texts.
        // The untouched word w2 keeps its &author; reference, while the rebuilt line has the
        // entity's value written out, because it is put together from the words as they were read.
        const QList<Row> rows = {
            {"word text",
             [](NxGT& p) { regionOf(p, "w1")->text = "Hi"; },
             {{"{T:Hello}", "{T:Hi}"}, {"{T:Hello W&amp;rld &author;}", "{T:Hi W&amp;rld Ada Lovelace}"}}},
            {"word text with markup",
             [](NxGT& p) { regionOf(p, "w1")->text = "a < b & \"c\""; },
             {{"{T:Hello}", "{T:a &lt; b &amp; \"c\"}"},
              {"{T:Hello W&amp;rld &author;}", "{T:a &lt; b &amp; \"c\" W&amp;rld Ada Lovelace}"}}},
            {"text of a line without words, on two lines",
             [](NxGT& p) { regionOf(p, "l2")->text = "one\n  line"; },
             {{"<![CDATA[two words\n\tand a break]]>", "one\n  line"}}},
            {"word outline",
             [](NxGT& p) {
                 // Points are rounded to whole pixels: 73.4 becomes 73 and 66.6 becomes 67. The
                 // lowest point is now at 41 while the line ended at 40, so the line's lower edge
                 // moves to 41 and its other sides stay. In the row after this one, -5 is cut to 0
                 // and 450 to 399 before line and region grow.
                 regionOf(p, "w2")->polygon = outline({{71, 13}, {121, 11}, {126, 41}, {73.4f, 39}, {66.6f, 26}});
             },
             // The line grows to hold the word.
             {{"{C:70,12 120,10 125,40 72,38 66,25}", "{C:71,13 121,11 126,41 73,39 67,26}"},
              {"{C:10,10 390,10 390,40 10,40}", "{C:10,10 390,10 390,41 10,41}"}}},
            {"outline clipped into the image",
             [](NxGT& p) { regionOf(p, "w1")->polygon = outline({{-5, -5}, {450, -5}, {450, 40}, {-5, 40}}); },
             // Its line and region grow to hold it.
             {{"{C:10,10 60,10 60,40 10,40}", "{C:0,0 399,0 399,40 0,40}"},
              {"{C:10,10 390,10 390,40 10,40}", "{C:0,0 399,0 399,40 0,40}"},
              {"{C:10,10 390,10 390,100 10,100}", "{C:0,0 399,0 399,100 0,100}"}}},
            {"rectangle handed back from another corner",
             [](NxGT& p) { regionOf(p, "w1")->polygon = outline({{60, 40}, {60, 10}, {10.2f, 10}, {10, 40}}); },
             {}},
            {"nothing edited", [](NxGT&) {}, {}},
            {"word deleted",
             [](NxGT& p) { removeRegions(p, {"w2"}); },
             {{word2Block, ""}, {"{T:Hello W&amp;rld &author;}", "{T:Hello}"}}},
            {"line without words deleted", [](NxGT& p) { removeRegions(p, {"l2"}); }, {{line2Block, ""}}},
            {"image region deleted", [](NxGT& p) { removeRegions(p, {"r2"}); }, {{imageBlock, ""}, {imageRef, ""}}},
            {"every text deleted",
             [](NxGT& p) { removeRegions(p, {"w1", "w2", "l2"}); },
             {{textRegionBlock(), ""}, {textRef, ""}}},
            {"everything deleted",
             [](NxGT& p) { p.regions.clear(); },
             {{textRegionBlock(), ""}, {imageBlock, ""}, {readingOrderBlock(), ""}}},
            {"content type",
             [](NxGT& p) { regionOf(p, "w1")->contentType = 2; },
             {{"<{P}Word id=\"w1\">", "<{P}Word id=\"w1\"{prod:handwritten-cursive}>"}}},
            {"several edits",
             [](NxGT& p) {
                 regionOf(p, "w2")->text = "World";
                 // The rectangle loses a corner and becomes a triangle, so the number of points
                 // changes and not just their values.
                 regionOf(p, "r2")->polygon = outline({{200, 150}, {300, 150}, {250, 250}});
                 // Line l2 has no part in the text of l1. That text is rebuilt from w1 and the
                 // edited w2 alone and becomes "Hello World".
                 removeRegions(p, {"l2"});
             },
             {{"{T:W&amp;rld &author;}", "{T:World}"},
              {"{T:Hello W&amp;rld &author;}", "{T:Hello World}"},
              {"{C:200,150 300,150 300,250 200,250}", "{C:200,150 300,150 250,250}"},
              {line2Block, ""}}},
        };

        for (const QString& version : pagefixture::versions) {
            for (const bool prefixed : {false, true}) {
                for (const Row& row : rows) {
                    // Gives names such as "2019-07-15 pc: word text", from which a failed row can
                    // be told and run alone.
                    const QString name = version + (prefixed ? " pc: " : " ") + row.name;
                    QTest::newRow(qPrintable(name)) << version << prefixed << row.edit << row.expected;
                }
            }
        }
    }

    // The edited file equals the hand-edited one canonically, keeps its
    // prolog byte for byte and stays valid against its schema.
    void edits()
    {
        QFETCH(QString, version);
        QFETCH(bool, prefixed);
        QFETCH(PageEdit, edit);
        QFETCH(Replacements, expected);

        const QByteArray original = pagefixture::expand(pagefixture::otherToolPage, version, prefixed).toUtf8();
        // The replacements are made in the template before it is expanded. One list thus serves
        // all versions and both prefix forms.
        QString expectedText = pagefixture::otherToolPage;
        for (const auto& [from, to] : expected) {
            // A text that is not in the template would be replaced nowhere, and the row would then
            // expect less than it says. Each one has to be found, in the template as the
            // replacements before it left it.
            QVERIFY2(expectedText.contains(from), qPrintable(from));
            expectedText.replace(from, to);
        }
        const QByteArray wanted = pagefixture::expand(expectedText, version, prefixed).toUtf8();
        // Decided on the expanded files and not by the length of the list, since an edit may leave
        // no trace in a version that has no place for it.
        const bool unchanged = wanted == original;
        // Checks the input first, so that a later schema error can be put down to the patch and
        // not to the template.
        CHECKED(checkValid(version, original, "the hand-written file"));

        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        edit(read.page);

        // The edit above changed the page only. The ids are still those of the unedited file,
        // which a deletion needs in order to be seen as one.
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QByteArray patched = pagefixture::readAll(path);
        QCOMPARE(result.written, !unchanged);
        if (unchanged) {
            // Without a change even the time of the last change must stay, so the bytes are
            // compared and the checks below are skipped.
            QCOMPARE(patched, original);
            return;
        }
        QCOMPARE(QString::fromUtf8(pagefixture::canonical(patched)), QString::fromUtf8(pagefixture::canonical(wanted)));
        CHECKED(checkProlog(original, patched));
        CHECKED(checkValid(version, patched, "the patched file"));
        QVERIFY(!patched.contains("2015-01-02T10:00:00")); // the last change is now
        QVERIFY(!patched.contains("AttrRegion"));
    }

    void added_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("prefixed");
        for (const QString& version : pagefixture::versions) {
            QTest::newRow(qPrintable(version)) << version << false;
            QTest::newRow(qPrintable(version + " pc:")) << version << true;
        }
    }

    // New regions become words of a new text region, image regions of their
    // own, both at the end of the reading order; the rest stays as it was.
    void added()
    {
        QFETCH(QString, version);
        QFETCH(bool, prefixed);
        QString text = pagefixture::otherToolPage;
        // An id the new regions must not take.
        text.replace("<{P}OrderedGroup id=\"ro1\">", "<{P}OrderedGroup id=\"gm_r1\">");
        // The reading order group now owns the id gm_r1, the first one a new text region would
        // get. The region has to be called gm_r2 instead, which is checked further down.
        const QByteArray original = pagefixture::expand(text, version, prefixed).toUtf8();
        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));

        NxGtRegion first(outline({{150, 60}, {200, 60}, {200, 80}, {150, 80}}), 0);
        first.text = "new & shiny";
        first.contentType = 2;
        // Lies to the right of the first word, from x 210 on after its end at 200, and at nearly
        // the same height, so both belong to one line.
        NxGtRegion second(outline({{210, 62}, {260, 62}, {260, 80}, {210, 80}}), 1);
        second.text = "words";
        NxGtRegion picture(outline({{20, 200}, {80, 200}, {80, 280}}), 0);
        // Content type 4 makes a region an image: it becomes an element of its own and no word in
        // a line.
        picture.contentType = 4;
        // The right word is put into the list before the left one. In the file they must still
        // stand from left to right, so list order and file order differ from here on.
        read.page.regions.push_back(second);
        read.page.regions.push_back(first);
        read.page.regions.push_back(picture);

        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        // Counts the regions of the page. The text region and the line made around the two words
        // are not counted.
        QCOMPARE(result.added, 3);
        const QByteArray patched = pagefixture::readAll(path);
        CHECKED(checkValid(version, patched, "the patched file"));
        CHECKED(checkProlog(original, patched));

        // Outside the new elements nothing changed; the group with the
        // "gm_" id goes with them, so it is compared under its own name.
        QByteArray expected = original;
        expected.replace("id=\"gm_r1\"", "id=\"kept\"");
        QByteArray patchedRenamed = patched;
        QVERIFY(patchedRenamed.contains("id=\"gm_r1\""));
        patchedRenamed.replace("id=\"gm_r1\"", "id=\"kept\"");
        QCOMPARE(QString::fromUtf8(pagefixture::canonical(patchedRenamed, {"gm_"})),
                 QString::fromUtf8(pagefixture::canonical(expected)));

        const NxPageImport reread = NxPageXml::read(path);
        QVERIFY2(reread.ok(), qPrintable(reread.error));
        // The regions that were read come first, then the words from left to right, then the
        // image: gm_w1 is "new & shiny" although it was added second.
        const std::vector<std::string> ids{"w1", "w2", "l2", "r2", "gm_w1", "gm_w2", "gm_i1"};
        QCOMPARE(reread.sourceIds, ids);
        QCOMPARE(QString::fromStdString(reread.page.regions[4].text), QString("new & shiny"));
        QCOMPARE(QString::fromStdString(reread.page.regions[5].text), QString("words"));
        // Older versions cannot store a word's content type, so it reads back as -1. The image's
        // type is expected in all versions, as the kind of element already tells it.
        QCOMPARE(reread.page.regions[4].contentType, pagefixture::oldVersion(version) ? -1 : 2);
        QCOMPARE(reread.page.regions[6].contentType, 4);
        QCOMPARE(reread.page.regions[6].polygon.size(), size_t(3));
        QVERIFY(patched.contains("regionRef=\"gm_r2\""));
        QVERIFY(patched.contains("regionRef=\"gm_i1\""));
        // The template's entries have index 0 and 1, so the first new entry goes on with 2.
        QVERIFY(patched.contains("index=\"2\""));
        QVERIFY(patched.contains(">new &amp; shiny words<"));

        // The page learns the ids of what was added; saving it again adds
        // nothing, and an edit of a new word lands in place.
        QCOMPARE(result.regionIds, std::vector<std::string>({"w1", "w2", "l2", "r2", "gm_w2", "gm_w1", "gm_i1"}));
        for (size_t i = 0; i < read.page.regions.size(); ++i)
            read.page.regions[i].sourceId = result.regionIds[i];
        // Entry 4 of the edited page is the right word, "words", which was put in first. After the
        // save the line therefore reads "new & shiny more".
        read.page.regions[4].text = "more";
        // The ids returned by the first save take the place of the ones read. They include the
        // added elements, so these are found in the file instead of being added a second time.
        const NxPatchResult again = NxPagePatcher::patch(path, read.page, result.regionIds);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.added, 0);
        QCOMPARE(again.changed, 1);
        QCOMPARE(NxPageXml::read(path).page.regions.size(), size_t(7));
        QVERIFY(pagefixture::readAll(path).contains(">new &amp; shiny more<"));
    }

    // Only elements the page was read from are removed: a word another tool
    // added to the file since then stays.
    void keepsWhatOthersAdded()
    {
        const QByteArray original = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8();
        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        QVERIFY(read.ok());

        QByteArray meanwhile = original;
        // Plays another program that puts the word w9 into the file after the page was read.
        // Neither the page nor the ids read know of it.
        meanwhile.replace("<Word id=\"w1\">", "<Word id=\"w9\"><Coords points=\"1,1 5,1 5,5\"/></Word><Word id=\"w1\">");
        QVERIFY(pagefixture::writeAll(path, meanwhile));

        // An edit is needed so that the file is really written; an unchanged file would keep w9 in
        // any case.
        regionOf(read.page, "w2")->text = "changed";
        NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(pagefixture::readAll(path).contains("id=\"w9\""));

        // Without the ids read, the file's regions count as read.
        result = NxPagePatcher::patch(path, read.page);
        QVERIFY2(result.ok(), qPrintable(result.error));
        // Called without ids, the patcher compares the page with what the file holds now. Word w9
        // is in the file but not in the page, so it counts as deleted.
        QCOMPARE(result.removed, 1);
        QVERIFY(!pagefixture::readAll(path).contains("id=\"w9\""));
    }

    // A file in an 8-bit encoding is written back in it: bytes outside the
    // edit stay, new text is encoded like the rest.
    void eightBitEncoding()
    {
        QByteArray original = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", true).toUtf8();
        // Only the declaration and two texts are changed. The rest must be plain ASCII, whose
        // bytes are the same in UTF-8 and windows-1252.
        original.replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
        // The literal is split after \x84 because the B that follows is a hexadecimal digit and
        // would be read as part of the escape.
        original.replace("<!-- written by another tool -->", "<!-- \x84" "B\xe4r\x93 -->");
        original.replace("<pc:Unicode>Hello</pc:Unicode>", "<pc:Unicode>B\xe4r \x80</pc:Unicode>");
        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(QString::fromStdString(read.page.regions[0].text), QString::fromUtf8("Bär €"));

        // The umlaut and the euro sign exist in windows-1252 as the bytes F6 and 80. The last
        // character does not, and its code point 6F22 is 28450 in decimal, the number in the
        // reference expected below.
        regionOf(read.page, "w2")->text = "Köln € 漢";
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QByteArray patched = pagefixture::readAll(path);
        CHECKED(checkProlog(original, patched));
        // This word was not edited, so its bytes have to be the ones read and not a reference or a
        // UTF-8 sequence.
        QVERIFY(patched.contains("<pc:Unicode>B\xe4r \x80</pc:Unicode>"));
        // A character the encoding lacks becomes a character reference.
        QVERIFY(patched.contains("<pc:Unicode>K\xf6ln \x80 &#28450;</pc:Unicode>"));
        QCOMPARE(QString::fromStdString(NxPageXml::read(path).page.regions[1].text), QString::fromUtf8("Köln € 漢"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QByteArray page = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8();
        // XML 1.0 does not allow the character U+0001 even as a character reference, so there is
        // no way to store this text.
        QTest::newRow("control character") << page << QString("a\x01z") << "cannot carry";
        // Half a file is not well-formed. The message has to name the line where reading failed.
        QTest::newRow("broken file") << page.left(page.size() / 2) << QString("x") << "line";
        QTest::newRow("not a page") << QByteArray("<alto/>") << QString("x") << "not a PAGE file";
    }

    // A patch that cannot be made leaves the file as it was.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QByteArray good = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8();
        // The page comes from a good file in memory, while the patch goes to the bytes of the row.
        // Reading thus succeeds in all rows, and the refusal is the patcher's own.
        NxPageImport read = NxPageXml::readBytes(good, "good.xml");
        QVERIFY(read.ok());
        regionOf(read.page, "w1")->text = text.toStdString();

        const QString path = write(bytes);
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QVERIFY(!result.written);
        QCOMPARE(pagefixture::readAll(path), bytes);
        // Names of temporary files have something after ".xml", such as a random ending, so the
        // filter finds them and passes over the finished files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(".xml.").size(), 0); // no temporary left

        // A file that is missing is an error too, and patching must not create it.
        QVERIFY(!NxPagePatcher::patch(dir.filePath("missing.xml"), read.page).ok());
        QVERIFY(!QFile::exists(dir.filePath("missing.xml")));
    }

    // Elements without an id are found again by their position; a region
    // that claims an element another region already has is a new one.
    void elementsWithoutIds()
    {
        const QString content = R"(<?xml version="1.0"?>
<PcGts xmlns="{NS}"><Metadata><Creator>x</Creator><Created>2019-01-01T00:00:00</Created><LastChange>2019-01-01T00:00:00</LastChange></Metadata><Page imageFilename="a.png" imageWidth="100" imageHeight="100"><TextRegion id="r"><Coords points="0,0 99,0 99,9 0,9"/><TextLine id="l"><Coords points="0,0 99,0 99,9 0,9"/><Word><Coords points="0,0 9,0 9,9 0,9"/><TextEquiv><Unicode>old</Unicode></TextEquiv></Word></TextLine></TextRegion></Page></PcGts>)";
        QString text = content;
        const QString path = write(text.replace("{NS}", pagefixture::namespaceOf("2019-07-15")).toUtf8());
        NxPageImport read = NxPageXml::read(path);
        // The word has no id, so its position stands in for one: "#0" is the first region read.
        QCOMPARE(read.sourceIds, std::vector<std::string>{"#0"});
        read.page.regions[0].text = "new";
        // The copy carries the same "#0" as the region it was made from. The first region in the
        // list keeps the element and is changed; the second finds it taken and is added.
        read.page.regions.push_back(read.page.regions[0]);
        read.page.regions[1].text = "copy";

        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.changed, 1);
        QCOMPARE(result.added, 1);
        const QByteArray patched = pagefixture::readAll(path);
        QVERIFY(patched.contains("<Word><Coords points=\"0,0 9,0 9,9 0,9\"/><TextEquiv><Unicode>new</Unicode>"));
        QVERIFY(patched.contains("<Unicode>copy</Unicode>"));
    }

    // A new text goes where each schema version wants it, around styles,
    // user attributes and labels.
    void newTextInSchemaOrder()
    {
        QString text = R"(<?xml version="1.0"?>
<PcGts xmlns="{NS}">
  <Metadata><Creator>x</Creator><Created>2019-01-01T00:00:00</Created><LastChange>2019-01-01T00:00:00</LastChange></Metadata>
  <Page imageFilename="a.png" imageWidth="100" imageHeight="100">
    <TextRegion id="block">
      <Coords points="0,50 99,50 99,99 0,99"/>
      <UserDefined><UserAttribute name="a" value="1"/></UserDefined>
      <Labels/>
      <TextStyle fontSize="9"/>
    </TextRegion>
    <TextRegion id="r">
      <Coords points="0,0 99,0 99,9 0,9"/>
      <UserDefined><UserAttribute name="b" value="2"/></UserDefined>
      <TextLine id="l">
        <Coords points="0,0 99,0 99,9 0,9"/>
        <Word id="w">
          <Coords points="0,0 9,0 9,9 0,9"/>
          <TextStyle fontSize="9"/>
          <UserDefined><UserAttribute name="c" value="3"/></UserDefined>
        </Word>
        <UserDefined><UserAttribute name="d" value="4"/></UserDefined>
      </TextLine>
    </TextRegion>
  </Page>
</PcGts>
)";
        const QString version = "2019-07-15";
        const QByteArray original = text.replace("{NS}", pagefixture::namespaceOf(version)).toUtf8();
        CHECKED(checkValid(version, original, "the hand-written file"));
        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        QVERIFY(read.ok());
        // The region "block" has no lines and is listed itself. The region "r" is not listed,
        // because the word inside it is.
        QCOMPARE(read.sourceIds, std::vector<std::string>({"block", "w"}));
        regionOf(read.page, "block")->text = "block text";
        regionOf(read.page, "w")->text = "word text";
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QByteArray patched = pagefixture::readAll(path);
        CHECKED(checkValid(version, patched, "the patched file"));
        // The text has to stand after the outline and before the style, not at the end of the
        // word. Its indentation follows the neighbouring elements, with two more spaces for each
        // level.
        QVERIFY(patched.contains("<Coords points=\"0,0 9,0 9,9 0,9\"/>\n          <TextEquiv>\n"
                                 "            <Unicode>word text</Unicode>\n          </TextEquiv>\n"
                                 "          <TextStyle"));
        const NxPageImport again = NxPageXml::read(path);
        QCOMPARE(QString::fromStdString(again.page.regions[0].text), QString("block text"));
    }

    // A file written without line breaks gets none: new text and new regions
    // go in on the line of their neighbours.
    void compactFile()
    {
        const QString head = R"(<?xml version="1.0"?>
<PcGts xmlns="{NS}"><Metadata><Creator>x</Creator><Created>2019-01-01T00:00:00</Created><LastChange>2019-01-01T00:00:00</LastChange></Metadata><Page imageFilename="a.png" imageWidth="100" imageHeight="100"><TextRegion id="r"><Coords points="0,0 99,0 99,9 0,9"/><TextLine id="l"><Coords points="0,0 99,0 99,9 0,9"/><Word id="w"><Coords points="0,0 9,0 9,9 0,9"/>)";
        const QString tail = R"(<TextStyle fontSize="9"/></Word></TextLine></TextRegion>)";
        QString original = head + tail + "</Page></PcGts>\n";
        // The word that was there gets its text right after its outline. The added one needs a
        // region and a line around it, and as it is their only word, all three have the same
        // outline and the same text.
        QString expected = head + "<TextEquiv><Unicode>neu</Unicode></TextEquiv>" + tail
                           + R"(<TextRegion id="gm_r1"><Coords points="20,20 30,20 30,30 20,30"/>)"
                             R"(<TextLine id="gm_l1"><Coords points="20,20 30,20 30,30 20,30"/>)"
                             R"(<Word id="gm_w1"><Coords points="20,20 30,20 30,30 20,30"/>)"
                             R"(<TextEquiv><Unicode>x</Unicode></TextEquiv></Word>)"
                             R"(<TextEquiv><Unicode>x</Unicode></TextEquiv></TextLine>)"
                             R"(<TextEquiv><Unicode>x</Unicode></TextEquiv></TextRegion></Page></PcGts>)" "\n";
        const QString ns = pagefixture::namespaceOf("2019-07-15");
        const QString path = write(original.replace("{NS}", ns).toUtf8());
        NxPageImport read = NxPageXml::read(path);
        QVERIFY(read.ok());
        read.page.regions[0].text = "neu";
        NxGtRegion added(outline({{20, 20}, {30, 20}, {30, 30}, {20, 30}}), 1);
        added.text = "x";
        read.page.regions.push_back(added);
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QByteArray patched = pagefixture::readAll(path);
        static const QRegularExpression lastChange("<LastChange>[^<]*</LastChange>");
        // Compares the exact text and not the canonical form, since the missing line breaks are
        // what is tested. Only the time of the last change is set back, as it is the time of the
        // save.
        QCOMPARE(QString::fromUtf8(patched).replace(lastChange, "<LastChange>2019-01-01T00:00:00</LastChange>"),
                 expected.replace("{NS}", ns));
        CHECKED(checkValid("2019-07-15", patched, "the patched file"));
    }

    // Versions without production attributes keep the file and say what
    // they could not store.
    void contentTypeWithoutAttribute()
    {
        const QByteArray original = pagefixture::expand(pagefixture::otherToolPage, "2010-03-19", false).toUtf8();
        const QString path = write(original);
        NxPageImport read = NxPageXml::read(path);
        regionOf(read.page, "w1")->contentType = 3;
        const NxPatchResult result = NxPagePatcher::patch(path, read.page, read.sourceIds);
        QVERIFY(result.ok());
        // The content type is the only edit and cannot be stored, so there is nothing to write.
        // The save still counts as ok, and the one warning names the word concerned.
        QVERIFY(!result.written);
        QCOMPARE(result.warnings.size(), 1);
        QVERIFY2(result.warnings[0].contains("w1"), qPrintable(result.warnings[0]));
        QCOMPARE(pagefixture::readAll(path), original);
    }
};

// The moc output has to follow the class in this same file, because the class with Q_OBJECT is not
// declared in a header.
GLYPHMARK_TEST_MAIN(TestPagePatch)
#include "tst_pagepatch.moc"
