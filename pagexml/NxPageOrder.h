#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace mrk {

class NxPageTree;

// Puts the regions and lines of a PAGE document into an order the user gave:
// the reading order's references, the regions among the page's children and
// the lines within their regions. Elements move among the places their kind
// had, so the white space between them stays where it was.
namespace NxPageOrder {

// Moves the elements of wanted (children of parent) into the places they
// take among parent's children, in wanted's order. False when they were in
// that order already.
bool reorderChildren(xmlNode* parent, const std::vector<xmlNode*>& wanted);

// Orders the references to regions under readingOrder, within each group,
// like ids (region ids, first to last); references to other ids keep their
// places. Renumbers the members of ordered groups in their new order. False
// when nothing changed.
bool orderReferences(const NxPageTree& tree, xmlNode* readingOrder, const std::vector<std::string>& ids);

} // namespace NxPageOrder

} // namespace mrk
