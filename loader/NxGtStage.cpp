#include "loader/NxGtStage.h"

#include "loader/NxGtMarkup.h"
#include "loader/NxLoaderLogging.h"
#include "gttool/NxGT.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxException.h"

#include <QDebug>

namespace mrk {

const char NxGtStage::regionTag[] = "AttrRegion";
const char NxGtStage::lineTag[] = "nxTextLines";

namespace {

typedef NxGtStage::TreePath TreePath;
typedef NxGtStage::Word Word;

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

} // namespace

NxGtStage::Result NxGtStage::open(const std::string& text)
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

void NxGtStage::settle()
{
    if (!patch.changed())
        return;
    if (open(patch.result()) != Ok)
        throw NxException("The ground truth could not be put together: the changed file does not read back.",
                          __LINE__, __FILE__);
}

int NxGtStage::insertRegion(const TiXmlElement& region)
{
    if (TiXmlElement* lines = firstChildNamed(pageElement, lineTag))
        return patch.insertBefore(numberOf(lines), {region});
    return patch.append(numberOf(pageElement), {region});
}

std::vector<NxGtStage::Word> NxGtStage::wordsOf(const NxFontAttr& root)
{
    std::vector<Word> words;
    TreePath path;
    collectWords(root, path, words);
    return words;
}

bool NxGtStage::sameWords(const std::vector<Word>& a, const std::vector<Word>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!NxGtMarkup::sameRegion(createRegion(*a[k].record), createRegion(*b[k].record)))
            return false;
    }
    return true;
}

TiXmlElement* NxGtStage::firstChildNamed(TiXmlElement* parent, const std::string& name)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            return e;
    }
    return nullptr;
}

std::vector<TiXmlElement*> NxGtStage::childrenNamed(TiXmlElement* parent, const std::string& name)
{
    std::vector<TiXmlElement*> found;
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            found.push_back(e);
    }
    return found;
}

void NxGtStage::collectNamed(TiXmlElement* parent, const std::string& name, std::vector<TiXmlElement*>& found)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (localName(e->ValueStr()) == name)
            found.push_back(e);
        else
            collectNamed(e, name, found);
    }
}

} // namespace mrk
