#include "loader/NxGtWriter.h"

#include "loader/NxLoaderLogging.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlPatch.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxException.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mrk {

namespace {

const char regionTag[] = "AttrRegion";
const char lineTag[] = "nxTextLines";

// Position of a record in a region tree: child indices from the root.
typedef std::vector<int> TreePath;

struct Word
{
    TreePath path;
    const NxFontAttr* record;
};

// The words of a tree in the order the page lists them.
void collectWords(const NxFontAttr& region, TreePath& path, std::vector<Word>& words)
{
    for (size_t i = 0; i < region.children.size(); ++i) {
        path.push_back(int(i));
        const NxFontAttr& child = region.children[i];
        if (child.attrType == 1)
            words.push_back(Word{path, &child});
        else
            collectWords(child, path, words);
        path.pop_back();
    }
}

std::vector<Word> wordsOf(const NxFontAttr& root)
{
    std::vector<Word> words;
    TreePath path;
    collectWords(root, path, words);
    return words;
}

bool samePoints(const std::vector<NxVector>& a, const std::vector<NxVector>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

bool sameLines(const std::vector<NxLine>& a, const std::vector<NxLine>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!samePoints({a[i].getStart(), a[i].getEnd()}, {b[i].getStart(), b[i].getEnd()}))
            return false;
    }
    return true;
}

bool sameRegion(const NxGtRegion& a, const NxGtRegion& b)
{
    return a.kind == b.kind && a.contentType == b.contentType && a.tableFlag == b.tableFlag && a.text == b.text
           && a.attrType == b.attrType && a.area == b.area && samePoints(a.polygon, b.polygon);
}

// The rotated rectangle of four corners, read in the order the file reader
// reads a stored rectangle, so that writing its corners gives them back.
NxBox boxOf(const std::vector<NxVector>& p)
{
    return NxBox(NxCorners(p[2], p[3], p[0], p[1]));
}

NxRect boundsOf(const std::vector<NxVector>& points)
{
    NxVector low = points.front();
    NxVector high = points.front();
    for (const NxVector& p : points) {
        low = low.minVec(p);
        high = high.maxVec(p);
    }
    return NxRect(low, high - low);
}

// File regions are rotated rectangles; anything else keeps its outline.
bool storedAsRectangle(const NxGtRegion& region)
{
    return region.kind == 1 && region.polygon.size() == 4;
}

TiXmlElement pointList(const char* name, const std::vector<NxVector>& points)
{
    TiXmlElement list(name);
    for (const NxVector& p : points) {
        TiXmlElement point("Point");
        point.SetAttribute("x", NxXmlValue::toText(p.x));
        point.SetAttribute("y", NxXmlValue::toText(p.y));
        list.InsertEndChild(point);
    }
    return list;
}

// Gives a word record the outline, content type, text and table flag of a region.
void applyRegion(NxFontAttr& word, const NxGtRegion& region)
{
    word.attrType = 1;
    word.text = region.text;
    word.tableFlag = region.tableFlag;
    if (storedAsRectangle(region)) {
        word.polygon.clear();
        const bool hadBounds = bool(word.bbRect);
        word.setMinAreaRect(boxOf(region.polygon));
        if (hadBounds)
            word.bbRect.reset(new NxRect(boundsOf(NxCorners(*word.minAreaRect).toVector())));
    } else if (!region.polygon.empty()) {
        word.polygon = region.polygon;
        word.bbRect.reset(new NxRect(boundsOf(region.polygon)));
    }
}

// A new word for a region that has none in the file yet.
NxFontAttr newWord(const NxGtRegion& region)
{
    NxFontAttr word;
    word.area = region.area;
    // A word without a content type would swallow the next nested region
    // when read; 0 ("Undefined") is what an unset type is shown as anyway.
    word.fontType = region.contentType >= 0 ? region.contentType : 0;
    applyRegion(word, region);
    return word;
}

TiXmlElement* newPageElement(const NxGT& page)
{
    TiXmlElement* element = new TiXmlElement("Page");
    if (!page.filename.empty())
        element->SetAttribute("imageFilename", page.filename);
    element->SetAttribute("imageHeight", NxXmlValue::toText(page.imageHeight));
    element->SetAttribute("imageWidth", NxXmlValue::toText(page.imageWidth));
    return element;
}

// The root region of a page that has none yet: the page's global attributes.
NxFontAttr newRoot(const NxGT& page)
{
    NxFontAttr root;
    root.attrType = 4;
    root.fontType = 0;
    root.paperType = page.paperType;
    root.formType = page.formType;
    return root;
}


bool sameWords(const std::vector<Word>& a, const std::vector<Word>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!sameRegion(createRegion(*a[k].record), createRegion(*b[k].record)))
            return false;
    }
    return true;
}

TiXmlElement* firstChildNamed(TiXmlElement* parent, const std::string& name)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            return e;
    }
    return nullptr;
}

std::vector<TiXmlElement*> childrenNamed(TiXmlElement* parent, const std::string& name)
{
    std::vector<TiXmlElement*> found;
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            found.push_back(e);
    }
    return found;
}

// Every element of that name below parent, not looking inside a match.
void collectNamed(TiXmlElement* parent, const std::string& name, std::vector<TiXmlElement*>& found)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            found.push_back(e);
        else
            collectNamed(e, name, found);
    }
}

TiXmlElement lineElement(const NxLine& line)
{
    TiXmlElement element("textlines");
    element.SetAttribute("xE", NxXmlValue::toText(line.getEnd().x));
    element.SetAttribute("xS", NxXmlValue::toText(line.getStart().x));
    element.SetAttribute("yE", NxXmlValue::toText(line.getEnd().y));
    element.SetAttribute("yS", NxXmlValue::toText(line.getStart().y));
    return element;
}

// Whether a stored imageFilename names the image: the name itself, or a
// relative path or URL that ends in it.
bool namesImage(const std::string& stored, const std::string& image)
{
    if (stored == image)
        return true;
    QString value = QString::fromStdString(stored);
    if (value.contains("://") || value.startsWith("file:")) {
        const QUrl url(value);
        value = url.isValid() ? url.path() : value;
    }
    const qsizetype slash = std::max(value.lastIndexOf('/'), value.lastIndexOf('\\'));
    return value.mid(slash + 1) == QString::fromStdString(image);
}

// A file name cut to fit limit bytes with suffix after it, at a character
// boundary, so that backups and recovery copies of long names can be written.
QString fitted(const QString& name, const QString& suffix, long limit)
{
    QString stem = name;
    QString tail = suffix;
    if (stem.endsWith("_attributes.xml")) {
        stem.chop(15);
        tail.prepend("_attributes.xml");
    }
    while (!stem.isEmpty() && NxRawName::encode(stem + tail).size() > limit)
        stem.chop(1);
    return stem + tail;
}

long nameLimit(const QString& folder)
{
    return NxAtomicFile::nameLimit(folder);
}

} // namespace

// The target as it stands at one step of the build: its bytes, the tree the
// reader makes of them, where each element lies, and the changes made so far.
struct NxGtWriter::Stage
{
    enum Result { Ok, Unreadable, NotWellFormed };

    // Where a region of the page ends up: an element that stays (element),
    // or the index-th element of a change's markup (edit).
    struct Place
    {
        int element = -1;
        int edit = -1;
        int index = 0;
    };

    std::string name; // the file's name, for messages
    std::string bytes;
    TiXmlDocument doc;
    NxXmlPatch patch;
    std::unordered_map<const TiXmlElement*, int> number;
    TiXmlElement* pageElement = nullptr;

    NxFontAttr root; // the region tree the bytes read as
    std::map<TreePath, std::vector<TiXmlElement*>> elements; // of each record
    std::unordered_map<const TiXmlElement*, TreePath> pathOf;
    std::vector<TiXmlElement*> topLevel; // region elements directly under the page
    std::vector<Word> words;
    std::vector<NxLine> lines;

    bool matches = false; // the words are those the page was built from
    std::vector<int> wordOf; // per region of the page: its word among words, -1 for none
    std::vector<Place> places; // per region of the page
    std::vector<const NxGtRegion*> added;
    std::vector<size_t> addedIndex;

    Result open(const std::string& text)
    {
        bytes = text;
        doc.Clear();
        number.clear();
        pageElement = nullptr;
        root = NxFontAttr();
        elements.clear();
        pathOf.clear();
        topLevel.clear();
        words.clear();
        lines.clear();
        try {
            if (!NxXmlFile::parse(bytes, name, doc) || !doc.FirstChildElement())
                return Unreadable;
            pageElement = firstChildNamed(doc.FirstChildElement(), "Page");
            if (!pageElement)
                return Unreadable;
            if (!patch.scan(bytes) || !patch.match(doc, number))
                return NotWellFormed;

            auto visit = [this](TiXmlElement* element, NxXmlData* target, NxXmlData* receiver, const TreePath& path) {
                if (localName(element->ValueStr()) != regionTag)
                    return path;
                TreePath own = path;
                // A region with content takes the element as a new child; an
                // empty one takes it into itself.
                if (receiver != target)
                    own.push_back(int(static_cast<NxFontAttr*>(target)->children.size()) - 1);
                elements[own].push_back(element);
                pathOf[element] = own;
                if (element->Parent() == pageElement)
                    topLevel.push_back(element);
                return own;
            };
            walkElements(pageElement->FirstChildElement(), &root, false, 1, TreePath(), name, visit);
            words = wordsOf(root);

            NxLineXml lineRecord;
            auto nothing = [](TiXmlElement*, NxXmlData*, NxXmlData*, int) { return 0; };
            walkElements(pageElement->FirstChildElement(), &lineRecord, false, 1, 0, name, nothing);
            lines = lineRecord.lines;
        } catch (const NxException& e) {
            qCDebug(lcLoader).noquote() << e.what();
            return Unreadable;
        }
        return Ok;
    }

    // Makes the changes so far part of the bytes, so that the next steps see them.
    void settle()
    {
        if (!patch.changed())
            return;
        if (open(patch.result()) != Ok)
            throw NxException("The ground truth could not be put together: the changed file does not read back.",
                              __LINE__, __FILE__);
    }

    int numberOf(const TiXmlElement* element) const { return number.at(element); }

    // Region elements go before the text lines.
    int insertRegion(const TiXmlElement& region)
    {
        if (TiXmlElement* lines = firstChildNamed(pageElement, lineTag))
            return patch.insertBefore(numberOf(lines), {region});
        return patch.append(numberOf(pageElement), {region});
    }
};

NxGtWriter::NxGtWriter(const NxGT& page, QString xmlPath)
    : page(page)
    , path(std::move(xmlPath))
{
}

NxGtWriter::~NxGtWriter() = default;

QString NxGtWriter::recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/recovery";
}

bool NxGtWriter::build(QByteArray& bytes)
{
    std::string built;
    if (!buildDocument(built, true))
        return false;
    bytes = QByteArray::fromStdString(built);
    return true;
}

bool NxGtWriter::readTarget(std::string& raw)
{
    // A file too large to read is never taken into memory to be patched or
    // kept as a backup: it stays as it is and the page is not written over it.
    const qint64 size = NxRawFile::info(path).size;
    const long long limit = NxXmlFile::configuredLimits().maxBytes;
    if (size > limit) {
        const auto megabytes = [](long long n) { return QString::number(double(n) / (1024 * 1024), 'f', 0) + " MB"; };
        error = "the existing file is " + megabytes(size) + ", more than the " + megabytes(limit)
                + " that the setting \"NxLoader/maxGtFileMB\" allows; it was left as it is";
        return false;
    }
    QString why;
    const std::unique_ptr<QFile> file = NxRawFile::openForReading(path, &why);
    if (!file) {
        error = "the existing file cannot be read: " + why;
        return false;
    }
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        error = "the existing file cannot be read: " + file->errorString();
        return false;
    }
    raw = bytes.toStdString();
    return true;
}

bool NxGtWriter::startFresh(Stage& stage, const std::string& name)
{
    TiXmlDocument frame;
    NxXmlFile::makeFrame(frame, NxXmlFile::pcGtsIdFor(page.filename.empty() ? name : page.filename), "Kestrelworks");
    frame.FirstChildElement()->LinkEndChild(newPageElement(page));
    TiXmlPrinter printer;
    frame.Accept(&printer);
    return stage.open(printer.Str()) == Stage::Ok;
}

void NxGtWriter::replaceStaleRegions(Stage& stage)
{
    const NxFontAttr none;
    const NxFontAttr& remembered = page.source ? *page.source : none;
    const std::vector<Word> rememberedWords = wordsOf(remembered);
    stage.matches = sameWords(stage.words, rememberedWords);
    if (stage.matches)
        return;

    // The file changed since the page was read (or appeared since): its
    // regions are replaced by those the page was built from.
    if (!stage.topLevel.empty() && !backupNeeded) {
        backupNeeded = true;
        backupWhy = QCoreApplication::translate("NxGtWriter", "changed since the page was loaded");
    }
    for (TiXmlElement* element : stage.topLevel)
        stage.patch.remove(stage.numberOf(element));
    NxFontAttr tree = page.source ? remembered : newRoot(page);
    stage.insertRegion(recordElement(tree));
    stage.settle();
    stage.matches = sameWords(stage.words, rememberedWords);
    if (!stage.matches)
        qCDebug(lcLoader) << "the remembered regions do not read back alike; their words are written anew";
}

void NxGtWriter::ensureRootRegion(Stage& stage)
{
    if (!stage.elements[TreePath()].empty())
        return;
    NxFontAttr root = newRoot(page);
    stage.insertRegion(recordElement(root));
    stage.settle();
}

void NxGtWriter::reorderWords(Stage& stage)
{
    stage.wordOf.assign(page.regions.size(), -1);
    if (!stage.matches)
        return;
    // The regions that keep their word, in the page's order.
    std::vector<bool> taken(stage.words.size(), false);
    std::vector<size_t> kept;
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const int k = page.regions[i].sourceWord;
        if (k < 0 || size_t(k) >= stage.words.size() || taken[size_t(k)])
            continue;
        taken[size_t(k)] = true;
        stage.wordOf[i] = k;
        kept.push_back(i);
    }

    // The longest run of them already in the file's order stays where it is;
    // only the others move (the fewest moves, so that the file changes least).
    std::vector<size_t> tails;            // per length, the position in kept of the run's end
    std::vector<long> before(kept.size(), -1);
    for (size_t p = 0; p < kept.size(); ++p) {
        const int k = stage.wordOf[kept[p]];
        const auto at = std::lower_bound(tails.begin(), tails.end(), k,
                                         [&](size_t q, int value) { return stage.wordOf[kept[q]] < value; });
        if (at != tails.begin())
            before[p] = long(*(at - 1));
        if (at == tails.end())
            tails.push_back(p);
        else
            *at = p;
    }
    if (tails.size() == kept.size())
        return;
    std::vector<bool> stays(kept.size(), false);
    for (long p = tails.empty() ? -1 : long(tails.back()); p >= 0; p = before[size_t(p)])
        stays[size_t(p)] = true;

    auto elementOf = [&](size_t i) { return stage.elements[stage.words[size_t(stage.wordOf[i])].path]; };
    std::vector<size_t> moved;
    std::vector<int> edits;
    int anchor = -1; // the element of the last word that stays, in the page's order
    for (size_t p = 0; p < kept.size(); ++p) {
        const std::vector<TiXmlElement*> elements = elementOf(kept[p]);
        if (stays[p]) {
            anchor = stage.numberOf(elements.front());
            continue;
        }
        if (elements.size() != 1) {
            // Read from several elements: written anew where the page has it.
            stage.wordOf[kept[p]] = -1;
            continue;
        }
        int target = anchor;
        if (target < 0) {
            for (size_t q = p + 1; q < kept.size() && target < 0; ++q) {
                if (stays[q])
                    target = stage.numberOf(elementOf(kept[q]).front());
            }
        }
        const int e = stage.numberOf(elements.front());
        edits.push_back(anchor >= 0 ? stage.patch.moveAfter(e, target) : stage.patch.moveBefore(e, target));
        moved.push_back(kept[p]);
    }

    // Where each kept word begins once moved, to find it again in the new bytes.
    std::vector<size_t> starts;
    stage.patch.result(&starts);
    std::vector<size_t> at(page.regions.size(), std::string::npos);
    for (size_t i : kept) {
        if (stage.wordOf[i] >= 0)
            at[i] = stage.patch.resultPosition(stage.patch.elements()[size_t(stage.numberOf(elementOf(i).front()))].start);
    }
    for (size_t m = 0; m < moved.size(); ++m)
        at[moved[m]] = starts[size_t(edits[m])];
    stage.settle();

    std::unordered_map<size_t, const TiXmlElement*> byStart;
    for (const auto& entry : stage.number)
        byStart[stage.patch.elements()[size_t(entry.second)].start] = entry.first;
    std::map<TreePath, int> wordAt;
    for (size_t k = 0; k < stage.words.size(); ++k)
        wordAt[stage.words[k].path] = int(k);
    for (size_t i = 0; i < page.regions.size(); ++i) {
        if (stage.wordOf[i] < 0)
            continue;
        stage.wordOf[i] = -1;
        const auto element = byStart.find(at[i]);
        if (element == byStart.end())
            continue;
        const auto path = stage.pathOf.find(element->second);
        if (path == stage.pathOf.end())
            continue;
        const auto word = wordAt.find(path->second);
        if (word != wordAt.end())
            stage.wordOf[i] = word->second;
    }
}

void NxGtWriter::patchWords(Stage& stage)
{
    // Which regions keep their word, which words are gone, what is new.
    std::vector<bool> kept(stage.words.size(), false);
    stage.places.assign(page.regions.size(), Stage::Place());
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtRegion& region = page.regions[i];
        const int k = stage.wordOf[i];
        if (!stage.matches || k < 0 || size_t(k) >= stage.words.size() || kept[size_t(k)]) {
            stage.added.push_back(&region);
            stage.addedIndex.push_back(i);
            continue;
        }
        kept[size_t(k)] = true;
        const Word& word = stage.words[size_t(k)];
        const std::vector<TiXmlElement*>& elements = stage.elements[word.path];
        stage.places[i].element = stage.numberOf(elements.front());
        const NxGtRegion was = createRegion(*word.record);
        if (sameRegion(was, region))
            continue;
        if (elements.size() == 1) {
            patchWord(stage, elements.front(), was, region);
        } else {
            // Read from several elements: only a rewrite keeps it one word.
            NxFontAttr rewritten = *word.record;
            rewritten.fontType = region.contentType;
            applyRegion(rewritten, region);
            stage.places[i].element = -1;
            stage.places[i].edit = stage.patch.replace(stage.numberOf(elements.front()), {recordElement(rewritten)});
        }
    }
    for (size_t k = 0; k < stage.words.size(); ++k) {
        const std::vector<TiXmlElement*>& elements = stage.elements[stage.words[k].path];
        if (!kept[k] && !elements.empty())
            stage.patch.remove(stage.numberOf(elements.front()));
    }
}

void NxGtWriter::patchWord(Stage& stage, TiXmlElement* element, const NxGtRegion& was, const NxGtRegion& now)
{
    NxXmlPatch& patch = stage.patch;
    const int e = stage.numberOf(element);
    if (!samePoints(was.polygon, now.polygon) || was.kind != now.kind) {
        NxXmlPatch::Markup outline;
        if (storedAsRectangle(now)) {
            const std::vector<NxVector> corners = NxCorners(boxOf(now.polygon)).toVector();
            outline.push_back(pointList("minAreaRect", corners));
            if (firstChildNamed(element, "BBRect")) {
                const NxRect bounds = boundsOf(corners);
                outline.push_back(pointList("BBRect", {bounds.upperLeft, bounds.lowerRight}));
            }
        } else {
            const NxRect bounds = boundsOf(now.polygon);
            outline.push_back(pointList("BBRect", {bounds.upperLeft, bounds.lowerRight}));
            outline.push_back(pointList("Polygon", now.polygon));
        }
        // The new outline takes the place of the old one, so repeated moves
        // leave the word's layout as it was.
        std::vector<int> old;
        for (TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string name = localName(c->ValueStr());
            if (name == "Polygon" || name == "minAreaRect" || name == "BBRect")
                old.push_back(stage.numberOf(c));
        }
        if (!old.empty()) {
            patch.replace(old.front(), outline);
            for (size_t i = 1; i < old.size(); ++i)
                patch.remove(old[i]);
        } else if (storedAsRectangle(now)) {
            patch.prepend(e, outline);
        } else if (TiXmlElement* nested = firstChildNamed(element, regionTag)) {
            // Before nested regions, so that the outline is read into this word.
            patch.insertBefore(stage.numberOf(nested), outline);
        } else {
            patch.append(e, outline);
        }
    }
    if (was.contentType != now.contentType) {
        if (now.contentType == -1)
            patch.removeAttribute(e, "fontType");
        else
            patch.setAttribute(e, "fontType", NxXmlValue::toText(now.contentType));
    }
    if (was.text != now.text) {
        if (now.text.empty())
            patch.removeAttribute(e, "text");
        else
            patch.setAttribute(e, "text", now.text);
    }
    if (was.tableFlag != now.tableFlag) {
        if (now.tableFlag == -1)
            patch.removeAttribute(e, "tableFlag");
        else
            patch.setAttribute(e, "tableFlag", NxXmlValue::toText(now.tableFlag));
    }
}

void NxGtWriter::setPageAttributes(Stage& stage)
{
    // Page attributes live on the root region; the last element read into it wins.
    const std::vector<TiXmlElement*>& roots = stage.elements[TreePath()];
    const int last = stage.numberOf(roots.back());
    const std::pair<const char*, int> values[] = {{"paperType", page.paperType}, {"formType", page.formType}};
    const int stored[] = {stage.root.paperType, stage.root.formType};
    for (size_t i = 0; i < 2; ++i) {
        if (values[i].second == stored[i])
            continue;
        if (values[i].second == -1) {
            for (TiXmlElement* e : roots)
                stage.patch.removeAttribute(stage.numberOf(e), values[i].first);
        } else {
            stage.patch.setAttribute(last, values[i].first, NxXmlValue::toText(values[i].second));
        }
    }
}

void NxGtWriter::appendNewWords(Stage& stage)
{
    if (stage.added.empty())
        return;
    const std::vector<TiXmlElement*>& roots = stage.elements[TreePath()];
    // Each run of new regions goes where the page has it: right behind the
    // word of the region before it, or before the word of the one after it,
    // so that a region deleted, saved and brought back by an undo is read
    // back in its place rather than at the end.
    bool rootSet = false;
    for (size_t first = 0; first < stage.added.size();) {
        size_t last = first;
        while (last + 1 < stage.added.size() && stage.addedIndex[last + 1] == stage.addedIndex[last] + 1)
            ++last;
        int before = -1;
        for (size_t j = stage.addedIndex[first]; j-- > 0 && before < 0;)
            before = stage.places[j].element;
        int after = -1;
        for (size_t j = stage.addedIndex[last] + 1; before < 0 && after < 0 && j < stage.places.size(); ++j)
            after = stage.places[j].element;

        NxXmlPatch::Markup words;
        for (size_t k = first; k <= last; ++k) {
            NxFontAttr word = newWord(*stage.added[k]);
            words.push_back(recordElement(word));
        }
        int edit;
        if (before >= 0) {
            edit = stage.patch.insertAfter(before, words);
        } else if (after >= 0) {
            edit = stage.patch.insertBefore(after, words);
        } else {
            // A root without a content type would take the first new word into itself.
            if (stage.root.fontType == -1 && !rootSet) {
                stage.patch.setAttribute(stage.numberOf(roots.back()), "fontType", "0");
                rootSet = true;
            }
            // After every element read into the root, so the words become its
            // last children, in the page's order.
            edit = stage.topLevel.size() > 1 ? stage.patch.insertAfter(stage.numberOf(stage.topLevel.back()), words)
                                             : stage.patch.append(stage.numberOf(roots.front()), words);
        }
        for (size_t k = first; k <= last; ++k) {
            Stage::Place& place = stage.places[stage.addedIndex[k]];
            place.edit = edit;
            place.index = int(k - first);
        }
        first = last + 1;
    }
}

void NxGtWriter::writeLines(Stage& stage, bool haveFile)
{
    if (sameLines(stage.lines, page.textLines) && haveFile)
        return;
    NxXmlPatch::Markup lines;
    for (const NxLine& line : page.textLines)
        lines.push_back(lineElement(line));

    const std::vector<TiXmlElement*> records = childrenNamed(stage.pageElement, lineTag);
    if (records.empty()) {
        if (lines.empty())
            return;
        NxLineXml empty;
        TiXmlElement record = recordElement(empty);
        for (const TiXmlElement& line : lines)
            record.InsertEndChild(line);
        stage.patch.append(stage.numberOf(stage.pageElement), {record});
        return;
    }
    // Read back in file order, so the page's order is kept. The first record
    // takes them; the lines of any other are dropped.
    for (size_t r = 0; r < records.size(); ++r) {
        std::vector<TiXmlElement*> old;
        collectNamed(records[r], "textlines", old);
        const int e = stage.numberOf(records[r]);
        const NxXmlPatch::Element& element = stage.patch.elements()[size_t(e)];
        bool onlyLines = r == 0 && old.size() == element.children.size();
        // Nothing but the lines and white space between them: written anew.
        size_t at = element.startTagEnd;
        for (size_t i = 0; onlyLines && i <= element.children.size(); ++i) {
            const size_t until = i < element.children.size()
                                     ? stage.patch.elements()[size_t(element.children[i])].start
                                     : element.endTagStart;
            for (size_t p = at; onlyLines && p < until; ++p)
                onlyLines = std::isspace(static_cast<unsigned char>(stage.bytes[p])) != 0;
            if (i < element.children.size())
                at = stage.patch.elements()[size_t(element.children[i])].end;
        }
        if (onlyLines) {
            stage.patch.replaceContent(e, lines);
            continue;
        }
        for (TiXmlElement* line : old)
            stage.patch.remove(stage.numberOf(line));
        if (r == 0 && !lines.empty())
            stage.patch.append(e, lines);
    }
}

void NxGtWriter::setPageElement(Stage& stage)
{
    const int e = stage.numberOf(stage.pageElement);
    if (!page.filename.empty()) {
        const std::string* stored = stage.pageElement->Attribute(std::string("imageFilename"));
        if (!stored || !namesImage(*stored, page.filename))
            stage.patch.setAttribute(e, "imageFilename", page.filename);
    }
    if (page.imageWidth > 0 && page.imageHeight > 0) {
        int width = 0;
        int height = 0;
        stage.pageElement->QueryIntAttribute("imageWidth", &width);
        stage.pageElement->QueryIntAttribute("imageHeight", &height);
        if (width != page.imageWidth || height != page.imageHeight) {
            stage.patch.setAttribute(e, "imageWidth", NxXmlValue::toText(page.imageWidth));
            stage.patch.setAttribute(e, "imageHeight", NxXmlValue::toText(page.imageHeight));
        }
    }
}

bool NxGtWriter::readBack(Stage& stage, const std::string& bytes)
{
    std::vector<size_t> starts;
    const std::string result = stage.patch.result(&starts);
    if (result != bytes)
        return false;
    // Where each region's word element begins in the result.
    std::vector<std::pair<size_t, int>> at(page.regions.size(), {std::string::npos, 0});
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const Stage::Place& place = stage.places[i];
        if (place.element >= 0)
            at[i] = {stage.patch.resultPosition(stage.patch.elements()[size_t(place.element)].start), 0};
        else if (place.edit >= 0)
            at[i] = {starts[size_t(place.edit)], place.index};
    }

    Stage written;
    written.name = stage.name;
    if (written.open(bytes) != Stage::Ok) {
        error = "the changed file does not read back";
        return false;
    }
    // Read from the parsed document itself and handed over as it is: a page
    // of ten thousand words is costly to copy.
    NxBaseXMLParser<NxFontAttr> reader(".", stage.name);
    source = std::make_shared<const NxFontAttr>(reader.readFirst(written.doc, "Page"));

    std::unordered_map<size_t, int> byStart;
    const std::vector<NxXmlPatch::Element>& elements = written.patch.elements();
    for (size_t n = 0; n < elements.size(); ++n)
        byStart[elements[n].start] = int(n);
    std::vector<const TiXmlElement*> byNumber(elements.size(), nullptr);
    for (const auto& entry : written.number)
        byNumber[size_t(entry.second)] = entry.first;
    std::map<TreePath, int> wordAt;
    for (size_t k = 0; k < written.words.size(); ++k)
        wordAt[written.words[k].path] = int(k);

    sourceWords.assign(page.regions.size(), -1);
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const auto found = byStart.find(at[i].first);
        if (found == byStart.end())
            continue;
        int n = found->second;
        if (at[i].second > 0) {
            // The index-th of the elements one change wrote side by side.
            const int parent = elements[size_t(n)].parent;
            if (parent < 0)
                continue;
            const std::vector<int>& siblings = elements[size_t(parent)].children;
            const auto first = std::find(siblings.begin(), siblings.end(), n);
            const long index = (first - siblings.begin()) + at[i].second;
            if (index >= long(siblings.size()))
                continue;
            n = siblings[size_t(index)];
        }
        const auto pathIt = written.pathOf.find(byNumber[size_t(n)]);
        if (pathIt == written.pathOf.end())
            continue;
        const auto word = wordAt.find(pathIt->second);
        if (word != wordAt.end())
            sourceWords[i] = word->second;
    }
    return true;
}

bool NxGtWriter::buildDocument(std::string& bytes, bool useTarget)
{
    const QFileInfo info(path);
    // Asked of the system with the name's own bytes, which need not be UTF-8.
    const NxRawFile::Info onDisk = NxRawFile::info(path);
    Stage stage;
    // For messages and ids inside the file, which has to stay UTF-8.
    stage.name = NxRawName::display(info.fileName()).toStdString();
    original.clear();
    backupNeeded = false;
    backupWhy.clear();
    linkTarget.clear();
    source.reset();
    sourceWords.clear();

    bool haveFile = false;
    if (useTarget && onDisk.symLink)
        linkTarget = info.symLinkTarget();
    if (useTarget && onDisk.exists) {
        if (!onDisk.file) {
            error = "it is not a regular file";
            return false;
        }
        if (!readTarget(original))
            return false;
        switch (stage.open(NxXmlFile::storable(original))) {
        case Stage::Ok:
            haveFile = true;
            break;
        case Stage::Unreadable:
            backupNeeded = true;
            backupWhy = QCoreApplication::translate("NxGtWriter", "could not be read");
            break;
        case Stage::NotWellFormed:
            backupNeeded = true;
            backupWhy = QCoreApplication::translate("NxGtWriter", "is not well-formed XML");
            break;
        }
    }
    if (!haveFile && !startFresh(stage, stage.name)) {
        error = "a new ground truth file could not be put together";
        return false;
    }

    replaceStaleRegions(stage);
    if (!haveFile)
        backupNeeded = backupNeeded && !original.empty();
    ensureRootRegion(stage);
    reorderWords(stage);
    patchWords(stage);
    setPageAttributes(stage);
    appendNewWords(stage);
    writeLines(stage, haveFile);
    setPageElement(stage);
    NxXmlFile::stampLastChange(stage.patch);

    bytes = stage.patch.result();
    return readBack(stage, bytes);
}

bool NxGtWriter::keepBackup()
{
    const QFileInfo info(path);
    const long limit = nameLimit(info.absolutePath());
    QString candidate;
    for (int n = 1; candidate.isEmpty() || NxRawFile::exists(candidate) || NxRawFile::info(candidate).symLink; ++n) {
        const QString suffix = n == 1 ? QString(".bak") : "." + QString::number(n) + ".bak";
        candidate = info.absolutePath() + "/" + fitted(info.fileName(), suffix, limit);
    }
    QString why;
    if (!NxAtomicFile::write(candidate, QByteArray::fromStdString(original), &why)) {
        error = "the existing file " + backupWhy + " and could not be kept as " + QFileInfo(candidate).fileName()
                + ": " + why;
        backupWhy.clear();
        return false;
    }
    backup = candidate;
    qCDebug(lcLoader).noquote() << "ground truth file" << path << backupWhy << "- kept as" << candidate;
    return true;
}

void NxGtWriter::writeRecovery(const std::string& bytes)
{
    const QString folder = recoveryFolder() + "/" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz");
    QString why;
    if (QDir().mkpath(folder)) {
        const QString target = folder + "/" + fitted(QFileInfo(path).fileName(), QString(), nameLimit(folder));
        if (NxAtomicFile::write(target, QByteArray::fromStdString(bytes), &why)) {
            recovery = target;
            return;
        }
    }
    qCDebug(lcLoader).noquote() << "no recovery copy could be written to" << folder << why;
}

bool NxGtWriter::write()
{
    error.clear();
    backup.clear();
    recovery.clear();

    std::string bytes;
    bool built = false;
    const QString tooLong = NxAtomicFile::nameTooLong(path);
    if (!tooLong.isEmpty()) {
        error = tooLong;
    } else {
        try {
            built = buildDocument(bytes, true);
        } catch (const NxException& e) {
            error = QString::fromStdString(e.what());
        }
    }
    if (built && backupNeeded && !keepBackup())
        built = false;
    else if (built) {
        QString why;
        if (NxAtomicFile::write(path, QByteArray::fromStdString(bytes), &why))
            return true;
        error = why;
        // The file is still there as it was: its copy is not needed.
        if (!backup.isEmpty())
            NxRawFile::remove(backup);
        backup.clear();
        backupWhy.clear();
    }

    if (bytes.empty()) {
        // The page alone, without the target, so that nothing of it is lost.
        try {
            const QString why = error;
            if (!buildDocument(bytes, false))
                bytes.clear();
            error = why;
        } catch (const NxException& e) {
            qCDebug(lcLoader).noquote() << e.what();
            bytes.clear();
        }
    }
    if (!bytes.empty())
        writeRecovery(bytes);
    source.reset();
    sourceWords.clear();
    linkTarget.clear();
    return false;
}

} // namespace mrk
