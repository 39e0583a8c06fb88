#include "loader/NxGtWriter.h"

#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxException.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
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

// The region tree a file reads as, and which elements each record was read
// from. A record usually comes from one element, but a region without a
// content type takes the next nested region's element into itself.
struct TreeMap
{
    NxFontAttr root;
    std::map<TreePath, std::vector<TiXmlElement*>> elements;
    std::vector<TiXmlElement*> topLevel; // the region elements directly under the page
};

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Walks the elements exactly as the reader does, offering them to the same
// records, so that the mapping cannot disagree with what a load returns.
void mapElements(TiXmlElement* first, NxFontAttr* target, const TreePath& path, bool force, int depth,
                 TreeMap& map)
{
    if (depth > NxXmlFile::maxDepth)
        return;
    for (TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const std::string& name = element->ValueStr();
        if (!force && name != regionTag)
            continue;
        if (!force)
            map.topLevel.push_back(element);

        NxAttributeMap attrs;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            attrs[a->NameTStr()] = a->ValueStr();

        const size_t before = target->children.size();
        bool descend = false;
        NxFontAttr* receiver = target->fromAttributeMap(name, attrs, descend);
        TreePath receiverPath = path;
        if (name == regionTag) {
            if (target->children.size() > before)
                receiverPath.push_back(int(before));
            map.elements[receiverPath].push_back(element);
        }
        if (element->FirstChild() && receiver && descend)
            mapElements(element->FirstChildElement(), receiver, receiverPath, true, depth + 1, map);
    }
}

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

void removeChildren(TiXmlElement* parent, const char* name)
{
    while (TiXmlElement* child = parent->FirstChildElement(name))
        parent->RemoveChild(child);
}

void setOrRemove(TiXmlElement* element, const char* key, int value, int unset)
{
    if (value == unset)
        element->RemoveAttribute(key);
    else
        element->SetAttribute(key, NxXmlValue::toText(value));
}

// Writes a record and its sub-records the way the file writer does.
void writeRecord(TiXmlNode* parent, NxXmlData& record)
{
    for (;;) {
        std::string name;
        NxAttributeMap attrs;
        int level = 0;
        NxXmlData* child = record.nextElement(name, attrs, level);
        if (name.empty() && !child)
            return;
        std::unique_ptr<TiXmlElement> element;
        if (!name.empty()) {
            element.reset(new TiXmlElement(name));
            for (const auto& entry : attrs) {
                if (!entry.first.empty() && !entry.second.empty())
                    element->SetAttribute(entry.first, entry.second);
            }
        }
        if (element && level == 1)
            writeRecord(element.get(), record);
        if (child)
            writeRecord(parent, *child);
        if (element) {
            parent->LinkEndChild(element.release());
            if (level == -1)
                return;
        }
    }
}

TiXmlElement elementOf(NxFontAttr record)
{
    TiXmlElement holder("holder");
    record.resetIterator();
    writeRecord(&holder, record);
    const TiXmlElement* written = holder.FirstChildElement();
    return written ? *written : TiXmlElement(regionTag);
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

// Changes what the user changed in a word's element, in place, keeping all
// else of the element: attributes other programs wrote, full texts, order.
void patchWord(TiXmlElement* element, const NxGtRegion& was, const NxGtRegion& now)
{
    if (!samePoints(was.polygon, now.polygon) || was.kind != now.kind) {
        if (storedAsRectangle(now)) {
            const NxBox box = boxOf(now.polygon);
            const std::vector<NxVector> corners = NxCorners(box).toVector();
            const bool hadBounds = element->FirstChildElement("BBRect") != nullptr;
            removeChildren(element, "Polygon");
            removeChildren(element, "minAreaRect");
            removeChildren(element, "BBRect");
            // First in the element: a broken point list before it cannot then
            // make the reader ignore the new corners.
            TiXmlNode* first = element->FirstChild();
            TiXmlNode* rect = first ? element->InsertBeforeChild(first, pointList("minAreaRect", corners))
                                    : element->InsertEndChild(pointList("minAreaRect", corners));
            if (hadBounds) {
                const NxRect bounds = boundsOf(corners);
                element->InsertAfterChild(rect, pointList("BBRect", {bounds.upperLeft, bounds.lowerRight}));
            }
        } else {
            const NxRect bounds = boundsOf(now.polygon);
            removeChildren(element, "Polygon");
            removeChildren(element, "BBRect");
            TiXmlElement boundsList = pointList("BBRect", {bounds.upperLeft, bounds.lowerRight});
            TiXmlElement polygonList = pointList("Polygon", now.polygon);
            // Before nested regions, so that the outline is read into this word.
            if (TiXmlElement* nested = element->FirstChildElement(regionTag)) {
                element->InsertBeforeChild(nested, boundsList);
                element->InsertBeforeChild(nested, polygonList);
            } else {
                element->InsertEndChild(boundsList);
                element->InsertEndChild(polygonList);
            }
        }
    }
    if (was.contentType != now.contentType)
        setOrRemove(element, "fontType", now.contentType, -1);
    if (was.text != now.text) {
        if (now.text.empty())
            element->RemoveAttribute("text");
        else
            element->SetAttribute("text", now.text);
    }
    if (was.tableFlag != now.tableFlag)
        setOrRemove(element, "tableFlag", now.tableFlag, -1);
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

TiXmlElement* firstLineElement(TiXmlElement* pageElement)
{
    return pageElement->FirstChildElement(lineTag);
}

// Inserts a region element under the page, before the text lines.
TiXmlNode* insertRegionElement(TiXmlElement* pageElement, const TiXmlElement& region)
{
    if (TiXmlElement* lines = firstLineElement(pageElement))
        return pageElement->InsertBeforeChild(lines, region);
    return pageElement->InsertEndChild(region);
}

void removeLineElements(TiXmlElement* parent)
{
    for (TiXmlElement* child = parent->FirstChildElement(); child;) {
        TiXmlElement* next = child->NextSiblingElement();
        if (child->ValueStr() == "textlines")
            parent->RemoveChild(child);
        else
            removeLineElements(child);
        child = next;
    }
}

void writeLines(TiXmlElement* pageElement, const std::vector<NxLine>& lines)
{
    TiXmlElement* target = nullptr;
    for (TiXmlElement* e = pageElement->FirstChildElement(lineTag); e; e = e->NextSiblingElement(lineTag)) {
        removeLineElements(e);
        if (!target)
            target = e;
    }
    if (!target) {
        if (lines.empty())
            return;
        NxLineXml empty;
        TiXmlElement holder("holder");
        empty.resetIterator();
        writeRecord(&holder, empty);
        target = pageElement->InsertEndChild(*holder.FirstChildElement())->ToElement();
    }
    // Read back in file order, so the page's order is kept.
    for (const NxLine& line : lines) {
        TiXmlElement element("textlines");
        element.SetAttribute("xE", NxXmlValue::toText(line.getEnd().x));
        element.SetAttribute("xS", NxXmlValue::toText(line.getStart().x));
        element.SetAttribute("yE", NxXmlValue::toText(line.getEnd().y));
        element.SetAttribute("yS", NxXmlValue::toText(line.getStart().y));
        target->InsertEndChild(element);
    }
}

} // namespace

NxGtWriter::NxGtWriter(const NxGT& page, QString xmlPath)
    : page(page)
    , path(std::move(xmlPath))
{
}

QString NxGtWriter::recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/recovery";
}

bool NxGtWriter::keepBackup(const QString& reason)
{
    QString candidate = path + ".bak";
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + "." + QString::number(n) + ".bak";
    // A copy leaves the file in place should the write fail later; a file we
    // may not read can still be moved aside.
    if (!QFile::copy(path, candidate) && !QFile::rename(path, candidate)) {
        error = "the existing file " + reason + " and could not be kept as " + QFileInfo(candidate).fileName();
        return false;
    }
    backup = candidate;
    backupWhy = reason;
    qDebug().noquote() << "ground truth file" << path << reason << "- kept as" << candidate;
    return true;
}

bool NxGtWriter::build(TiXmlDocument& doc)
{
    return buildDocument(doc, true);
}

bool NxGtWriter::buildDocument(TiXmlDocument& doc, bool useTarget)
{
    const QFileInfo info(path);
    const std::string folder = localPath(info.absolutePath());
    const std::string name = localPath(info.fileName());

    bool haveFile = false;
    std::vector<NxLine> storedLines;
    if (useTarget && (info.exists() || info.isSymLink())) {
        if (!info.isFile()) {
            error = "it is not a regular file";
            return false;
        }
        bool readable = false;
        try {
            NxBaseXMLParser<NxFontAttr> regions(folder, name);
            regions.setKeepDocument(true);
            readable = !regions.read("Page").empty();
            if (readable) {
                doc = regions.getDocument();
                NxBaseXMLParser<NxLineXml> lines(folder, name);
                lines.setDocument(doc);
                lines.read("Page");
                storedLines = lines.getFirst().lines;
            }
        } catch (const NxException& e) {
            qDebug().noquote() << e.what();
            readable = false;
        }
        if (readable)
            haveFile = true;
        else if (!keepBackup("could not be read"))
            return false;
    }

    if (!haveFile) {
        NxXmlFile::makeFrame(doc, NxXmlFile::pcGtsIdFor(page.filename.empty() ? name : page.filename),
                             "Kestrelworks");
        doc.FirstChildElement()->LinkEndChild(newPageElement(page));
    }
    NxXmlFile::declareUtf8(doc);

    TiXmlElement* pageElement = doc.FirstChildElement()->FirstChildElement("Page");

    TreeMap map;
    mapElements(pageElement->FirstChildElement(), &map.root, TreePath(), false, 1, map);
    std::vector<Word> fileWords = wordsOf(map.root);

    const NxFontAttr remembered = page.source ? *page.source : NxFontAttr();
    const std::vector<Word> sourceWords = wordsOf(remembered);
    bool matches = fileWords.size() == sourceWords.size();
    for (size_t k = 0; matches && k < fileWords.size(); ++k)
        matches = sameRegion(createRegion(*fileWords[k].record), createRegion(*sourceWords[k].record));

    if (!matches) {
        // The file changed since the page was read (or appeared since): its
        // regions are replaced by those the page was built from.
        if (haveFile && !map.topLevel.empty() && !keepBackup("changed since the page was loaded"))
            return false;
        for (TiXmlElement* element : map.topLevel)
            pageElement->RemoveChild(element);
        insertRegionElement(pageElement, elementOf(page.source ? remembered : newRoot(page)));
        map = TreeMap();
        mapElements(pageElement->FirstChildElement(), &map.root, TreePath(), false, 1, map);
        fileWords = wordsOf(map.root);
        matches = fileWords.size() == sourceWords.size();
        for (size_t k = 0; matches && k < fileWords.size(); ++k)
            matches = sameRegion(createRegion(*fileWords[k].record), createRegion(*sourceWords[k].record));
        if (!matches)
            qDebug() << "the remembered regions do not read back alike; their words are written anew";
    }

    if (map.elements[TreePath()].empty()) {
        insertRegionElement(pageElement, elementOf(newRoot(page)));
        map = TreeMap();
        mapElements(pageElement->FirstChildElement(), &map.root, TreePath(), false, 1, map);
        fileWords = wordsOf(map.root);
    }
    std::vector<TiXmlElement*>& roots = map.elements[TreePath()];

    // Which regions keep their word, which words are gone, what is new.
    std::vector<bool> kept(fileWords.size(), false);
    std::vector<const NxGtRegion*> added;
    for (const NxGtRegion& region : page.regions) {
        const int k = region.sourceWord;
        if (!matches || k < 0 || size_t(k) >= fileWords.size() || kept[size_t(k)]) {
            added.push_back(&region);
            continue;
        }
        kept[size_t(k)] = true;
        const NxGtRegion was = createRegion(*fileWords[size_t(k)].record);
        if (sameRegion(was, region))
            continue;
        const std::vector<TiXmlElement*>& elements = map.elements[fileWords[size_t(k)].path];
        if (elements.size() == 1) {
            patchWord(elements.front(), was, region);
        } else if (!elements.empty()) {
            // Read from several elements: only a rewrite keeps it one word.
            NxFontAttr word = *fileWords[size_t(k)].record;
            word.fontType = region.contentType;
            applyRegion(word, region);
            elements.front()->Parent()->ReplaceChild(elements.front(), elementOf(word));
        }
    }
    for (size_t k = 0; k < fileWords.size(); ++k) {
        if (kept[k])
            continue;
        const std::vector<TiXmlElement*>& elements = map.elements[fileWords[k].path];
        if (!elements.empty())
            elements.front()->Parent()->RemoveChild(elements.front());
    }

    // Page attributes live on the root region; the last element read into it wins.
    TiXmlElement* lastRoot = roots.back();
    if (page.paperType != map.root.paperType) {
        if (page.paperType == -1) {
            for (TiXmlElement* e : roots)
                e->RemoveAttribute("paperType");
        } else {
            lastRoot->SetAttribute("paperType", NxXmlValue::toText(page.paperType));
        }
    }
    if (page.formType != map.root.formType) {
        if (page.formType == -1) {
            for (TiXmlElement* e : roots)
                e->RemoveAttribute("formType");
        } else {
            lastRoot->SetAttribute("formType", NxXmlValue::toText(page.formType));
        }
    }

    if (!added.empty()) {
        // A root without a content type would take the first new word into itself.
        if (map.root.fontType == -1)
            lastRoot->SetAttribute("fontType", "0");
        // After every element read into the root, so the words become its
        // last children, in the page's order.
        TiXmlNode* after = nullptr;
        if (map.topLevel.size() > 1)
            after = map.topLevel.back();
        for (const NxGtRegion* region : added) {
            const TiXmlElement word = elementOf(newWord(*region));
            if (after)
                after = pageElement->InsertAfterChild(after, word);
            else
                roots.front()->InsertEndChild(word);
        }
    }

    if (!sameLines(storedLines, page.textLines) || !haveFile)
        writeLines(pageElement, page.textLines);

    if (!page.filename.empty() && pageElement->ValueStr() == "Page") {
        const std::string* stored = pageElement->Attribute(std::string("imageFilename"));
        if (!stored || *stored != page.filename)
            pageElement->SetAttribute("imageFilename", page.filename);
    }
    if (page.imageWidth > 0 && page.imageHeight > 0) {
        int width = 0;
        int height = 0;
        pageElement->QueryIntAttribute("imageWidth", &width);
        pageElement->QueryIntAttribute("imageHeight", &height);
        if (width != page.imageWidth || height != page.imageHeight) {
            pageElement->SetAttribute("imageWidth", NxXmlValue::toText(page.imageWidth));
            pageElement->SetAttribute("imageHeight", NxXmlValue::toText(page.imageHeight));
        }
    }
    return true;
}

bool NxGtWriter::saveTo(const TiXmlDocument& doc, const QString& target, QString* why) const
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    const std::string& text = printer.Str();

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *why = file.errorString();
        return false;
    }
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

void NxGtWriter::writeRecovery(const TiXmlDocument& doc)
{
    const QString folder = recoveryFolder() + "/"
                           + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz");
    QString why;
    const QString target = folder + "/" + QFileInfo(path).fileName();
    if (QDir().mkpath(folder) && saveTo(doc, target, &why))
        recovery = target;
    else
        qDebug().noquote() << "no recovery copy could be written to" << folder << why;
}

bool NxGtWriter::write()
{
    TiXmlDocument doc;
    bool built = false;
    try {
        built = build(doc);
    } catch (const NxException& e) {
        error = QString::fromStdString(e.what());
    }
    if (!built) {
        // The page alone, without the target, so that nothing of it is lost.
        TiXmlDocument alone;
        try {
            if (buildDocument(alone, false))
                writeRecovery(alone);
        } catch (const NxException& e) {
            qDebug().noquote() << e.what();
        }
        return false;
    }
    QString why;
    if (!saveTo(doc, path, &why)) {
        error = why;
        writeRecovery(doc);
        return false;
    }
    return true;
}

} // namespace mrk
