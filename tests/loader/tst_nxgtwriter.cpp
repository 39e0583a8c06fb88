/*
 * Checks what saving a page does to its XML file: what changes, what stays byte for byte, and what
 * is left when a write fails. A test usually writes a file, loads it into an NxGT, edits a copy,
 * saves it through NxLoader or straight through NxGtWriter, and then compares bytes, canonical XML
 * and the page read back. Between two saves of one page the test must hand back what the first
 * save reported (source tree, word indexes, and in some tests digest and map), because the next
 * save finds the page's words through them. The tests share one temporary folder, and simulated
 * write errors go through a static hook of NxAtomicFile, so a fault must be cleared before other
 * writes are expected to succeed.
 */
#include "TestSupport.h"
#include "tst_nxloader_kit.h"

#include "gttool/NxGtFileMap.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxXMLParser.h"
#include "loader/NxGtWriter.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/mount.h>

using namespace loadertest;
using namespace mrk;

namespace {

// A file of another tool as it may come: a style sheet instruction, a
// document type with an entity, comments, a namespace prefix, CDATA,
// references, tabs, runs of spaces and line breaks in texts and attributes.
const QByteArray handWritten =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<?xml-stylesheet type=\"text/xsl\" href=\"page.xsl\"?>\n"
    "<!DOCTYPE pc:PcGts [\n"
    "  <!ENTITY firm \"Brightfold &#38;#38; Co\">\n"
    "  <!-- a comment with > and ] inside -->\n"
    "]>\n"
    "<!-- written by hand -->\n"
    "<pc:PcGts xmlns:pc=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\" xmlns:x=\"urn:other\" pcGtsId=\"pc-keep-1\">\n"
    "\t<pc:Metadata>\n"
    "\t\t<pc:Creator>&firm; &#x2603; tool</pc:Creator>\n"
    "\t\t<pc:Created>2012-10-05T14:03:11</pc:Created>\n"
    "\t\t<pc:LastChange>2012-10-05T14:03:11</pc:LastChange>\n"
    "\t\t<pc:Comments>  two  spaces,\ta tab\nand a line break  </pc:Comments>\n"
    "\t</pc:Metadata>\n"
    "\t<pc:Page imageFilename=\"images/keep-1.png\" imageHeight=\"80\" imageWidth=\"120\" x:note='multi\nline &#10; value'>\n"
    "\t\t<x:Extra><![CDATA[ <not markup> & kept ]]></x:Extra>\n"
    "\t\t<?glyphmark-test keep me?>\n"
    "\t\t<AttrRegion attrType=\"4\"   fontType=\"0\" >\n"
    "\t\t\t<AttrRegion attrType=\"2\" fontType=\"0\">\n"
    "\t\t\t\t<AttrRegion attrType=\"1\" fontType=\"2\" text=\"call me\" confidence=\"0.9\">\n"
    "\t\t\t\t\t<minAreaRect><Point x=\"10\" y=\"20\"/><Point x=\"30\" y=\"20\"/><Point x=\"30\" y=\"30\"/><Point x=\"10\" y=\"30\"/></minAreaRect>\n"
    "\t\t\t\t\t<!-- checked twice -->\n"
    "\t\t\t\t</AttrRegion>\n"
    "\t\t\t\t<AttrRegion attrType=\"1\" fontType=\"2\" text=\"moved\">\n"
    "\t\t\t\t\t<minAreaRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"20\"/><Point x=\"60\" y=\"30\"/><Point x=\"40\" y=\"30\"/></minAreaRect>\n"
    "\t\t\t\t\t<BBRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"30\"/></BBRect>\n"
    "\t\t\t\t</AttrRegion>\n"
    "\t\t\t\t<AttrRegion attrType=\"1\" fontType=\"2\" text=\"gone\"><minAreaRect><Point x=\"70\" y=\"20\"/><Point x=\"90\" y=\"20\"/>"
    "<Point x=\"90\" y=\"30\"/><Point x=\"70\" y=\"30\"/></minAreaRect></AttrRegion>\n"
    "\t\t\t\t<AttrRegion attrType='1' fontType='5' text='kept &amp; &lt;escaped&gt;&#x20;&#233;' x:why=\"&firm;\">"
    "<minAreaRect><Point x=\"10\" y=\"40\"/><Point x=\"30\" y=\"40\"/><Point x=\"30\" y=\"50\"/><Point x=\"10\" y=\"50\"/></minAreaRect></AttrRegion>\n"
    "\t\t\t</AttrRegion>\n"
    "\t\t</AttrRegion>\n"
    "\t\t<nxTextLines cropH=\"70\" cropW=\"110\" cropX=\"5\" cropY=\"5\">\n"
    "\t\t\t<textlines xE=\"100\" xS=\"5\" yE=\"12\" yS=\"10\"/>\n"
    "\t\t</nxTextLines>\n"
    "\t\t   \n"
    "\t</pc:Page>\n"
    "</pc:PcGts>\n"
    "<!-- after the root -->\n";

// Swallows libxml2's error reports. Malformed input still shows, because canonical() turns the
// null document into a text of its own.
void quietErrors(void*, xmlErrorPtr) {}

// Compares the attribute's value after parsing, so entities and references in it are already
// resolved. An element without the attribute gives null and does not match.
bool hasText(xmlNodePtr node, const QStringList& texts)
{
    // xmlGetProp hands out a copy that the caller owns, so it is freed below on either result; a
    // null value may go to xmlFree too.
    xmlChar* value = xmlGetProp(node, BAD_CAST "text");
    const bool found = value && texts.contains(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    xmlFree(value);
    return found;
}

// Accepts null, so a caller can pass node->prev of a first child without a check.
bool isBlank(xmlNodePtr node)
{
    return node && node->type == XML_TEXT_NODE && xmlIsBlankNode(node);
}

// Walks the elements under parent and removes those that drop picks, whole subtrees at a time.
// Only elements that stay are searched further, so drop is not asked about the children of a
// removed one.
void dropMatching(xmlNodePtr parent, const std::function<bool(xmlNodePtr)>& drop)
{
    for (xmlNodePtr node = parent->children; node;) {
        // Taken before the node may be freed. The white space removed along with a node stands in
        // front of it, so next itself is still valid afterwards.
        xmlNodePtr next = node->next;
        if (node->type == XML_ELEMENT_NODE && drop(node)) {
            // With the line break and indentation around it.
            if (isBlank(node->prev)) {
                // Only the white space in front goes; the one behind stays as the separator of the
                // next sibling. Dropping B from "A, break, B, break, C" leaves "A, break, C", so a
                // file that lost an element compares equal to one where it is dropped here.
                xmlNodePtr before = node->prev;
                xmlUnlinkNode(before);
                xmlFreeNode(before);
            }
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            dropMatching(node, drop);
        }
        node = next;
    }
}

// Canonical XML (with comments) of a file, without the elements drop picks.
QByteArray canonical(const QByteArray& bytes, const std::function<bool(xmlNodePtr)>& drop)
{
    // The handler is libxml2's own setting and stays in place after this call, so it is simply set
    // again each time.
    xmlSetStructuredErrorFunc(nullptr, quietErrors);
    // NOENT puts the text of entities in place of their references, so that values are compared
    // and not their spelling. NONET keeps a document type from causing network access.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "page.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOENT);
    // Two documents that both fail to parse give the same text and compare equal, so a caller
    // should also check the result for some content it expects.
    if (!doc)
        return QByteArray("not well-formed");
    // An empty function leaves the whole document in.
    if (drop)
        dropMatching(xmlDocGetRootElement(doc), drop);
    xmlChar* out = nullptr;
    // The null node set means the whole document, and the 1 keeps comments in the output.
    // Attribute order, quote style and spaces inside tags are evened out by canonical XML, while
    // white space in texts stays significant. A negative size means failure.
    const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &out);
    QByteArray result = size >= 0 ? QByteArray(reinterpret_cast<const char*>(out), size) : QByteArray("no c14n");
    xmlFree(out);
    xmlFreeDoc(doc);
    return result;
}

// libxml2 keeps a prefix apart from the name, so this matches the element with and without the pc
// prefix of the hand-written file.
bool isLastChange(xmlNodePtr node)
{
    return xmlStrcmp(node->name, BAD_CAST "LastChange") == 0;
}

// Stands for a region the user has just drawn: a triangle of content type 1 that is given no word
// of the file here. drawnRegion("new", 50, 55) has the corners (50,55), (70,57) and (65,67).
NxGtRegion drawnRegion(const std::string& text, double x, double y)
{
    NxGtRegion region(QPolygonF({QPointF(x, y), QPointF(x + 20, y + 2), QPointF(x + 15, y + 12)}), 0);
    region.text = text;
    region.contentType = 1;
    return region;
}

// Reads a file back without NxLoader, so that a check does not depend on the loader. The file is
// parsed twice, once for the region tree and once for the text lines. The order tests assign
// page->source themselves where they want the tree attached.
std::unique_ptr<NxGT> readPage(const QString& xmlPath)
{
    const QFileInfo info(xmlPath);
    // The parser takes folder and name as byte strings, hence the file system's encoding and not
    // UTF-16.
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    NxBaseXMLParser<NxFontAttr> regions(folder, name);
    regions.read("Page");
    NxBaseXMLParser<NxLineXml> lines(folder, name);
    lines.read("Page");
    // createGT returns a plain pointer, which is owned from here on.
    std::unique_ptr<NxGT> gt(createGT(regions.getFirst()));
    gt->textLines = lines.getFirst().lines;
    return gt;
}

// Regions alike as far as a file keeps them (six significant digits).
bool sameRegions(const NxGT& a, const NxGT& b)
{
    // Outlines are compared by their number of points and not by coordinates. A test that cares
    // about positions must compare those itself.
    if (a.regions.size() != b.regions.size() || a.paperType != b.paperType || a.formType != b.formType)
        return false;
    for (size_t i = 0; i < a.regions.size(); ++i) {
        const NxGtRegion& x = a.regions[i];
        const NxGtRegion& y = b.regions[i];
        if (x.text != y.text || x.contentType != y.contentType || x.tableFlag != y.tableFlag
            || x.polygon.size() != y.polygon.size())
            return false;
    }
    return true;
}

// Takes over what a save reports, as the page document does.
// What a page takes over from a save that wrote it.
void takeOver(NxGT& page, const QList<QVariant>& stored)
{
    // stored holds the arguments of one emission of saveReportSignal; the report is the first of
    // them.
    const mrk::NxSaveReport report = stored.at(0).value<mrk::NxSaveReport>();
    // After a failed save the file still has its old content, so the page must keep the old tree
    // and the old word indexes that describe it.
    if (!report.written)
        return;
    page.source = report.source;
    // Entry i belongs to region i as the page was when it was saved, so call this before regions
    // are added, removed or moved. Of the report only the tree and the word indexes are taken
    // over, not the digest.
    for (size_t i = 0; i < page.regions.size() && i < report.sourceWords.size(); ++i)
        page.regions[i].sourceWord = report.sourceWords[i];
}

// Lists temporary files and backups that a save left behind. The prefix narrows only the backups,
// so a temporary file of any page counts. Hidden is needed because the temporary names begin with
// a dot.
QStringList leftovers(const QString& folder, const QString& prefix = QString())
{
    return QDir(folder).entryList({".glyphmark-*", prefix + "*.bak"}, QDir::Files | QDir::Hidden);
}

// Writes fail with err for the target (or every target ending in it) once
// at least `after` bytes are written (-1: at the replacing step).
struct Fault
{
    // path is either a full file name, matched exactly, or an ending that begins with a dot, such
    // as ".bak", matched against every target.
    Fault(const QString& path, qint64 after, int err)
    {
        // The hook outlives this constructor, so it holds copies of path, after and err.
        NxAtomicFile::setWriteFault([=](const QString& target, qint64 written) {
            if (target != path && !(path.startsWith('.') && target.endsWith(path)))
                return 0;
            // The replacing step is reported with a negative count. With after at -1 all blocks go
            // through and only that step fails.
            if (after < 0)
                return written < 0 ? err : 0;
            // With after at 0 the first call fails, as 0 >= 0. With 1 the call that reports 0
            // bytes passes and the next one with data behind it fails. The replacing step reports
            // a negative count, which is below any such limit, so it is not hit here.
            return written >= after ? err : 0;
        });
    }
    // Clears the hook instead of restoring an earlier one, so two faults must not overlap. The
    // tests put a Fault into a block of its own, so that the checks and saves after the block run
    // without it.
    ~Fault() { NxAtomicFile::setWriteFault(NxAtomicFile::WriteFault()); }
};

// Everything a region tree holds, as one text: its page attributes, what it
// refused while it was read, and its records written out.
QByteArray described(const NxFontAttr& tree)
{
    // Writing works on a copy, as the tree may be the shared const one of a page or a writer.
    NxFontAttr copy(tree);
    TiXmlElement holder("Page");
    writeRecord(&holder, copy);
    TiXmlPrinter printer;
    holder.Accept(&printer);
    QByteArray text = QByteArray::fromStdString(tree.getFilename() + " " + std::to_string(tree.getImageWidth()) + "x"
                                                + std::to_string(tree.getImageHeight()) + "\n");
    // Problems met while reading are part of the text, so a tree that was read with complaints
    // differs from one with the same records and none.
    for (const std::string& problem : tree.readProblems())
        text += QByteArray::fromStdString(problem) + "\n";
    // Being plain text, two trees that differ show where they differ in the output of QCOMPARE.
    return text + QByteArray::fromStdString(printer.Str());
}

} // namespace

class TestNxGtWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }

    // Loads a page and waits up to five seconds for the recorder to get one more. The result is
    // null when none came in time or when the page that came is null. Tests that edit the page
    // work on a copy of it.
    NxGT* loadPage(NxLoader& loader, Recorder& rec, const QString& path)
    {
        // Counted before the load starts, so that a page from an earlier load is not taken for
        // this one.
        const int before = int(rec.pages.size());
        loader.load(QFileInfo(path), true);
        if (!QTest::qWaitFor([&] { return int(rec.pages.size()) > before; }, 5000))
            return nullptr;
        return rec.lastPage();
    }

    // True means only that a result arrived within five seconds, not that the save succeeded.
    // Success is in rec.savedOk, which the tests with write errors check for false.
    bool saveAndWait(NxLoader& loader, Recorder& rec, NxGT* page)
    {
        const int before = rec.saved.size();
        loader.saveXml(page);
        return QTest::qWaitFor([&] { return rec.saved.size() > before; }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Signal arguments of these types must be known to Qt's meta type system before they can
        // be queued between threads.
        qRegisterMetaType<std::shared_ptr<const NxFontAttr>>();
        qRegisterMetaType<std::vector<int>>();
    }

    // Runs after each test and each data row, also when a failed check ended it early, so that no
    // fault reaches the next one.
    void cleanup() { NxAtomicFile::setWriteFault(NxAtomicFile::WriteFault()); }

    // What the program does not own stays exactly as it was, and the file
    // keeps reading as the page through saves one after the other.
    void contentOfOtherToolsIsKept()
    {
        QVERIFY(writeImage(at("keep-1.png")));
        const QString xml = at("keep-1_attributes.xml");
        QVERIFY(writeBytes(xml, handWritten));

        NxLoader loader;
        Recorder rec(&loader);
        QSignalSpy stored(&loader, &NxLoader::saveReportSignal);
        NxGT* loaded = loadPage(loader, rec, at("keep-1.png"));
        QVERIFY(loaded);
        QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.errors.join("\n")));
        // The words are "call me", "moved", "gone" and the one with escaped characters, in this
        // order; the indexes below rely on it.
        QCOMPARE(int(loaded->regions.size()), 4);
        // The page holds only "call" of the file's "call me". The word is not edited here, so the
        // save must not write the shorter text back; the canonical comparison below still contains
        // the full one.
        QCOMPARE(loaded->regions[0].text, std::string("call"));

        NxGT page(*loaded);
        // "moved" goes from a corner at (40,20) to one at (44,22).
        for (NxVector& p : page.regions[1].polygon)
            p = NxVector(p.x + 4, p.y + 2);
        page.regions.erase(page.regions.begin() + 2); // "gone"
        // After the removal above, the new region has index 3, where the reloaded page must show
        // it too.
        page.regions.push_back(drawnRegion("new", 50, 55));
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(rec.savedOk.back());
        QCOMPARE(stored.size(), 1);

        const QByteArray after = readBytes(xml);
        // The frame and everything around the region tree, byte for byte.
        const qsizetype treeBefore = handWritten.indexOf("\t\t\t\t<AttrRegion attrType=\"1\" fontType=\"2\" text=\"moved\"");
        // Everything in front of the time stamp, with the style sheet instruction, the document
        // type and the first comment. The parser may drop or rewrite such parts, so they are
        // compared as bytes.
        const QByteArray head = handWritten.left(handWritten.indexOf("<pc:LastChange>"));
        QVERIFY(after.startsWith(head));
        // From the end of the time stamp to the first changed word. This stretch holds the CDATA
        // section, the odd spacing inside tags and the untouched first word with its comment.
        const QByteArray untilTree = handWritten.mid(handWritten.indexOf("</pc:LastChange>"),
                                                     treeBefore - handWritten.indexOf("</pc:LastChange>"));
        QVERIFY(after.contains(untilTree));
        // The new word is added in front of the closing tags of the tree. These are cut from the
        // expected end, which then starts with the line break before nxTextLines and runs to the
        // comment after the root.
        QVERIFY(after.endsWith(handWritten.mid(handWritten.indexOf("\t\t\t</AttrRegion>\n\t\t</AttrRegion>\n\t\t<nxTextLines"))
                                   .replace("\t\t\t</AttrRegion>\n\t\t</AttrRegion>", "")));
        // Created and LastChange hold the same date in the source, so these two checks together
        // show that just the right one was renewed.
        QVERIFY(!after.contains("2012-10-05T14:03:11</pc:LastChange>"));
        QVERIFY(after.contains("<pc:Created>2012-10-05T14:03:11</pc:Created>"));

        // Canonically the same outside the elements the save changed.
        const QByteArray before = canonical(handWritten, [](xmlNodePtr n) {
            return isLastChange(n) || hasText(n, {"moved", "gone"});
        });
        const QByteArray now = canonical(after, [](xmlNodePtr n) { return isLastChange(n) || hasText(n, {"moved", "new"}); });
        // Makes sure the text was really parsed, as two failed parses would compare equal too. It
        // also shows that the entity and the character reference were resolved.
        QVERIFY(before.contains("Brightfold &amp; Co \xe2\x98\x83 tool"));
        QCOMPARE(now, before);

        // The same page comes back.
        NxGT* again = loadPage(loader, rec, at("keep-1.png"));
        QVERIFY(again);
        QCOMPARE(int(again->regions.size()), 4);
        QCOMPARE(again->regions[3].text, std::string("new"));
        QCOMPARE(again->regions[1].polygon.size(), size_t(4));
        // Coordinates go through decimal text, so they are compared with a tolerance; the value
        // here is 44.
        QVERIFY(std::fabs(again->regions[1].polygon[0].x - page.regions[1].polygon[0].x) < 1e-3);
        QVERIFY(rec.errors.isEmpty());
    }

    // A second save of the same page, without a reload, patches the file
    // just written instead of taking it for someone else's change.
    void secondSaveUsesTheFileJustWritten()
    {
        QVERIFY(writeImage(at("twice-1.png")));
        const QString xml = at("twice-1_attributes.xml");
        QVERIFY(writeBytes(xml, handWritten));
        NxLoader loader;
        Recorder rec(&loader);
        // The reports are needed between the saves: without the tree and word indexes from the
        // last one, the page would still describe the file as first loaded.
        QSignalSpy stored(&loader, &NxLoader::saveReportSignal);
        NxGT* loaded = loadPage(loader, rec, at("twice-1.png"));
        QVERIFY(loaded);

        NxGT page(*loaded);
        page.regions[1].contentType = 4;
        // A region without a word yet. The report of this save tells which word of the file it
        // became.
        page.regions.push_back(drawnRegion("first", 60, 40));
        QVERIFY(saveAndWait(loader, rec, &page));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).at(0).value<mrk::NxSaveReport>().xmlPath, at("twice-1_attributes.xml"));
        takeOver(page, stored.at(0));

        // Each region knows its word in the file now.
        const std::vector<NxFontAttr> words = collectByType(page.source->children, 1);
        QCOMPARE(words.size(), page.regions.size());
        for (const NxGtRegion& region : page.regions) {
            QVERIFY(region.sourceWord >= 0);
            QCOMPARE(words[size_t(region.sourceWord)].text, region.text);
        }

        // Each round changes a type, a flag and an outline in three different words. The first
        // region gets the types 1, 2 and 3, the drawn one gets the table flags 2, 0 and 2, and
        // "gone" moves right by one each time.
        for (int round = 0; round < 3; ++round) {
            page.regions[0].contentType = 1 + round;
            page.regions.back().tableFlag = round % 2 ? 0 : 2;
            for (NxVector& p : page.regions[2].polygon)
                p = NxVector(p.x + 1, p.y);
            QVERIFY(saveAndWait(loader, rec, &page));
            QVERIFY(rec.savedOk.back());
            takeOver(page, stored.back());
        }
        // The drawn region is deleted again through its word.
        page.regions.pop_back();
        // Removing the last region deletes "first" from the file, so four words are left, as in
        // the hand-written file.
        QVERIFY(saveAndWait(loader, rec, &page));
        takeOver(page, stored.back());

        QCOMPARE(leftovers(tmp.path(), "twice-1"), QStringList());
        // A note with this text would mean that the writer took its own last save for a change by
        // someone else.
        QVERIFY(rec.infos.filter("changed since").isEmpty());
        const QByteArray bytes = readBytes(xml);
        // The word was changed in each round, yet the part of its text that the page does not hold
        // and the foreign attribute are still there.
        QVERIFY(bytes.contains("text=\"call me\" confidence=\"0.9\""));
        QVERIFY(bytes.contains("<!-- checked twice -->"));
        QVERIFY(!bytes.contains("first"));
        // Changing the same word again and again leaves its layout as it was.
        QCOMPARE(bytes.count("<minAreaRect>"), 4);
        // Only "call me" and "moved" had their outline on a line of its own. "gone" had it inline
        // and was moved three times, so a third match here would mean that an edit had reformatted
        // it.
        QCOMPARE(bytes.count("\n\t\t\t\t\t<minAreaRect>"), 2);

        NxGT* reloaded = loadPage(loader, rec, at("twice-1.png"));
        QVERIFY(reloaded);
        QVERIFY(sameRegions(*reloaded, page));
        // The type from the last round, 1 + 2.
        QCOMPARE(reloaded->regions[0].contentType, 3);
    }

    // The region tree a save hands back is the one the next load reads, so
    // that the save after it finds the file as it left it.
    void writtenTreeIsWhatALoadReads_data()
    {
        QTest::addColumn<QByteArray>("file");
        // An empty array stands for no file at all, so that the save creates one.
        QTest::newRow("a new file") << QByteArray();
        QTest::newRow("another tool's file") << handWritten;
        // The height stands on the second Page element and the width on the first. described()
        // lists both, so the tree handed back must treat the second element as the reader does.
        QTest::newRow("a second page element") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts><Page imageFilename=\"x.png\" imageWidth=\"120\">"
            "<AttrRegion attrType=\"4\" fontType=\"0\"><AttrRegion attrType=\"1\" fontType=\"2\" text=\"a\">"
            "<minAreaRect><Point x=\"1\" y=\"2\"/><Point x=\"9\" y=\"2\"/><Point x=\"9\" y=\"8\"/>"
            "<Point x=\"1\" y=\"8\"/></minAreaRect></AttrRegion></AttrRegion></Page>"
            "<Page imageHeight=\"80\"/></PcGts>\n");
    }

    void writtenTreeIsWhatALoadReads()
    {
        QFETCH(QByteArray, file);
        // The row's name becomes part of the file name, so that rows do not meet each other's
        // files: "another tool's file" gives tree-another-tools-file.png.
        const QString image = at(QString("tree-%1.png").arg(QTest::currentDataTag()).replace(' ', '-').remove('\''));
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).absoluteFilePath();
        if (!file.isEmpty())
            QVERIFY(writeBytes(xml, file));
        QString error;
        // Also gives a page when there is no XML file yet; that page has no regions, hence the
        // check for empty below.
        const std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(page, qPrintable(error));
        if (!page->regions.empty())
            page->regions[0].text += "x";
        page->regions.push_back(drawnRegion("added", 50, 55));

        // The writer is used directly here, as the tree it hands back is what the test is about.
        NxGtWriter writer(*page, xml);
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        QVERIFY(writer.writtenSource());
        const std::unique_ptr<NxGT> reloaded = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(reloaded && reloaded->source, qPrintable(error));
        // If the two differed, the page kept after a save would no longer describe the file, and
        // the next save would start from a wrong picture of it.
        QCOMPARE(described(*writer.writtenSource()), described(*reloaded->source));
    }

    // A save that finds the page's words by the map kept from the load (or
    // from the save before) writes the bytes, and hands back the tree, that
    // a save parsing the file writes and hands back, edit after edit.
    void savesByTheKeptMapWriteWhatAParseWrites_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("edit");
        // Has words in both layouts: "one", "three" and "four" are on one line, "two" is spread
        // over several with a comment inside. They stand in two groups of two, so that the edits
        // below also cross a group. The foreign element, the foreign attribute and the prefix give
        // the map more to step over.
        const QByteArray prefixed =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- by hand -->\n"
            "<pc:PcGts xmlns:pc=\"urn:pc\" xmlns:x=\"urn:other\">\n"
            "  <pc:Metadata><pc:LastChange>2012-10-05T14:03:11</pc:LastChange></pc:Metadata>\n"
            "  <pc:Page imageFilename=\"mapped.png\" imageWidth=\"120\" imageHeight=\"80\">\n"
            "    <x:Extra a=\"1\">text <b/> more</x:Extra>\n"
            "    <AttrRegion attrType=\"4\" fontType=\"0\">\n"
            "      <AttrRegion attrType=\"2\" fontType=\"1\" x:mark=\"kept\">\n"
            "        <AttrRegion attrType=\"1\" fontType=\"1\" text=\"one\" confidence=\"0.5\"><minAreaRect><Point x=\"10\" y=\"20\"/><Point x=\"30\" y=\"20\"/><Point x=\"30\" y=\"30\"/><Point x=\"10\" y=\"30\"/></minAreaRect></AttrRegion>\n"
            "        <AttrRegion attrType=\"1\" fontType=\"2\" text=\"two\">\n"
            "          <minAreaRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"20\"/><Point x=\"60\" y=\"30\"/><Point x=\"40\" y=\"30\"/></minAreaRect>\n"
            "          <!-- a note -->\n"
            "        </AttrRegion>\n"
            "      </AttrRegion>\n"
            "      <AttrRegion attrType=\"2\" fontType=\"1\">\n"
            "        <AttrRegion attrType=\"1\" fontType=\"3\" text=\"three\" tableFlag=\"0\"><minAreaRect><Point x=\"10\" y=\"40\"/><Point x=\"30\" y=\"40\"/><Point x=\"30\" y=\"50\"/><Point x=\"10\" y=\"50\"/></minAreaRect></AttrRegion>\n"
            "        <AttrRegion attrType=\"1\" fontType=\"1\" text=\"four\"><minAreaRect><Point x=\"40\" y=\"40\"/><Point x=\"60\" y=\"40\"/><Point x=\"60\" y=\"50\"/><Point x=\"40\" y=\"50\"/></minAreaRect></AttrRegion>\n"
            "      </AttrRegion>\n"
            "    </AttrRegion>\n"
            "  </pc:Page>\n"
            "</pc:PcGts>\n";
        // These names are compared as text in the change function of the test. A name without a
        // branch there changes nothing and passes like "nothing", so a new edit needs both.
        const QStringList edits = {"nothing", "text", "markup in a text", "content type", "content type unset",
                                   "table flag", "removed", "all removed", "outline", "added", "swapped",
                                   "paper type"};
        // Twelve edits for two files make 24 rows; the CRLF file below adds three.
        for (const QString& edit : edits) {
            QTest::newRow(qPrintable("own file, " + edit)) << QByteArray() << edit;
            QTest::newRow(qPrintable("prefixed file, " + edit)) << prefixed << edit;
        }
        // Line ends the reader changes: no map from the load, one from each save.
        QByteArray windows = prefixed;
        // An XML parser turns CR LF into a single LF, so places in the parsed text are no longer
        // places in the file.
        windows.replace("\n", "\r\n");
        for (const QString& edit : {QString("text"), QString("outline"), QString("removed")})
            QTest::newRow(qPrintable("CRLF file, " + edit)) << windows << edit;
    }

    void savesByTheKeptMapWriteWhatAParseWrites()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, edit);
        // Each run of characters other than small letters becomes one dash: "own file, table flag"
        // gives own-file-table-flag. Capitals are replaced too, so the CRLF rows begin with a
        // dash.
        const QString tag = QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
        const QString image = at("mapped-" + tag + ".png");
        QVERIFY(writeImage(image));
        const QString mapped = NxLoader::xmlFileOf(QFileInfo(image)).absoluteFilePath();
        // The same page is saved side by side into two files: mapped by the kept map, and parsed
        // by a writer that gets none.
        const QString parsed = at("parsed-" + tag + "_attributes.xml");
        // The program's own layout comes from the writer itself, so this case follows changes of
        // the output format.
        if (file.isEmpty()) {
            NxGT fresh(QFileInfo(image).fileName().toStdString());
            fresh.imageWidth = 120;
            fresh.imageHeight = 80;
            // Four words in two rows and two columns: i = 3 lands at x = 10 + 25 = 35 and y = 20 +
            // 20 = 40.
            for (int i = 0; i < 4; ++i)
                fresh.regions.push_back(drawnRegion("w" + std::to_string(i), 10 + 25 * (i % 2), 20 + 20 * (i / 2)));
            NxGtWriter first(fresh, mapped);
            QVERIFY2(first.write(), qPrintable(first.errorText()));
        } else {
            QVERIFY(writeBytes(mapped, file));
        }
        // Both files start with the same bytes, so a later difference comes from the way of
        // saving.
        QVERIFY(writeBytes(parsed, readBytes(mapped)));

        QString error;
        std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(page, qPrintable(error));
        // A page this small has its map from the first save on.
        QVERIFY(!page->fileMap);
        QCOMPARE(page->regions.size(), size_t(4));
        NxGT other(*page);
        // Without a map the writer has to parse the file. In the first round neither page has one;
        // the comparison of the two ways starts with the second round.
        other.fileMap.reset();

        // Applies the same edit to either page. It depends only on the edit's name, the round and
        // the page, so the two stay alike. Edits pile up over the three rounds, hence the checks
        // for size: "removed" goes from 4 words to 3, 2 and 1, and "all removed" saves an empty
        // page twice more.
        const auto change = [&edit](NxGT& p, int round) {
            std::vector<NxGtRegion>& r = p.regions;
            const std::string mark = std::to_string(round);
            // The index falls back to 0 when only one word is left. In the prefixed file the
            // second word grows from "two" to "two0", "two01" and "two012", so its tags end at a
            // new place after each save.
            if (edit == "text" && !r.empty())
                r[1 % r.size()].text += mark;
            else if (edit == "markup in a text" && !r.empty())
                r[0].text = "a<b & \"c\" " + mark;
            else if (edit == "content type" && !r.empty())
                r[0].contentType = 4 + round;
            else if (edit == "content type unset" && !r.empty())
                r[0].contentType = round == 0 ? -1 : 2;
            else if (edit == "table flag" && !r.empty())
                r.back().tableFlag = round == 0 ? 2 : -1;
            else if (edit == "removed" && r.size() > 1)
                r.erase(r.begin() + 1);
            else if (edit == "all removed")
                r.clear();
            else if (edit == "outline" && !r.empty())
                for (NxVector& v : r[0].polygon)
                    v = NxVector(v.x + 1 + round, v.y);
            else if (edit == "added")
                r.insert(r.begin() + std::min<long>(1, long(r.size())), drawnRegion("new" + mark, 70, 20));
            else if (edit == "swapped" && r.size() > 2)
                std::swap(r[0], r[2]);
            else if (edit == "paper type")
                p.paperType = 1 + round;
        };
        // The two saves may fall into different seconds, so the time stamp is cut from both texts
        // before they are compared.
        const QRegularExpression stamp("LastChange>[^<]*<");
        for (int round = 0; round < 3; ++round) {
            change(*page, round);
            change(other, round);
            // Both writers are made after the edits, from pages that differ only in whether a map
            // is attached.
            NxGtWriter byMap(*page, mapped);
            NxGtWriter byParse(other, parsed);
            QVERIFY2(byMap.write(), qPrintable(byMap.errorText()));
            QVERIFY2(byParse.write(), qPrintable(byParse.errorText()));
            // A backup would mean that the writer took the file for one changed by another
            // program.
            QVERIFY(byMap.backupPath().isEmpty());
            const auto unstamped = [&stamp](const QString& path) {
                return QString::fromUtf8(readBytes(path)).replace(stamp, "LastChange><");
            };
            QCOMPARE(unstamped(mapped), unstamped(parsed));
            QCOMPARE(described(*byMap.writtenSource()), described(*byParse.writtenSource()));
            QCOMPARE(byMap.writtenSourceWords(), byParse.writtenSourceWords());
            // The map is of use only if the digest matches the file, so the digest must be of the
            // bytes really written.
            QCOMPARE(byMap.writtenDigest(), fileDigest(mapped));

            // What the page document takes over from a save.
            const auto takeOverFrom = [](NxGT& p, const NxGtWriter& w) {
                p.source = w.writtenSource();
                p.fileDigest = w.writtenDigest();
                p.fileMap = w.writtenMap();
                // One entry for each region just saved, in the page's order; the page was not
                // touched since, so the loop below needs no check of the length.
                const std::vector<int> words = w.writtenSourceWords();
                for (size_t i = 0; i < p.regions.size(); ++i)
                    p.regions[i].sourceWord = words[i];
            };
            takeOverFrom(*page, byMap);
            takeOverFrom(other, byParse);
            // Dropped again after each save, or the next round would use a map on both sides and
            // compare nothing.
            other.fileMap.reset();
        }
        std::unique_ptr<NxGT> reloaded = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(reloaded, qPrintable(error));
        // After three saves by the map, the tree kept in memory is still the one a fresh load
        // reads.
        QCOMPARE(described(*reloaded->source), described(*page->source));
    }

    // A large page has its map from the load, and a save by it writes what
    // a save parsing the file writes.
    void largePageIsSavedByTheMapOfItsLoad()
    {
        const QString image = at("large-1.png");
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).absoluteFilePath();
        const QString parsed = at("large-parsed_attributes.xml");
        NxGT fresh("large-1.png");
        // Forty rows of a hundred words: word 3999 is drawn at x = 10 + 99 * 30 = 2980 and y = 20
        // + 39 * 20 = 800.
        for (int i = 0; i < 4000; ++i)
            fresh.regions.push_back(drawnRegion("word" + std::to_string(i), 10 + (i % 100) * 30, 20 + (i / 100) * 20));
        {
            NxGtWriter first(fresh, xml);
            QVERIFY(first.write());
        }
        // Checks the premise: the test expects a map from the load only because the file is large.
        // If words were written shorter, the count above would have to grow.
        QVERIFY(QFileInfo(xml).size() >= 1024 * 1024);
        QVERIFY(writeBytes(parsed, readBytes(xml)));
        QString error;
        std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(page && page->fileMap, qPrintable(error));
        // The same page without its map, so that this copy is saved by parsing.
        NxGT other(*page);
        other.fileMap.reset();
        // Three kinds of change in one save: a text of another length, an outline, and a removed
        // word far down the file. Places behind the first change shift, so the later ones show
        // whether that is accounted for.
        for (NxGT* p : {page.get(), &other}) {
            p->regions[7].text = "changed";
            for (NxVector& v : p->regions[11].polygon)
                v = NxVector(v.x + 2, v.y + 1);
            p->regions.erase(p->regions.begin() + 3000);
        }
        NxGtWriter byMap(*page, xml);
        NxGtWriter byParse(other, parsed);
        QVERIFY2(byMap.write(), qPrintable(byMap.errorText()));
        QVERIFY2(byParse.write(), qPrintable(byParse.errorText()));
        const QRegularExpression stamp("LastChange>[^<]*<");
        QCOMPARE(QString::fromUtf8(readBytes(xml)).replace(stamp, "<"), QString::fromUtf8(readBytes(parsed)).replace(stamp, "<"));
        QCOMPARE(described(*byMap.writtenSource()), described(*byParse.writtenSource()));
        QCOMPARE(byMap.writtenSourceWords(), byParse.writtenSourceWords());
    }

    // The map of a file is not used once another program changed the file:
    // the change is still found and the file kept beside it.
    void keptMapDoesNotHideAnotherProgramsChange()
    {
        const QString image = at("mapchanged-1.png");
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).absoluteFilePath();
        NxGT fresh("mapchanged-1.png");
        fresh.regions.push_back(drawnRegion("mine", 10, 20));
        fresh.regions.push_back(drawnRegion("also", 40, 20));
        {
            NxGtWriter first(fresh, xml);
            QVERIFY(first.write());
        }
        QString error;
        std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(page, qPrintable(error));
        // The map a save makes, as the page's document takes it over.
        page->regions[1].text = "again";
        NxGtWriter save(*page, xml);
        QVERIFY(save.write());
        page->source = save.writtenSource();
        page->fileDigest = save.writtenDigest();
        page->fileMap = save.writtenMap();
        // Without a map the rest would pass without testing what it is meant to test.
        QVERIFY(page->fileMap);
        // The same length, so that every tag stays where the map has it.
        QVERIFY(writeBytes(xml, readBytes(xml).replace("text=\"again\"", "text=\"AGAIN\"")));
        // The page is edited as well, so the save has something to write and both changes meet in
        // one file.
        page->regions[0].text = "changed";
        NxGtWriter writer(*page, xml);
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        // The page's own version goes into the file and the other program's is kept as a backup,
        // so neither change is lost.
        QVERIFY(!writer.backupPath().isEmpty());
        QCOMPARE(writer.backupReason(), QString("changed since the page was loaded"));
        QVERIFY(readBytes(writer.backupPath()).contains("AGAIN"));
        QVERIFY(readBytes(xml).contains("changed"));
    }

    // The digest a save hands back is of the bytes now in the file, the
    // one the next check for another program's change compares with.
    void writtenDigestIsTheFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("link");
        QTest::newRow("a new file") << QByteArray() << false;
        QTest::newRow("another tool's file") << handWritten << false;
        QTest::newRow("a link to a file") << handWritten << true;
    }
    void writtenDigestIsTheFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, link);
        const QString image = at(QString("digest-%1.png").arg(QTest::currentDataTag()).replace(' ', '-').remove('\''));
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).absoluteFilePath();
        // A folder outside the shared one, so that the link leads to another directory, and one
        // that is removed when the row ends.
        QTemporaryDir elsewhere;
        if (link) {
            const QString shared = elsewhere.filePath("shared.xml");
            QVERIFY(writeBytes(shared, file));
            QVERIFY(QFile::link(shared, xml));
        } else if (!file.isEmpty()) {
            QVERIFY(writeBytes(xml, file));
        }
        QString error;
        const std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(page, qPrintable(error));
        page->regions.push_back(drawnRegion("added", 50, 55));

        NxGtWriter writer(*page, xml);
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        // Holds in the link row too: the save puts a regular file where the link was.
        QVERIFY(!QFileInfo(xml).isSymLink());
        QVERIFY(!writer.writtenDigest().empty());
        // Computed again from the file on disk, so the digest cannot merely describe what the
        // writer meant to write.
        QCOMPARE(writer.writtenDigest(), fileDigest(xml));

        // Another program's change afterwards no longer matches it.
        QVERIFY(writeBytes(xml, readBytes(xml).replace("added", "theirs")));
        QVERIFY(writer.writtenDigest() != fileDigest(xml));
    }

    // A write that fails hands back no digest, and the file keeps its bytes.
    void failedWriteGivesNoDigest()
    {
        QVERIFY(writeImage(at("nodigest-1.png")));
        const QString xml = at("nodigest-1_attributes.xml");
        QVERIFY(writeBytes(xml, handWritten));
        QString error;
        const std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(at("nodigest-1.png")), &error);
        QVERIFY2(page, qPrintable(error));
        page->regions.push_back(drawnRegion("added", 50, 55));

        NxGtWriter writer(*page, xml);
        // A first save that succeeds, so that the writer holds a digest which the failing one has
        // to clear.
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        QVERIFY(!writer.writtenDigest().empty());
        {
            // All bytes can be written and only the replacing step fails, the latest point at
            // which a digest might already have been set.
            Fault full(xml, -1, ENOSPC);
            QVERIFY(!writer.write());
        }
        // A digest left from the first write would make the failed save look like a finished one.
        QVERIFY(writer.writtenDigest().empty());
        // The page that did not reach the file is kept elsewhere.
        QVERIFY(!writer.recoveryPath().isEmpty());
        // The word comes from the first save, which the failed one must leave in place.
        QVERIFY(readBytes(xml).contains("added"));
    }

    // A save's report carries that digest through the loader.
    void saveReportCarriesTheFilesDigest()
    {
        QVERIFY(writeImage(at("reported-1.png")));
        const QString xml = at("reported-1_attributes.xml");
        QVERIFY(writeBytes(xml, handWritten));
        NxLoader loader;
        Recorder rec(&loader);
        QSignalSpy stored(&loader, &NxLoader::saveReportSignal);
        NxGT* loaded = loadPage(loader, rec, at("reported-1.png"));
        QVERIFY(loaded);
        NxGT page(*loaded);
        page.regions.push_back(drawnRegion("new", 50, 55));
        QVERIFY(saveAndWait(loader, rec, &page));
        QCOMPARE(stored.size(), 1);
        // The same digest as the writer's, but after its way through the loader's signal.
        const NxSaveReport report = stored.takeFirst().at(0).value<NxSaveReport>();
        QVERIFY(report.written);
        QCOMPARE(report.digest, fileDigest(xml));
    }

    void imageNameAndLastChange_data()
    {
        // stored is the image name in the file before the save, written the one that must stand
        // there after it. A name that leads to this page's image is kept in its own spelling, path
        // included; any other is replaced by the bare name.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("bare name") << QByteArray("name-1.png") << QByteArray("name-1.png");
        QTest::newRow("relative path") << QByteArray("../scans/name-1.png") << QByteArray("../scans/name-1.png");
        QTest::newRow("url") << QByteArray("https://example.org/p/name-1.png") << QByteArray("https://example.org/p/name-1.png");
        // %2D is an escaped hyphen, so this names name-1.png and is kept as it is, escape
        // included.
        QTest::newRow("file url, escaped") << QByteArray("file:///data/name%2D1.png") << QByteArray("file:///data/name%2D1.png");
        QTest::newRow("another image") << QByteArray("other-1.png") << QByteArray("name-1.png");
        QTest::newRow("missing") << QByteArray() << QByteArray("name-1.png");
    }
    void imageNameAndLastChange()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, written);
        QVERIFY(writeImage(at("name-1.png")));
        const QString xml = at("name-1_attributes.xml");
        QByteArray bytes = pageXml(stored, rootXml(wordXml("one", 10, 10)));
        // An empty row stands for a missing attribute, so the attribute is taken out of the text
        // altogether.
        if (stored.isEmpty())
            bytes.replace("imageFilename=\"\" ", "");
        QVERIFY(writeBytes(xml, bytes));
        NxGT* page = nullptr;
        NxLoader loader;
        Recorder rec(&loader);
        QVERIFY((page = loadPage(loader, rec, at("name-1.png"))));
        // The page is saved without an edit, so the name and the time stamp are what this save has
        // to bring up to date.
        QVERIFY(saveAndWait(loader, rec, page));
        const QByteArray after = readBytes(xml);
        QVERIFY2(after.contains(" imageFilename=\"" + written + "\""), after.constData());
        // Compared to the minute and taken after the save. A save at 14:03:59 may be checked at
        // 14:04:00, so the minute before is accepted as well.
        const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm");
        QVERIFY2(after.contains("<LastChange>" + stamp.toUtf8()) || after.contains("<LastChange>"
                     + QDateTime::currentDateTime().addSecs(-60).toString("yyyy-MM-ddTHH:mm").toUtf8()), after.constData());
    }

    // Text goes into a file in the file's own encoding.
    void encodingOfTheFileIsKept()
    {
        QVERIFY(writeImage(at("cp-1.png")));
        const QString xml = at("cp-1_attributes.xml");
        // In windows-1252 the byte 0x80 is the euro sign, 0xfc is ü and 0xdf is ß. None of them is
        // valid UTF-8 as it stands here, so a file rewritten as UTF-8 would differ even in the
        // comment.
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<!-- \x80 5 -->\n"
                                 "<PcGts><Metadata><LastChange/></Metadata><Page imageFilename=\"cp-1.png\">\n"
                                 + rootXml(wordXml("Gr\xfc\xdf" "e\x80", 10, 10) + wordXml("zwei", 40, 10)) + "</Page></PcGts>\n";
        QVERIFY(writeBytes(xml, bytes));
        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, at("cp-1.png"));
        QVERIFY(loaded);
        // The page holds its texts in UTF-8, whatever the file's encoding is.
        QCOMPARE(QString::fromStdString(loaded->regions[0].text), QString::fromUtf8("Grüße€"));
        // Only the second word is changed, so the first shows whether old bytes stay and the
        // second how new text is written.
        NxGT page(*loaded);
        page.regions[1].text = "\xc3\xa4\xe2\x82\xac\xe4\xb8\xad"; // ä€中
        QVERIFY(saveAndWait(loader, rec, &page));
        const QByteArray after = readBytes(xml);
        QVERIFY(after.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<!-- \x80 5 -->\n"));
        // The literal is split because a hex escape would take the following e as one more digit.
        QVERIFY(after.contains("text=\"Gr\xfc\xdf" "e\x80\""));
        // New characters beyond ASCII are written as decimal references: U+00E4 is 228, U+20AC is
        // 8364 and U+4E2D is 20013. The last has no byte in windows-1252, so a reference is the
        // way to keep it.
        QVERIFY2(after.contains("text=\"&#228;&#8364;&#20013;\""), after.constData());
        // The empty time stamp element must be filled, although it has no closing tag to write in
        // front of.
        QVERIFY(!after.contains("<LastChange/>"));
        NxGT* again = loadPage(loader, rec, at("cp-1.png"));
        QVERIFY(again);
        QCOMPARE(QString::fromStdString(again->regions[1].text), QString::fromUtf8("ä€中"));
    }

    // A failed save leaves the file where it was, byte for byte, says why,
    // and keeps the page in a recovery copy.
    void failedSaveKeepsTheFile_data()
    {
        // "xml" stands for the ground-truth file itself; any other value is the ending that Fault
        // compares with the target's name.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<qint64>("after");
        // When true, the file is changed after the load, so the save has to make a backup before
        // it replaces anything.
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("disk full at once") << "xml" << qint64(0) << false;
        QTest::newRow("disk full part way") << "xml" << qint64(1) << false;
        QTest::newRow("replacing fails") << "xml" << qint64(-1) << false;
        QTest::newRow("backup does not fit") << ".bak" << qint64(0) << true;
        // The backup succeeds and the write after it fails, so the backup must be taken away
        // again.
        QTest::newRow("file after its backup") << "xml" << qint64(0) << true;
    }
    void failedSaveKeepsTheFile()
    {
        QFETCH(QString, failing);
        QFETCH(qint64, after);
        QFETCH(bool, changedMeanwhile);
        const QString image = at(QString("full-%1.png").arg(QTest::currentDataTag()).replace(' ', '_').replace(',', '_'));
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).filePath();
        QVERIFY(writeBytes(xml, handWritten));
        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, image);
        QVERIFY(loaded);
        NxGT page(*loaded);
        page.regions[0].contentType = 6;
        // Large enough to be written in several blocks.
        for (int i = 0; i < 40; ++i)
            page.regions.push_back(drawnRegion("more" + std::to_string(i), i, 60));
        // The last region, looked for after the save that succeeds.
        page.regions.push_back(drawnRegion("mine", 5, 60));
        QByteArray old = handWritten;
        // Changed behind the loader's back, after the page was read. From here on, old is what the
        // file must still hold after the failure.
        if (changedMeanwhile) {
            old.replace("text=\"gone\"", "text=\"theirs\"");
            QVERIFY(writeBytes(xml, old));
        }

        const QStringList before = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
        {
            // For "xml" the full name is given, so only that file fails and the recovery copy can
            // still be written. The block ends the fault before the files are checked.
            Fault full(failing == "xml" ? xml : failing, after, ENOSPC);
            QVERIFY(saveAndWait(loader, rec, &page));
        }
        QVERIFY(!rec.savedOk.back());
        QCOMPARE(readBytes(xml), old);
        // The same names as before: no temporary file, no backup, and no recovery copy in this
        // folder either.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors[0].contains("No space left on device"), qPrintable(rec.errors[0]));
        // The system's error must survive until the message is made; a lost one would read as
        // unknown.
        QVERIFY(!rec.errors[0].contains("Unknown error"));
        QVERIFY2(rec.errors[0].contains("It was saved to "), qPrintable(rec.errors[0]));
        // A note about a backup would point to a file that is no longer there.
        QVERIFY(rec.infos.filter(".bak").isEmpty());

        // Once there is room again the same page is saved.
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(rec.savedOk.back());
        // The failure left the page able to be saved: the second try writes the region that the
        // first could not.
        QCOMPARE(readPage(xml)->regions.back().text, std::string("mine"));
    }

    // A ground-truth file beyond the size limit was read whole into memory
    // when a page was saved over it.
    void oversizedFileIsLeftAlone()
    {
        const QString image = at("oversized.png");
        QVERIFY(writeImage(image));
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).filePath();
        {
            QFile file(xml);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Growing an empty file this way usually takes no real disk space, so the test stays
            // quick.
            QVERIFY(file.resize(200LL * 1024 * 1024));
        }
        NxLoader loader;
        Recorder rec(&loader);
        // Opening it says it is too large and shows an empty page.
        NxGT* loaded = loadPage(loader, rec, image);
        QVERIFY(loaded);
        // The one error is from the load; the save adds the second, which is checked below.
        QCOMPARE(rec.errors.size(), 1);
        NxGT page(*loaded);
        page.regions.push_back(drawnRegion("mine", 5, 60));

        const QStringList before = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(!rec.savedOk.back());
        QCOMPARE(rec.errors.size(), 2);
        // The message names the size, the limit and the setting to change, and says that the file
        // was left alone.
        QVERIFY2(rec.errors[1].contains("the existing file is 200 MB, more than the 20 MB that the setting "
                                        "\"NxLoader/maxGtFileMB\" allows; it was left as it is"),
                 qPrintable(rec.errors[1]));
        QCOMPARE(QFileInfo(xml).size(), 200LL * 1024 * 1024);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), before);
        // The folder is shared, so the large file is not left lying there for the tests that
        // follow.
        QVERIFY(QFile::remove(xml));
    }

    // The same on a real file system that is full.
    void fullFileSystem()
    {
        const QString mountPoint = at("small");
        QVERIFY(QDir().mkpath(mountPoint));
        // Mounting needs rights that a normal user does not have, so the test is skipped there and
        // the simulated errors above have to do.
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a small file system cannot be mounted here (needs root)");
        // Unmounts also when a failed check leaves the function early. It is declared before the
        // loader and the files, so it is destroyed after them. MNT_DETACH lets it succeed even if
        // something on the file system is still in use.
        struct Unmount {
            QString path;
            ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
        } unmount{mountPoint};

        const QString image = mountPoint + "/tight-1.png";
        // A small image, as it has to share the 64 kB with the ground-truth file.
        QVERIFY(writeImage(image, 20, 20));
        QByteArray words;
        for (int i = 0; i < 60; ++i)
            words += wordXml("word" + QByteArray::number(i), 10 + i, 10);
        const QString xml = mountPoint + "/tight-1_attributes.xml";
        const QByteArray old = pageXml("tight-1.png", rootXml(words));
        QVERIFY(writeBytes(xml, old));
        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, image);
        QVERIFY(loaded);
        NxGT page(*loaded);
        page.regions[0].text = "changed";

        // Fill what is left.
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        // QFile buffers, so a write alone may seem to succeed on a full file system. The flush
        // after each block brings the error out and ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(!rec.savedOk.back());
        // There was no room for a new version beside the old one, and the old one must not have
        // been cut to make room.
        QCOMPARE(readBytes(xml), old);
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors[0].contains("No space left on device"), qPrintable(rec.errors[0]));
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"filler", "tight-1.png", "tight-1_attributes.xml"}));
    }

    // A ground-truth file that is a link is replaced by a file of its own;
    // what the link points to is not written.
    void linkedFileIsReplacedByItsOwn()
    {
        QVERIFY(writeImage(at("linked-1.png")));
        QTemporaryDir elsewhere;
        const QString shared = elsewhere.filePath("shared.xml");
        // The content of the linked file, kept to show later that it was not written.
        const QByteArray theirs = pageXml("linked-1.png", rootXml(wordXml("one", 10, 10)));
        QVERIFY(writeBytes(shared, theirs));
        const QString xml = at("linked-1_attributes.xml");
        QVERIFY(QFile::link(shared, xml));

        NxLoader loader;
        Recorder rec(&loader);
        NxGT* loaded = loadPage(loader, rec, at("linked-1.png"));
        QVERIFY(loaded);
        QCOMPARE(loaded->regions.size(), size_t(1));
        NxGT page(*loaded);
        page.regions[0].text = "mine";
        QVERIFY(saveAndWait(loader, rec, &page));
        QVERIFY(rec.savedOk.back());
        // The edit went to the page's own file, so other pages or people that use the shared one
        // see no change.
        QCOMPARE(readBytes(shared), theirs);
        QVERIFY(!QFileInfo(xml).isSymLink());
        QCOMPARE(readPage(xml)->regions[0].text, std::string("mine"));
        // The user is told once that the link was replaced, with the place it led to.
        QCOMPARE(rec.infos.filter("link").size(), 1);
        QVERIFY(rec.infos.filter("link")[0].contains(shared));
    }

    // Names near the file system's limit are saved again and again; names
    // beyond it are refused with a message that says so.
    void longNames_data()
    {
        // The length of the whole XML file name in bytes; the usual limit of a file system is 255.
        QTest::addColumn<int>("xmlLength");
        QTest::newRow("249 bytes") << 249;
        QTest::newRow("255 bytes") << 255;
        QTest::newRow("256 bytes") << 256;
    }
    void longNames()
    {
        QFETCH(int, xmlLength);
        // "_attributes.xml" has 15 characters, so 255 leaves 240 letters, and the image takes just
        // these letters plus ".png". The letter depends on the length (j, p and q for the three
        // rows), so the rows do not see each other's files.
        const QString base = QString(xmlLength - 15, QLatin1Char('a' + xmlLength % 20)) + "-1";
        const QString image = at(base.left(xmlLength - 15) + ".png");
        const QString xml = NxLoader::xmlFileOf(QFileInfo(image)).filePath();
        QCOMPARE(QFileInfo(xml).fileName().size(), xmlLength);
        if (!writeImage(image))
            QSKIP("the image name itself does not fit");
        NxLoader loader;
        Recorder rec(&loader);
        // There is no ground-truth file yet, so no page is expected from the load, and one is
        // built by hand below.
        QVERIFY(!loadPage(loader, rec, image));
        QSignalSpy stored(&loader, &NxLoader::saveReportSignal);
        NxGT page(QFileInfo(image).fileName().toStdString());
        page.regions.push_back(drawnRegion("long", 5, 5));
        // Two saves, as the first creates the file and the second replaces it; each may need
        // helper files with names of their own. The second leaves content type 3.
        for (int save = 0; save < 2; ++save) {
            page.regions[0].contentType = 2 + save;
            QVERIFY(saveAndWait(loader, rec, &page));
            if (!stored.isEmpty())
                takeOver(page, stored.takeFirst());
        }
        if (xmlLength <= 255) {
            QCOMPARE(rec.savedOk, QList<bool>({true, true}));
            QCOMPARE(readPage(xml)->regions[0].contentType, 3);
            QCOMPARE(leftovers(tmp.path(), base.left(10)).join(","), QString());
            return;
        }
        // Both saves fail, as the name stays too long. The message must give the length and say
        // where the page was kept instead.
        QCOMPARE(rec.savedOk, QList<bool>({false, false}));
        QVERIFY2(rec.errors[0].contains(QString("its name is too long for the file system: %1 bytes, at most 255").arg(xmlLength)),
                 qPrintable(rec.errors[0]));
        QVERIFY2(rec.errors[0].contains("It was saved to "), qPrintable(rec.errors[0]));
    }

    // For random pages and writes that fail anywhere, the file is always
    // either the old one or the new one, and it opens as that page.
    void interruptedSavesLeaveOldOrNew()
    {
        // GLYPHMARK_SEED repeats a run.
        const quint32 seed = qEnvironmentVariableIsSet("GLYPHMARK_SEED")
                                 ? quint32(qEnvironmentVariable("GLYPHMARK_SEED").toUInt())
                                 : QRandomGenerator::global()->generate();
        // Printed in each run, so that a failing one can be repeated with the same seed.
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        QTemporaryDir folder;
        // Sixty rounds over five files, twelve for each, so later rounds edit what earlier ones
        // wrote or failed to write.
        for (int n = 0; n < 60; ++n) {
            const QString xml = folder.filePath(QString("prop%1-1_attributes.xml").arg(n % 5));
            std::unique_ptr<NxGT> page;
            if (QFileInfo::exists(xml)) {
                page = readPage(xml);
            } else {
                page.reset(new NxGT(QString("prop%1-1.png").arg(n % 5).toStdString()));
                page->imageWidth = 120;
                page->imageHeight = 80;
            }
            // Read a second time, as the edits below change page and a failure has to be compared
            // with the state before them.
            const std::unique_ptr<NxGT> before(QFileInfo::exists(xml) ? readPage(xml) : nullptr);
            const QByteArray old = readBytes(xml);

            // Edit: delete, relabel, draw.
            if (!page->regions.empty() && rng.bounded(3) == 0)
                page->regions.erase(page->regions.begin() + rng.bounded(int(page->regions.size())));
            if (!page->regions.empty())
                page->regions[size_t(rng.bounded(int(page->regions.size())))].contentType = rng.bounded(0, 7);
            // Half of the time up to 3 new regions, otherwise up to 39, so that files of different
            // sizes meet the random point of failure.
            for (int k = rng.bounded(0, rng.bounded(2) ? 4 : 40); k > 0; --k)
                page->regions.push_back(drawnRegion("r" + std::to_string(rng.bounded(1000)), rng.bounded(100), rng.bounded(60)));
            page->paperType = rng.bounded(-1, 3);

            const int mode = rng.bounded(4); // 0: no failure, 1: at some byte, 2: at the rename, 3: other error
            // The point may lie behind the end of a small file. Then nothing fails and the save
            // counts as written, so the checks below go by the result and not by the mode.
            const qint64 failAt = mode == 1 ? qint64(rng.bounded(0, 20000)) : -1;
            bool written;
            {
                // Declared before the writer and in the same block, so the fault is in force for
                // the whole write and gone before the file is read back.
                std::unique_ptr<Fault> fault;
                if (mode == 1 || mode == 2)
                    fault.reset(new Fault(xml, failAt, ENOSPC));
                else if (mode == 3)
                    fault.reset(new Fault(xml, 0, EIO));
                NxGtWriter writer(*page, xml);
                written = writer.write();
                // A failure without a message and a message without a failure are both errors.
                QCOMPARE(writer.errorText().isEmpty(), written);
            }
            // Checked before the branch, as neither a finished nor a failed save may leave helper
            // files.
            QCOMPARE(leftovers(folder.path()), QStringList());
            if (!written) {
                // Compared as bytes first, and then as a page, which shows that the old file still
                // opens.
                QCOMPARE(readBytes(xml), old);
                if (before)
                    QVERIFY(sameRegions(*readPage(xml), *before));
                continue;
            }
            const std::unique_ptr<NxGT> now = readPage(xml);
            QVERIFY2(now->regions.size() == page->regions.size(),
                     qPrintable(QString("round %1: %2 regions, %3 read back").arg(n).arg(page->regions.size()).arg(now->regions.size())));
            // Compared one by one and in order, with a failing check showing the values that
            // differ.
            for (size_t i = 0; i < page->regions.size(); ++i) {
                QCOMPARE(now->regions[i].text, page->regions[i].text);
                QCOMPARE(now->regions[i].contentType, page->regions[i].contentType);
            }
            QCOMPARE(now->paperType, page->paperType);
        }
    }

    // Regions without a word in the file (brought back by an undo after a
    // save, or added between others) are written where the page has them:
    // the file read back lists the regions in the page's order.
    void regionsWithoutWordKeepThePagesOrder_data()
    {
        // Positions of regions in ascending order; negative ones count from the end and an empty
        // list means all of them. With drawn set they are places to insert at instead of regions
        // to remove.
        QTest::addColumn<QList<int>>("gone");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("one in the middle") << QList<int>{40} << false;
        QTest::newRow("the first") << QList<int>{0} << false;
        QTest::newRow("the last") << QList<int>{-1} << false;
        QTest::newRow("two side by side") << QList<int>{40, 41} << false;
        QTest::newRow("apart") << QList<int>{3, 40, -1} << false;
        QTest::newRow("the first two") << QList<int>{0, 1} << false;
        QTest::newRow("every one") << QList<int>{} << false;
        QTest::newRow("drawn between others") << QList<int>{7, 8} << true;
    }

    void regionsWithoutWordKeepThePagesOrder()
    {
        QFETCH(QList<int>, gone);
        QFETCH(bool, drawn);
        const QString xml = at("order-1_attributes.xml");
        QFile::remove(xml);
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1_attributes.xml"), xml));
        // A copy takes over the permissions of its source, which may be read-only in a source
        // tree.
        QFile::setPermissions(xml, QFile::ReadOwner | QFile::WriteOwner);
        std::unique_ptr<NxGT> page = readPage(xml);
        page->filename = "order-1.png";
        const int n = int(page->regions.size());
        // The rows use positions up to 41, so the sample must have more regions than that.
        QVERIFY(n > 42);
        std::vector<int> indices;
        for (int g : gone)
            indices.push_back(g < 0 ? n + g : g);
        if (gone.isEmpty()) {
            for (int i = 0; i < n; ++i)
                indices.push_back(i);
        }
        const std::vector<NxGtRegion> all = page->regions;
        std::vector<NxGtRegion> wanted = all;
        // Each insertion moves the later places by one, hence the added k. With 7 and 8 the new
        // regions end up at 7 and 9, with the old seventh position's region between them at 8.
        if (drawn) {
            // Drawn regions go in between, never saved before.
            for (size_t k = 0; k < indices.size(); ++k)
                wanted.insert(wanted.begin() + indices[k] + long(k),
                              drawnRegion("drawn" + std::to_string(k), 10 + 30 * double(k), 900));
        } else {
            // Deleted and saved, then brought back.
            NxGT without(*page);
            // Erased from the highest position down, so that the lower ones still point to the
            // right regions.
            for (auto it = indices.rbegin(); it != indices.rend(); ++it)
                without.regions.erase(without.regions.begin() + *it);
            NxGtWriter first(without, xml);
            QVERIFY2(first.write(), qPrintable(first.errorText()));
            page->source = first.writtenSource();
            const std::vector<int> words = first.writtenSourceWords();
            // i counts all regions and k those that stayed in the file. With 40 removed, region 39
            // takes words[39], region 40 takes -1 for no word, and region 41 takes words[40].
            for (size_t i = 0, k = 0; i < wanted.size(); ++i) {
                if (std::find(indices.begin(), indices.end(), int(i)) != indices.end())
                    wanted[i].sourceWord = -1;
                else
                    wanted[i].sourceWord = words[k++];
            }
        }
        NxGT back(*page);
        back.regions = wanted;
        NxGtWriter second(back, xml);
        QVERIFY2(second.write(), qPrintable(second.errorText()));
        // The second save must recognise the file as the one the first left behind.
        QVERIFY(second.backupPath().isEmpty());

        // Read back in the page's order, and each region knows its word.
        std::unique_ptr<NxGT> reread = readPage(xml);
        QStringList written;
        QStringList expected;
        for (const NxGtRegion& r : reread->regions)
            written << QString::fromStdString(r.text);
        for (const NxGtRegion& r : wanted)
            expected << QString::fromStdString(r.text);
        QCOMPARE(written, expected);
        QVERIFY(sameRegions(*reread, back));
        const std::vector<int> words = second.writtenSourceWords();
        QCOMPARE(int(words.size()), int(wanted.size()));
        // With the file in the page's order, word i is region i, also for regions that had no word
        // before this save.
        for (size_t i = 0; i < words.size(); ++i)
            QCOMPARE(words[i], int(i));
    }

    // A page whose regions were put in another order (dragged in the list,
    // sorted by reading order) is written in that order, and the words keep
    // what other tools wrote into them.
    void reorderedRegionsAreWrittenInThePagesOrder_data()
    {
        QTest::addColumn<QList<int>>("order"); // old positions in their new order; -1 ends a prefix
        // Positions that a row leaves out follow in their old order, so this one stands for 1, 0,
        // 2, 3.
        QTest::newRow("two swapped") << QList<int>{1, 0};
        QTest::newRow("first to last") << QList<int>{1, 2, 3, 0};
        QTest::newRow("last to first") << QList<int>{3, 0, 1, 2};
        QTest::newRow("reversed") << QList<int>{3, 2, 1, 0};
        QTest::newRow("middle pair turned") << QList<int>{0, 2, 1, 3};
    }

    void reorderedRegionsAreWrittenInThePagesOrder()
    {
        QFETCH(QList<int>, order);
        const QString xml = at("sorted-1_attributes.xml");
        QFile::remove(xml);
        QVERIFY(writeBytes(xml, handWritten));
        std::unique_ptr<NxGT> page = readPage(xml);
        page->filename = "keep-1.png"; // the image the file names
        QCOMPARE(int(page->regions.size()), 4);
        {
            NxFontAttr source;
            NxBaseXMLParser<NxFontAttr> reader(QFile::encodeName(tmp.path()).toStdString(), "sorted-1_attributes.xml");
            reader.read("Page");
            // Region order can be carried over to the file only if the page knows the tree its
            // word indexes point into, so the tree is read and attached here.
            page->source = std::make_shared<const NxFontAttr>(reader.getFirst());
        }
        NxGT sorted(*page);
        sorted.regions.clear();
        for (int k : order)
            sorted.regions.push_back(page->regions[size_t(k)]);
        // Adds the regions that the row did not name, so that a short row does not delete words.
        for (int k : {0, 1, 2, 3}) {
            if (!order.contains(k))
                sorted.regions.push_back(page->regions[size_t(k)]);
        }
        // Looked up by its text, as its position depends on the row. The file's text is "call me",
        // of which the page holds "call".
        const auto callMe = std::find_if(sorted.regions.begin(), sorted.regions.end(),
                                         [](const NxGtRegion& r) { return r.text == "call"; });
        QVERIFY(callMe != sorted.regions.end());
        callMe->contentType = 7; // a change on a word that moves or not
        // Remembered as a position, to find the same region in the page read back.
        const long changed = callMe - sorted.regions.begin();

        NxGtWriter writer(sorted, xml);
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        QVERIFY(writer.backupPath().isEmpty());

        std::unique_ptr<NxGT> reread = readPage(xml);
        QStringList written;
        QStringList expected;
        for (const NxGtRegion& r : reread->regions)
            written << QString::fromStdString(r.text);
        for (const NxGtRegion& r : sorted.regions)
            expected << QString::fromStdString(r.text);
        QCOMPARE(written, expected);
        QVERIFY(sameRegions(*reread, sorted));
        QCOMPARE(reread->regions[size_t(changed)].contentType, 7);
        const std::vector<int> words = writer.writtenSourceWords();
        QCOMPARE(int(words.size()), 4);
        // The indexes are renumbered to the new order; the old ones would point to other words
        // now.
        for (size_t i = 0; i < words.size(); ++i)
            QCOMPARE(words[i], int(i));

        // What other tools put into the words went with them.
        const QByteArray after = readBytes(xml);
        // This attribute and the comment below belong to the word that was changed, so they must
        // survive both the move and the edit.
        QVERIFY(after.contains("confidence=\"0.9\""));
        QVERIFY(after.contains("<!-- checked twice -->"));
        QVERIFY(after.contains("x:why=\"&firm;\""));
        QVERIFY(after.contains("<BBRect><Point x=\"40\" y=\"20\"/><Point x=\"60\" y=\"30\"/></BBRect>"));
        // Each word on a line of its own, as the file had them.
        QVERIFY2(!after.contains("</AttrRegion><AttrRegion"), after.constData());
        // A line with nothing but its indentation would be the gap left by a word that was moved
        // away.
        QVERIFY2(!after.contains("\n\t\t\t\t\n"), after.constData());
        // Canonically the same apart from the moved words and the white space between them.
        const auto others = [](xmlNodePtr n) { return isLastChange(n) || hasText(n, {"call me", "moved", "gone"}); };
        // Moving words also moves the white space between them, so it is taken out of both texts.
        // White space inside texts and attributes still counts.
        const auto tight = [](QByteArray c) { return QString::fromUtf8(c).remove(QRegularExpression(">\\s+<")); };
        QCOMPARE(tight(canonical(after, others)),
                 tight(canonical(handWritten, others)));
    }

    // Sorting a large page, saving and sorting again: each save reads back
    // in the page's order and every region keeps its own word.
    void repeatedSortsOfALargePage()
    {
        const QString xml = at("resort-1_attributes.xml");
        QFile::remove(xml);
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1_attributes.xml"), xml));
        QFile::setPermissions(xml, QFile::ReadOwner | QFile::WriteOwner);
        std::unique_ptr<NxGT> page = readPage(xml);
        page->filename = "resort-1.png";
        const int n = int(page->regions.size());
        QVERIFY(n > 42);
        {
            NxBaseXMLParser<NxFontAttr> reader(QFile::encodeName(tmp.path()).toStdString(), "resort-1_attributes.xml");
            reader.read("Page");
            page->source = std::make_shared<const NxFontAttr>(reader.getFirst());
        }
        // A fixed seed, so that each run makes the same swaps.
        QRandomGenerator random(24);
        for (int round = 0; round < 4; ++round) {
            std::vector<NxGtRegion>& regions = page->regions;
            // 1, 6, 11 and 16 swaps in the four rounds, from a nearly sorted page to a well mixed
            // one.
            for (int swaps = 0; swaps < 1 + round * 5; ++swaps)
                std::swap(regions[size_t(random.bounded(n))], regions[size_t(random.bounded(n))]);
            // Turns the whole page around on top of the swaps, so that nearly every word changes
            // its place.
            if (round == 2)
                std::reverse(regions.begin(), regions.end());
            NxGtWriter writer(*page, xml);
            QVERIFY2(writer.write(), qPrintable(writer.errorText()));
            QVERIFY(writer.backupPath().isEmpty());
            std::unique_ptr<NxGT> reread = readPage(xml);
            QVERIFY(sameRegions(*reread, *page));
            for (int i = 0; i < n; ++i)
                QCOMPARE(reread->regions[size_t(i)].text, regions[size_t(i)].text);
            // The next round needs this tree together with the new indexes. With the old ones a
            // region would be matched to the word that stood at its place before the sort.
            page->source = writer.writtenSource();
            const std::vector<int> words = writer.writtenSourceWords();
            for (int i = 0; i < n; ++i) {
                // Checked before it is taken over, so a wrong index shows in the round that made
                // it.
                QCOMPARE(words[size_t(i)], i);
                regions[size_t(i)].sourceWord = words[size_t(i)];
            }
        }
    }
};

GLYPHMARK_TEST_MAIN(TestNxGtWriter)
#include "tst_nxgtwriter.moc"
