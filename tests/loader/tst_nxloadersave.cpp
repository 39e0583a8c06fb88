/*
 * Saves pages through a loader and checks what ends up on disk: that a page reads back as it was
 * stored, that unedited parts of an older file stay as they were, and that a file which is
 * unreadable, changed or out of reach is not lost. A test usually loads an image first, since a
 * save goes to the file of the loader's current image, then saves a page and waits for the report.
 * The result is compared with pageDifference(), on a page loaded again or read straight from its
 * file, or node by node in the parsed XML.
 */
#include "TestSupport.h"
#include "tst_nxloader_kit.h"

#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace loadertest;
using namespace mrk;

namespace {

// Six significant digits of the stored values. A rectangle's corners are
// rebuilt from its stored centre, size and angle, so their error follows the
// page's coordinates (up to 1600 here), not the corner's own size.
bool close(float a, float b)
{
    // The floor of 1000 gives small values a slack of 0.02 as well; at 1600 the slack is 0.032. A
    // NaN on either side makes the comparison false.
    return std::fabs(a - b) <= 2e-5f * std::max({std::fabs(a), std::fabs(b), 1000.f});
}

bool closePoint(const NxVector& a, const NxVector& b)
{
    return close(a.x, b.x) && close(a.y, b.y);
}

// Every point of one outline has a partner in the other.
bool sameCornerSet(const std::vector<NxVector>& a, const std::vector<NxVector>& b)
{
    if (a.size() != b.size())
        return false;
    // Marks the points of b that already have a partner. Without it, two equal points in a could
    // both match one point of b, and a point left over in b would go unnoticed.
    std::vector<bool> used(b.size(), false);
    for (const NxVector& p : a) {
        bool found = false;
        for (size_t j = 0; j < b.size() && !found; ++j) {
            if (!used[j] && closePoint(p, b[j]))
                used[j] = found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

// Besides filling failure messages, the string is compared as a whole in untouchedContentIsKept(),
// so there the order of the corners counts too.
QString describe(const NxGtRegion& r)
{
    QString s = QString("kind %1 type %2 table %3 text '%4' attrType %5 area %6 [")
                    .arg(r.kind).arg(r.contentType).arg(r.tableFlag).arg(QString::fromStdString(r.text))
                    .arg(r.attrType).arg(r.area);
    for (const NxVector& p : r.polygon)
        s += QString(" (%1,%2)").arg(p.x).arg(p.y);
    return s + " ]";
}

// What a page reads back as: regions that had no word yet are stored as words.
NxGT expectedAfterSave(const NxGT& page)
{
    NxGT expected(page);
    for (NxGtRegion& r : expected.regions) {
        // A region that already has a word in the file keeps its values. The others are stored
        // with attrType 1, and a content type of -1 is expected back as 0, while a tableFlag of -1
        // has to come back unchanged.
        if (r.sourceWord >= 0)
            continue;
        r.attrType = 1;
        if (r.contentType < 0)
            r.contentType = 0;
    }
    return expected;
}

// Empty when equal, else what differs.
QString pageDifference(const NxGT& expected, const NxGT& actual)
{
    // Stops at the first difference. Regions and text lines are paired by index, so a save that
    // reorders them counts as a failure. The image size, the digest and the reference text are not
    // compared.
    if (expected.filename != actual.filename)
        return "file name";
    if (expected.paperType != actual.paperType || expected.formType != actual.formType)
        return QString("page attributes %1/%2 vs %3/%4")
            .arg(expected.paperType).arg(expected.formType).arg(actual.paperType).arg(actual.formType);
    if (expected.regions.size() != actual.regions.size())
        return QString("%1 regions vs %2").arg(expected.regions.size()).arg(actual.regions.size());
    for (size_t i = 0; i < expected.regions.size(); ++i) {
        const NxGtRegion& e = expected.regions[i];
        const NxGtRegion& a = actual.regions[i];
        bool same = e.kind == a.kind && e.contentType == a.contentType && e.tableFlag == a.tableFlag
                    && e.text == a.text && e.attrType == a.attrType && e.area == a.area;
        // A rectangle is rebuilt when it is read, so its corners may start elsewhere and are
        // compared as a set. Other outlines are compared point by point in their order.
        if (same && e.kind == 1) {
            same = sameCornerSet(e.polygon, a.polygon);
        } else if (same) {
            same = e.polygon.size() == a.polygon.size();
            for (size_t j = 0; same && j < e.polygon.size(); ++j)
                same = closePoint(e.polygon[j], a.polygon[j]);
        }
        if (!same)
            return QString("region %1:\n  %2\n  %3").arg(i).arg(describe(e), describe(a));
    }
    if (expected.textLines.size() != actual.textLines.size())
        return QString("%1 text lines vs %2").arg(expected.textLines.size()).arg(actual.textLines.size());
    for (size_t i = 0; i < expected.textLines.size(); ++i) {
        if (!closePoint(expected.textLines[i].getStart(), actual.textLines[i].getStart())
            || !closePoint(expected.textLines[i].getEnd(), actual.textLines[i].getEnd()))
            return QString("text line %1").arg(i);
    }
    return QString();
}

std::string randomText(QRandomGenerator& rng)
{
    static const QString letters = QString::fromUtf8("abcdefghijklmnopqrstuvwxyzABCXYZ\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\x86\xc3\xb8&<>\"'-0123456789");
    // The upper bound is excluded, so the length runs from 0 to 8 and empty texts occur. The
    // letters include XML markup and characters outside ASCII, which puts both escaping and
    // encoding to the test.
    const int length = rng.bounded(0, 9);
    QString s;
    for (int i = 0; i < length; ++i)
        s += letters.at(rng.bounded(letters.size()));
    return s.toStdString();
}

float coordinate(QRandomGenerator& rng, double low, double high)
{
    return float(low + rng.generateDouble() * (high - low));
}

NxGtRegion randomRegion(QRandomGenerator& rng)
{
    // About half of the regions are free outlines of 3 to 8 points (kind 0), the rest rectangles
    // (kind 1).
    const bool drawn = rng.bounded(2) == 0;
    std::vector<NxVector> outline;
    if (drawn) {
        const int n = rng.bounded(3, 9);
        for (int i = 0; i < n; ++i)
            outline.emplace_back(coordinate(rng, 0, 1600), coordinate(rng, 0, 1200));
    } else {
        // The outline is taken from a box because a region of kind 1 is stored as centre, size and
        // angle; four loose points could not be rebuilt from that.
        const NxBox box(NxVector(coordinate(rng, 4, 300), coordinate(rng, 4, 120)),
                        NxVector(coordinate(rng, 50, 1500), coordinate(rng, 50, 1100)),
                        coordinate(rng, -3.1, 3.1));
        outline = NxCorners(box).toVector();
    }
    NxGtRegion region(outline, drawn ? 0 : 1);
    // Gives -1 to 6. The -1 covers the case that expectedAfterSave() turns into 0.
    region.contentType = rng.bounded(-1, 7);
    region.tableFlag = QList<int>{-1, 0, 2}.at(rng.bounded(3));
    region.text = randomText(rng);
    region.attrType = drawn ? 0 : 1;
    region.area = drawn ? 0 : rng.bounded(-1, 5000);
    return region;
}

std::vector<NxLine> randomLines(QRandomGenerator& rng)
{
    std::vector<NxLine> lines;
    // Gives 0 to 3 lines, so a page without text lines is covered too.
    const int n = rng.bounded(0, 4);
    for (int i = 0; i < n; ++i)
        lines.emplace_back(NxVector(coordinate(rng, 0, 1600), coordinate(rng, 0, 1200)),
                           NxVector(coordinate(rng, 0, 1600), coordinate(rng, 0, 1200)));
    return lines;
}

// The changes a user makes: moving, relabelling, deleting and drawing.
void editRandomly(NxGT& page, QRandomGenerator& rng)
{
    // The kept regions go into a new list, since erasing from page.regions would upset the loop
    // over it. The loop variable is a copy, and page.regions is replaced only at the end.
    std::vector<NxGtRegion> edited;
    for (NxGtRegion r : page.regions) {
        // Five of the eight outcomes change something; 5, 6 and 7 fall to the default and leave
        // the region as it was, so edited and untouched regions are mixed on one page.
        switch (rng.bounded(8)) {
        case 0:
            continue; // deleted
        case 1: {
            const float dx = coordinate(rng, -30, 30);
            const float dy = coordinate(rng, -30, 30);
            for (NxVector& p : r.polygon)
                p = NxVector(p.x + dx, p.y + dy);
            break;
        }
        case 2:
            r.contentType = rng.bounded(1, 7);
            break;
        case 3:
            // Both -1 and 0 turn into 2, and 2 turns into 0.
            r.tableFlag = r.tableFlag == 2 ? 0 : 2;
            break;
        case 4:
            r.text = randomText(rng);
            break;
        default:
            break;
        }
        edited.push_back(r);
    }
    // Zero to two new regions are added behind the old ones, so a saved page can mix regions that
    // have a word in the file with some that have none yet.
    const int drawn = rng.bounded(0, 3);
    for (int i = 0; i < drawn; ++i)
        edited.push_back(randomRegion(rng));
    page.regions = edited;
    if (rng.bounded(3) == 0)
        page.paperType = rng.bounded(-1, 3);
    if (rng.bounded(3) == 0)
        page.formType = rng.bounded(-1, 10);
    if (rng.bounded(3) == 0)
        page.textLines = randomLines(rng);
}

QString printed(const TiXmlNode* node)
{
    // A missing node prints as an empty string, so two missing nodes compare as equal. A test that
    // needs the node to be there has to check that separately.
    if (!node)
        return QString();
    TiXmlPrinter printer;
    node->Accept(&printer);
    return QString::fromStdString(printer.Str());
}

// Searches depth first in document order and returns the first AttrRegion with exactly this text,
// or null. The descent goes through elements of any name. The text is compared as UTF-8 bytes, and
// parent must not be null.
TiXmlElement* findWord(TiXmlElement* parent, const std::string& text)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string* t = e->Attribute(std::string("text"));
        if (e->ValueStr() == "AttrRegion" && t && *t == text)
            return e;
        if (TiXmlElement* found = findWord(e, text))
            return found;
    }
    return nullptr;
}

// Null when the document has no root element or the root has no "Page" child.
TiXmlElement* pageOf(TiXmlDocument& doc)
{
    return doc.FirstChildElement() ? doc.FirstChildElement()->FirstChildElement("Page") : nullptr;
}

// A page read straight from a file, as the loader builds it.
std::unique_ptr<NxGT> readPage(const QString& xmlPath)
{
    const QFileInfo info(xmlPath);
    // The file is read twice, once for the regions and once for the text lines, and the lines are
    // then put on the page made from the regions. No loader or signal is involved, so the result
    // shows what is on disk.
    NxBaseXMLParser<NxFontAttr> regions(QFile::encodeName(info.absolutePath()).toStdString(),
                                        QFile::encodeName(info.fileName()).toStdString());
    regions.read("Page");
    NxBaseXMLParser<NxLineXml> lines(QFile::encodeName(info.absolutePath()).toStdString(),
                                     QFile::encodeName(info.fileName()).toStdString());
    lines.read("Page");
    // createGT() hands over a plain pointer, which the caller has to own from here on.
    std::unique_ptr<NxGT> gt(createGT(regions.getFirst()));
    gt->textLines = lines.getFirst().lines;
    return gt;
}

// The order matters: untouchedContentIsKept() moves index 1 and deletes index 3, after which
// "last" is found at index 3. The texts are Latin-1 bytes, although the file that holds them
// declares UTF-16.
const QByteArray legacyWords[] = {
    // Every attribute the older program wrote, and some it only read.
    "<AttrRegion accuracy=\"0.93\" area=\"200\" attrType=\"1\" bgColor=\"250,240,230\" classVoting=\"0.1,0.7,0.2\" "
    "colorRGB=\"10,20,30\" confidence=\"high\" fontAngleRad=\"0.05\" fontSize=\"11.5\" fontType=\"2\" formAcc=\"7\" "
    "formatting=\"1\" isMinAreaRect=\"0\" lineFreq=\"3\" medianWordHeight=\"9.25\" orientation=\"1.5\" paperType=\"1\" "
    "text=\"Gr\xfc\xdf" "e\">\n"
    "<minAreaRect><Point x=\"10\" y=\"20\"/><Point x=\"30\" y=\"20\"/><Point x=\"30\" y=\"30\"/><Point x=\"10\" y=\"30\"/></minAreaRect>\n"
    "<BBRect><Point x=\"10\" y=\"20\"/><Point x=\"30\" y=\"30\"/></BBRect>\n"
    "</AttrRegion>\n",
    "<AttrRegion area=\"150\" attrType=\"1\" fontAngleRad=\"0.1\" fontSize=\"10\" fontType=\"1\" text=\"Stra\xdf" "e\">"
    "<minAreaRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"20\"/><Point x=\"60\" y=\"30\"/><Point x=\"40\" y=\"30\"/></minAreaRect>"
    "<BBRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"30\"/></BBRect></AttrRegion>\n",
    "<AttrRegion attrType=\"1\" fontType=\"2\" text=\"three words here\">"
    "<minAreaRect><Point x=\"70\" y=\"20\"/><Point x=\"90\" y=\"20\"/><Point x=\"90\" y=\"30\"/><Point x=\"70\" y=\"30\"/></minAreaRect>"
    "</AttrRegion>\n",
    "<AttrRegion attrType=\"1\" fontType=\"2\" text=\"gone\">"
    "<minAreaRect><Point x=\"10\" y=\"40\"/><Point x=\"30\" y=\"40\"/><Point x=\"30\" y=\"50\"/><Point x=\"10\" y=\"50\"/></minAreaRect>"
    "</AttrRegion>\n",
    "<AttrRegion attrType=\"1\" fontType=\"5\" text=\"last\">"
    "<minAreaRect><Point x=\"40\" y=\"40\"/><Point x=\"60\" y=\"40\"/><Point x=\"60\" y=\"50\"/><Point x=\"40\" y=\"50\"/></minAreaRect>"
    "</AttrRegion>\n",
};

// Nests the words in a line block (attrType 2), a text block (3) and the root region (4). The
// image name inside is fixed, so for lint-1.png it differs from the name of the image it lies next
// to.
QByteArray legacyFile()
{
    QByteArray words;
    for (const QByteArray& w : legacyWords)
        words += w;
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n"
           "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" pcGtsId=\"pc-legacy-1\">\n"
           "<Metadata><Creator>Kestrelworks</Creator><Created>2012-10-05T14:03:11</Created>"
           "<LastChange>2012-10-05T14:03:11</LastChange></Metadata>\n"
           "<Page imageFilename=\"legacy-1.png\" imageHeight=\"80\" imageWidth=\"120\">\n"
           "<PrintSpace quality=\"high\"><Coords points=\"0,0 120,80\"/></PrintSpace>\n"
           "<AttrRegion attrType=\"4\" bgColor=\"255,255,255\" fontType=\"0\" paperType=\"1\">\n"
           "<AttrRegion area=\"5000\" attrType=\"3\" fontType=\"2\" formAcc=\"80\" formatting=\"3\" lineFreq=\"0.25\" "
           "medianWordHeight=\"12.5\">\n"
           "<BBRect><Point x=\"5\" y=\"5\"/><Point x=\"115\" y=\"75\"/></BBRect>\n"
           "<AttrRegion attrType=\"2\" fontType=\"2\" orientation=\"0.5\">\n"
           + words +
           "</AttrRegion>\n</AttrRegion>\n</AttrRegion>\n"
           "<nxTextLines cropH=\"70\" cropW=\"110\" cropX=\"5\" cropY=\"5\">"
           "<textlines xE=\"100\" xS=\"5\" yE=\"12\" yS=\"10\"/><textlines xE=\"110\" xS=\"6\" yE=\"32\" yS=\"30\"/>"
           "</nxTextLines>\n"
           "</Page>\n</PcGts>\n";
}

} // namespace

// The tests share one folder but use different image names, so none of them finds the files of
// another.
class TestNxLoaderSave : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }

    // Loads path and waits for its page (null when it has no file).
    NxGT* loadPage(NxLoader& loader, Recorder& rec, const QString& path)
    {
        // The recorder collects the pages of all loads, so the wait is for one more than before. A
        // null page is recorded as well and ends the wait. The result belongs to the recorder and
        // stays valid as long as that lives, also after later loads. Null is returned after a
        // timeout too.
        const int before = int(rec.pages.size());
        loader.load(QFileInfo(path), true);
        if (!QTest::qWaitFor([&] { return int(rec.pages.size()) > before; }, 5000))
            return nullptr;
        return rec.lastPage();
    }

    // A page without a file arrives as none, or as an empty page when it
    // has a reference text to carry.
    static bool withoutGroundTruth(const NxGT* page)
    {
        // The digest tells this page from the empty one that a damaged file gives, which carries
        // the digest of that file.
        return !page || (page->regions.empty() && !page->source && page->fileDigest.empty());
    }

    bool saveAndWait(NxLoader& loader, Recorder& rec, NxGT* page)
    {
        // True means only that a report came within five seconds; whether the file was written is
        // in rec.savedOk.
        const int before = rec.saved.size();
        loader.saveXml(page);
        return QTest::qWaitFor([&] { return rec.saved.size() > before; }, 5000);
    }

    void legacyPage(const QString& image)
    {
        QVERIFY(writeImage(at(image)));
        QVERIFY(writeBytes(NxLoader::xmlFileOf(QFileInfo(at(image))).filePath(), legacyFile()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
    }

    void roundTripOfRandomPages()
    {
        // The seed is new in each run and is logged, so a failing run can be repeated by putting
        // its seed in here.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        NxLoader loader;
        Recorder rec(&loader);
        for (int n = 0; n < 40; ++n) {
            const QString image = at(QString("random%1-3.png").arg(n));
            QVERIFY(writeImage(image));
            QVERIFY(withoutGroundTruth(loadPage(loader, rec, image))); // no ground truth yet

            // The page takes the name of its image, because pageDifference() compares the names
            // first.
            NxGT page(QFileInfo(image).fileName().toStdString());
            page.imageWidth = 120;
            page.imageHeight = 80;
            page.paperType = rng.bounded(-1, 3);
            page.formType = rng.bounded(-1, 10);
            const int count = rng.bounded(0, 12);
            for (int i = 0; i < count; ++i)
                page.regions.push_back(randomRegion(rng));
            page.textLines = randomLines(rng);

            QVERIFY(saveAndWait(loader, rec, &page));
            QVERIFY(rec.savedOk.back());
            NxGT* loaded = loadPage(loader, rec, image);
            QVERIFY(loaded);
            QString diff = pageDifference(expectedAfterSave(page), *loaded);
            QVERIFY2(diff.isEmpty(), qPrintable(QString("page %1, first save: %2").arg(n).arg(diff)));

            // Edit the page read back and store it over its own file.
            NxGT edited(*loaded);
            editRandomly(edited, rng);
            QVERIFY(saveAndWait(loader, rec, &edited));
            QVERIFY(rec.savedOk.back());
            NxGT* again = loadPage(loader, rec, image);
            QVERIFY(again);
            diff = pageDifference(expectedAfterSave(edited), *again);
            QVERIFY2(diff.isEmpty(), qPrintable(QString("page %1, after editing: %2").arg(n).arg(diff)));
        }
        // Covers all loads and saves of the loop, as they share one recorder.
        QVERIFY(rec.errors.isEmpty());
    }

    void untouchedContentIsKept()
    {
        legacyPage("legacy-1.png");
        const QString xml = at("legacy-1_attributes.xml");
        // The old content has to be parsed now, because the save below replaces the file.
        TiXmlDocument before;
        QVERIFY(NxXmlFile::load(QFile::encodeName(xml).toStdString(), "before", before));

        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, at("legacy-1.png"));
        QVERIFY(loaded);
        QCOMPARE(int(loaded->regions.size()), 5);
        const NxGT original(*loaded);

        NxGT page(*loaded);
        // The word at index 1 is changed before index 3 is erased; the erase shifts only the
        // regions behind it.
        for (NxVector& p : page.regions[1].polygon) // move "Straße" 5 right, 3 down
            p = NxVector(p.x + 5, p.y + 3);
        page.regions.erase(page.regions.begin() + 3); // delete "gone"
        NxGtRegion drawn(QPolygonF({QPointF(5, 60), QPointF(50, 58), QPointF(55, 75), QPointF(8, 78)}), 0);
        drawn.contentType = 3;
        drawn.tableFlag = 2;
        page.regions.push_back(drawn);
        page.paperType = 2;

        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(rec.savedOk.back());
        NxGT* reloaded = loadPage(loader, rec, at("legacy-1.png"));
        QVERIFY(reloaded);

        // The page as changed comes back.
        QCOMPARE(pageDifference(expectedAfterSave(page), *reloaded), QString());
        QCOMPARE(reloaded->paperType, 2);
        QCOMPARE(reloaded->regions.back().kind, 0);
        // With index 3 deleted, the old region 4 is now at 3, and the drawn one follows as the
        // last. Index 1 is left out because it was moved.
        for (int i : {0, 2, 3})
            QCOMPARE(describe(reloaded->regions[size_t(i)]), describe(original.regions[size_t(i == 3 ? 4 : i)]));
        QVERIFY(!sameCornerSet(reloaded->regions[1].polygon, original.regions[1].polygon));

        // Untouched elements are identical, down to what this program does not read.
        TiXmlDocument after;
        QVERIFY(NxXmlFile::load(QFile::encodeName(xml).toStdString(), "after", after));
        // The words are looked up as UTF-8 in both documents, although the older file held Latin-1
        // bytes: loading has already converted them.
        for (const char* text : {"Gr\xc3\xbc\xc3\x9f" "e", "three words here", "last"})
            QCOMPARE(printed(findWord(pageOf(after), text)), printed(findWord(pageOf(before), text)));
        QVERIFY(!findWord(pageOf(after), "gone"));
        QCOMPARE(printed(pageOf(after)->FirstChildElement("PrintSpace")),
                 printed(pageOf(before)->FirstChildElement("PrintSpace")));
        QCOMPARE(printed(pageOf(after)->FirstChildElement("nxTextLines")),
                 printed(pageOf(before)->FirstChildElement("nxTextLines")));
        // The metadata keeps all but the time of the last change.
        TiXmlElement* metadataAfter = after.FirstChildElement()->FirstChildElement("Metadata");
        TiXmlElement* metadataBefore = before.FirstChildElement()->FirstChildElement("Metadata");
        // Has to come before the two removals below, which take the node out of both documents so
        // that the rest of the metadata can be compared as a whole.
        QVERIFY(printed(metadataAfter->FirstChildElement("LastChange")) != printed(metadataBefore->FirstChildElement("LastChange")));
        metadataAfter->RemoveChild(metadataAfter->FirstChildElement("LastChange"));
        metadataBefore->RemoveChild(metadataBefore->FirstChildElement("LastChange"));
        QCOMPARE(printed(metadataAfter), printed(metadataBefore));

        // The moved word keeps every attribute and gets its new rectangle.
        TiXmlElement* moved = findWord(pageOf(after), "Stra\xc3\x9f" "e");
        TiXmlElement* was = findWord(pageOf(before), "Stra\xc3\x9f" "e");
        QVERIFY(moved && was);
        // Clear() drops the children but keeps the attributes, so only the start tags are
        // compared. It works on copies because the child elements of the real nodes are still
        // needed below.
        TiXmlElement movedCopy(*moved);
        TiXmlElement wasCopy(*was);
        movedCopy.Clear();
        wasCopy.Clear();
        QCOMPARE(printed(&movedCopy), printed(&wasCopy));
        QVERIFY(moved->FirstChildElement("BBRect"));
        QVERIFY(printed(moved->FirstChildElement("minAreaRect")) != printed(was->FirstChildElement("minAreaRect")));

        // The block regions keep their attributes.
        TiXmlElement* block = pageOf(after)->FirstChildElement("AttrRegion")->FirstChildElement("AttrRegion");
        const std::string* lineFreq = block->Attribute(std::string("lineFreq"));
        QVERIFY(lineFreq && *lineFreq == "0.25");
    }

    void savedFileIsWellFormed()
    {
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty())
            QSKIP("xmllint is not installed");
        legacyPage("lint-1.png");
        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, at("lint-1.png"));
        QVERIFY(loaded);
        NxGT page(*loaded);
        page.regions.push_back(NxGtRegion(QPolygonF({QPointF(1, 1), QPointF(9, 1), QPointF(5, 7)}), 0));
        // Holds all five characters that XML escapes, plus one letter outside ASCII.
        page.regions.back().text = "\xc3\xa4<&>\"'";
        QVERIFY(saveAndWait(loader, rec, &page));
        QProcess lint;
        // With --noout the tool prints no document, just its complaints, and a file that is not
        // well-formed gives a non-zero exit code.
        lint.start(xmllint, {"--noout", at("lint-1_attributes.xml")});
        QVERIFY(lint.waitForFinished(30000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    }

    void pageWithoutFileGetsGlobalRoot()
    {
        QVERIFY(writeImage(at("fresh-2.png")));
        NxLoader loader;
        Recorder rec(&loader);
        QVERIFY(withoutGroundTruth(loadPage(loader, rec, at("fresh-2.png"))));
        NxGT page("fresh-2.png");
        // The page has no regions, so the form type can be stored only if the save creates a root
        // region to carry it.
        page.formType = 4;
        QVERIFY(saveAndWait(loader, rec, &page));

        TiXmlDocument doc;
        QVERIFY(NxXmlFile::load(QFile::encodeName(at("fresh-2_attributes.xml")).toStdString(), "x", doc));
        TiXmlElement* root = pageOf(doc)->FirstChildElement("AttrRegion");
        QVERIFY(root);
        QCOMPARE(QString::fromStdString(*root->Attribute(std::string("attrType"))), QString("4"));
        QCOMPARE(QString::fromStdString(*root->Attribute(std::string("fontType"))), QString("0"));
        QCOMPARE(QString::fromStdString(*root->Attribute(std::string("formType"))), QString("4"));
        QCOMPARE(loadPage(loader, rec, at("fresh-2.png"))->formType, 4);
    }

    void unreadableTargetIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not well-formed") << QByteArray("<PcGts><Page><AttrRegion attrType=\"4\"");
        QTest::newRow("root without Page") << QByteArray("<?xml version=\"1.0\" ?>\n<PcGts><Metadata/></PcGts>\n");
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" ?>\n");
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
    }
    void unreadableTargetIsKept()
    {
        QFETCH(QByteArray, bytes);
        // The row name becomes part of the file name, with spaces replaced: "not well-formed"
        // gives bak-not_well-formed.png. Each row so has its own target and backups.
        const QString image = at(QString("bak-%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).filePath();
        QFile::remove(xml);
        QFile::remove(xml + ".bak");

        NxLoader loader;
        Recorder rec(&loader);
        // The image is loaded while it has no ground truth file, and the damaged bytes are written
        // after that. So it is the save, not the load, that first meets them.
        QVERIFY(withoutGroundTruth(loadPage(loader, rec, image)));
        QVERIFY(writeBytes(xml, bytes));
        NxGT page(QFileInfo(image).fileName().toStdString());
        page.regions.push_back(NxGtRegion(QPolygonF({QPointF(1, 1), QPointF(9, 1), QPointF(5, 7)}), 0));
        QVERIFY(saveAndWait(loader, rec, &page));

        QVERIFY(rec.savedOk.back());
        QCOMPARE(readBytes(xml + ".bak"), bytes);
        QCOMPARE(rec.infos.filter(QFileInfo(xml).fileName() + ".bak"),
                 QStringList{"The ground truth file could not be read; it was kept as " + QFileInfo(xml).fileName()
                             + ".bak"});
        QCOMPARE(pageDifference(expectedAfterSave(page), *readPage(xml)), QString());

        // A second unreadable file does not overwrite the first backup.
        QVERIFY(writeBytes(xml, "broken again"));
        QVERIFY(saveAndWait(loader, rec, &page));
        QCOMPARE(readBytes(xml + ".bak"), bytes);
        QCOMPARE(readBytes(xml.left(xml.size() - 4) + ".xml.2.bak"), QByteArray("broken again"));
    }

    void fileChangedOnDiskIsKept()
    {
        NxLoader loader;
        Recorder rec(&loader);
        QVERIFY(writeImage(at("changed-1.png")));
        const QString xml = at("changed-1_attributes.xml");
        QVERIFY(writeBytes(xml, pageXml("changed-1.png", rootXml(wordXml("one", 10, 10) + wordXml("two", 40, 10)))));
        NxGT* loaded = loadPage(loader, rec, at("changed-1.png"));
        QVERIFY(loaded);
        // The copy keeps the digest of the file as it was loaded, which no longer fits once the
        // file is rewritten below.
        NxGT page(*loaded);
        page.regions[0].contentType = 4;

        // Someone else rewrites the file meanwhile.
        const QByteArray theirs = pageXml("changed-1.png", rootXml(wordXml("other", 5, 5)));
        QVERIFY(writeBytes(xml, theirs));
        QVERIFY(saveAndWait(loader, rec, &page));

        QCOMPARE(readBytes(xml + ".bak"), theirs);
        QCOMPARE(rec.infos.filter(".bak"), QStringList{"The ground truth file changed since the page was loaded; "
                                                       "it was kept as changed-1_attributes.xml.bak"});
        // The target holds the page that was saved, with its two words, and nothing of the other
        // content is mixed in.
        QCOMPARE(pageDifference(expectedAfterSave(page), *readPage(xml)), QString());
    }

    void recoveryCopyWhenFolderIsGone()
    {
        // Unlike a read-only folder, this stops writes for every user.
        QVERIFY(QDir(tmp.path()).mkdir("gone"));
        QVERIFY(writeImage(at("gone/moved-2.png")));
        NxLoader loader;
        Recorder rec(&loader);
        QVERIFY(withoutGroundTruth(loadPage(loader, rec, at("gone/moved-2.png"))));
        // The loader still has the old path as its current file, and the folder of that path no
        // longer exists.
        QVERIFY(QDir(tmp.path()).rename("gone", "elsewhere"));

        NxGT page("moved-2.png");
        page.paperType = 1;
        page.regions.push_back(NxGtRegion(QPolygonF({QPointF(1, 1), QPointF(9, 1), QPointF(5, 7)}), 0));
        page.regions.back().text = "kept";
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(!rec.savedOk.back());
        checkRecovery(rec, page, at("gone/moved-2_attributes.xml"));
    }

    void recoveryCopyWhenFolderIsReadOnly()
    {
        QVERIFY(QDir(tmp.path()).mkdir("ro"));
        const QString folder = at("ro");
        QVERIFY(writeImage(at("ro/locked-2.png")));
        QVERIFY(writeBytes(at("ro/locked-2_attributes.xml"),
                           pageXml("locked-2.png", rootXml(wordXml("old", 10, 10)))));
        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, at("ro/locked-2.png"));
        QVERIFY(loaded);

        // Kept so that the permissions can be put back; otherwise the temporary folder could not
        // be cleaned up.
        const QFile::Permissions open = QFile::permissions(folder);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Tries a real write, because permissions do not hold back every user. In that case the
        // folder is restored before the test is skipped.
        QFile probe(at("ro/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, open);
            QSKIP("running as root: folder permissions do not stop writes here");
        }

        NxGT page(*loaded);
        page.regions[0].text = "new";
        // The result is only stored here. A QVERIFY that fails returns at once, which would leave
        // the folder read-only.
        const bool saved = saveAndWait(loader, rec, &page);
        QFile::setPermissions(folder, open);
        QVERIFY(saved);
        QVERIFY(!rec.savedOk.back());
        // Nothing half-written, the old file untouched.
        QVERIFY(readBytes(at("ro/locked-2_attributes.xml")).contains("text=\"old\""));
        // The image and its ground truth file; a backup or a temporary file left behind would
        // raise the count.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        checkRecovery(rec, page, at("ro/locked-2_attributes.xml"));
    }

    void queuedSaveSurvivesLoaderEnd()
    {
        QVERIFY(writeImage(at("closing-4.png")));
        {
            NxLoader loader;
            Recorder rec(&loader);
            QVERIFY(withoutGroundTruth(loadPage(loader, rec, at("closing-4.png"))));
            NxGT page("closing-4.png");
            page.paperType = 2;
            // The page is destroyed at the end of this block before the recorder and the loader
            // are, so the save must not depend on it after the call. The recorder is gone by then
            // as well, which is why the result is read from the file.
            loader.saveXml(&page);
            loader.saveXml(nullptr);
        }
        QCOMPARE(readPage(at("closing-4_attributes.xml"))->paperType, 2);
    }

    void nothingToSave()
    {
        NxLoader loader;
        Recorder rec(&loader);
        NxGT page("none.png");
        loader.saveXml(&page); // no current file yet
        loader.saveXml(nullptr);
        QVERIFY(writeImage(at("after-1.png")));
        QVERIFY(withoutGroundTruth(loadPage(loader, rec, at("after-1.png"))));
        QVERIFY(saveAndWait(loader, rec, &page));
        // A single entry shows that the two calls above were not reported. The page is named
        // none.png, yet it goes to the file of after-1.png: the loader's current image decides the
        // target, not the name in the page.
        QCOMPARE(rec.saved, QStringList{at("after-1_attributes.xml")});
    }

private:
    // Stands outside the private slots, so Qt Test does not run it as a test of its own.
    void checkRecovery(Recorder& rec, const NxGT& page, const QString& target)
    {
        QCOMPARE(rec.errors.size(), 1);
        const QString error = rec.errors.front();
        QVERIFY2(error.startsWith("Error: ") && error.contains(target), qPrintable(error));
        QString copy;
        // The recovery folder may hold several copies with this file name in its subfolders. The
        // one that counts is the one whose full path the error message quotes.
        QDirIterator it(NxGtWriter::recoveryFolder(), {QFileInfo(target).fileName()}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            if (error.contains(found))
                copy = found;
        }
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QCOMPARE(pageDifference(expectedAfterSave(page), *readPage(copy)), QString());
    }
};

GLYPHMARK_TEST_MAIN(TestNxLoaderSave)
#include "tst_nxloadersave.moc"
