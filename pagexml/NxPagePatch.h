#pragma once

#include "gttool/NxGT.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageTree.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <libxml/tree.h>

#include <set>
#include <string>
#include <vector>

namespace mrk {

// Used inside this folder only: the patch NxPagePatcher runs on a document.
// Helpers of the patch, shared by its sources.
namespace pagepatch {

using Source = NxPageTree::Source;
using SourceKind = NxPageTree::SourceKind;

bool isWhitespaceText(const xmlNode* node);
// Puts node before anchor. Unlike xmlAddPrevSibling this never merges a text
// node into a neighbouring one, which would move indentation around.
void linkBefore(xmlNode* anchor, xmlNode* node);
// The line break and indentation written before an element; empty when the
// element does not start a line of its own.
QString indentBefore(const xmlNode* element);
xmlNode* firstElementChild(const xmlNode* parent);
std::vector<QPoint> rounded(const std::vector<NxVector>& polygon);
// Same outline, whatever corner it starts at and whichever way it runs.
bool sameOutline(const std::vector<NxVector>& a, const std::vector<NxVector>& b);
QString pointsText(const std::vector<QPoint>& points);
// Texts compared as OCR-D's consistency check compares a line with its words.
bool inStep(const QString& a, const QString& b);
QRect boxOf(const std::vector<NxVector>& polygon);
std::vector<NxVector> cornersOf(const QRect& box);
// Sets or removes one key of a group in a custom attribute value.
QString withCustomValue(const QString& custom, const QString& group, const QString& key, const QString& value);

} // namespace pagepatch

// One patch of a parsed PAGE document with the edits of a page (NxPagePatcher).
class NxPagePatch
{
public:
    NxPagePatch(xmlDoc* doc, const NxPageTree& tree, const NxGT& page)
        : doc(doc)
        , tree(tree)
        , page(page)
    {
        ns = tree.rootElement()->ns;
        size = QSize(tree.imageWidth() > 0 ? tree.imageWidth() : page.imageWidth,
                     tree.imageHeight() > 0 ? tree.imageHeight() : page.imageHeight);
        detectStep();
        collectIds(xmlDocGetRootElement(doc));
    }

    ~NxPagePatch()
    {
        for (xmlNode* node : detached)
            xmlFreeNode(node);
    }

    NxPatchResult run(const std::vector<std::string>* sourceIds);

private:
    void detectStep();
    void collectIds(const xmlNode* node);
    QString freshId(const QString& prefix);

    bool applyChanges(const pagepatch::Source& source, const NxGtRegion& region);
    void writeCoords(xmlNode* element, const std::vector<NxVector>& polygon);
    void writeText(xmlNode* element, const QString& text);
    void writeContentType(xmlNode* element, int contentType);
    xmlNode* makeTextEquiv(const QString& text, const QString& indent);

    // Grows the outline of a line (and of its region) to hold box.
    void growToHold(xmlNode* element, const QRect& box);
    // Glyphs that no longer spell their word's new text go.
    void dropStaleGlyphs(xmlNode* word, const QString& text);
    // The text line with words that a new word's box lies on; null for none.
    xmlNode* lineUnder(const QRect& box) const;
    void addWordToLine(int region, xmlNode* line);
    void applyOrder();
    // A region the user turned into a text line (L): its element becomes one.
    void makeTextLine(const pagepatch::Source& source, const NxGtRegion& region, int index);
    xmlNode* newTextLine(const NxGtRegion& region, const QString& indent);
    void writePageAttributes();
    // Baselines the user deleted go from their lines.
    void removeBaselines();

    void detach(xmlNode* element);
    bool isAttached(const xmlNode* node) const;
    void removeReferences();
    void addRegions(const std::vector<int>& regions);
    void setLastChange();

    xmlNode* element(const char* name);
    xmlNode* text(const QString& content);
    // Appends child to parent on a line of its own when the document is
    // indented; parentIndent is what precedes the parent.
    void appendIndented(xmlNode* parent, xmlNode* child, const QString& parentIndent);
    void closeIndented(xmlNode* parent, const QString& parentIndent);
    // Puts a new element among existing children: before `before`, or last.
    void insertAmong(xmlNode* parent, xmlNode* child, xmlNode* before);
    QString childIndent(const xmlNode* parent) const;
    xmlNode* makeCoords(const std::vector<QPoint>& points, const QString& indent);

    xmlDoc* doc;
    const NxPageTree& tree;
    const NxGT& page;
    xmlNs* ns = nullptr;
    QSize size;
    QString step;                   // one level of indentation; empty for a document without
    std::set<QString> ids;          // every id of the document
    std::set<std::string> removedIds;
    std::vector<xmlNode*> detached; // freed when the patch ends
    std::vector<xmlNode*> regionElement; // per region of the page: its element once known
    NxPatchResult result;
};

} // namespace mrk
