/*
 * Reorders sibling elements in place in a libxml2 tree, and uses that to bring the region
 * references of a reading order in line with a list of ids. orderReferences turns the ids into
 * ranks and passes each group to orderGroup, which first descends into nested groups, then sorts
 * its own members, hands the index values out anew and lets reorderChildren move the elements. The
 * returned flag tells the caller whether the document was altered.
 */
#include "pagexml/NxPageOrder.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageTree.h"

#include <algorithm>
#include <map>

namespace mrk {

namespace NxPageOrder {

// Text nodes and elements outside wanted do not move: with children t0 A t1 B t2 C and wanted {C,
// A}, the result is t0 C t1 B t2 A.
bool reorderChildren(xmlNode* parent, const std::vector<xmlNode*>& wanted)
{
    std::vector<xmlNode*> places;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (std::find(wanted.begin(), wanted.end(), child) != wanted.end())
            places.push_back(child);
    }
    // The sizes differ when wanted names a node that is no child of parent, or names one twice;
    // the tree is then left alone.
    if (places.size() != wanted.size() || places == wanted)
        return false;
    // A marker holds each place while the elements are out.
    std::vector<xmlNode*> markers;
    for (xmlNode* place : places) {
        xmlNode* marker = xmlNewDocText(parent->doc, nullptr);
        // Linked by hand, since libxml2's own insert calls may merge a text node into a
        // neighbouring one and free it, which would lose the marker.
        marker->parent = parent;
        marker->next = place;
        marker->prev = place->prev;
        if (place->prev)
            place->prev->next = marker;
        else
            parent->children = marker;
        place->prev = marker;
        markers.push_back(marker);
    }
    for (xmlNode* element : wanted)
        xmlUnlinkNode(element);
    for (size_t k = 0; k < markers.size(); ++k) {
        xmlNode* marker = markers[k];
        xmlNode* element = wanted[k];
        element->parent = parent;
        element->prev = marker;
        element->next = marker->next;
        if (marker->next)
            marker->next->prev = element;
        else
            parent->last = element;
        marker->next = element;
    }
    for (xmlNode* marker : markers) {
        xmlUnlinkNode(marker);
        xmlFreeNode(marker);
    }
    return true;
}

namespace {

bool isIndexed(const NxPageTree& tree, const xmlNode* node)
{
    return tree.is(node, "RegionRefIndexed") || tree.is(node, "OrderedGroupIndexed")
           || tree.is(node, "UnorderedGroupIndexed");
}

bool orderGroup(const NxPageTree& tree, xmlNode* group, const std::map<std::string, size_t>& rank)
{
    bool changed = false;
    std::vector<xmlNode*> members = NxLibXml::childElements(group);
    // The recursive call stands left of || so that later nested groups are ordered even after
    // changed has become true.
    for (xmlNode* member : members) {
        if (tree.is(member, "OrderedGroup") || tree.is(member, "UnorderedGroup")
            || tree.is(member, "OrderedGroupIndexed") || tree.is(member, "UnorderedGroupIndexed"))
            changed = orderGroup(tree, member, rank) || changed;
    }
    // In document order, or by index where the group numbers its members.
    const bool indexed = std::any_of(members.begin(), members.end(),
                                     [&tree](const xmlNode* m) { return isIndexed(tree, m); });
    std::vector<xmlNode*> byIndex = members;
    if (indexed) {
        std::stable_sort(byIndex.begin(), byIndex.end(), [](const xmlNode* a, const xmlNode* b) {
            return NxLibXml::attribute(a, "index").toInt() < NxLibXml::attribute(b, "index").toInt();
        });
    }
    std::vector<xmlNode*> known;
    for (xmlNode* m : byIndex) {
        if (rank.count(NxLibXml::attribute(m, "regionRef").toStdString()))
            known.push_back(m);
    }
    std::vector<xmlNode*> sorted = known;
    std::stable_sort(sorted.begin(), sorted.end(), [&rank](const xmlNode* a, const xmlNode* b) {
        return rank.at(NxLibXml::attribute(a, "regionRef").toStdString())
               < rank.at(NxLibXml::attribute(b, "regionRef").toStdString());
    });
    if (sorted == known)
        return changed;
    // The sorted references take the places of the known ones, in index order.
    std::vector<xmlNode*> wanted = byIndex;
    // Example: ids b, a and members a(0), x(1), b(2) give wanted b, x, a; x has no rank and keeps
    // its place.
    size_t next = 0;
    for (xmlNode*& m : wanted) {
        if (rank.count(NxLibXml::attribute(m, "regionRef").toStdString()))
            m = sorted[next++];
    }
    if (indexed) {
        // The index values in use are kept, gaps included, and only change owners. They are all
        // read before the first one is overwritten.
        std::vector<int> indices;
        for (const xmlNode* m : byIndex)
            indices.push_back(NxLibXml::attribute(m, "index").toInt());
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (NxLibXml::hasAttribute(wanted[k], "index"))
                NxLibXml::setAttribute(wanted[k], "index", QString::number(indices[k]));
        }
    }
    // The document order follows the reading order, for readers that ignore the indices.
    std::vector<xmlNode*> inDocument = members;
    std::vector<xmlNode*> target;
    for (xmlNode* m : wanted) {
        if (std::find(inDocument.begin(), inDocument.end(), m) != inDocument.end())
            target.push_back(m);
    }
    // The result can be ignored: the elements may already stand in this order while their indices
    // changed, which still counts as a change.
    reorderChildren(group, target);
    return true;
}

} // namespace

bool orderReferences(const NxPageTree& tree, xmlNode* readingOrder, const std::vector<std::string>& ids)
{
    std::map<std::string, size_t> rank;
    // emplace keeps the first entry, so an id listed twice ranks at its first position.
    for (size_t k = 0; k < ids.size(); ++k)
        rank.emplace(ids[k], k);
    bool changed = false;
    for (xmlNode* group : NxLibXml::childElements(readingOrder))
        changed = orderGroup(tree, group, rank) || changed;
    return changed;
}

} // namespace NxPageOrder

} // namespace mrk
