#pragma once

#include "gttool/NxGtRegion.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxVector.h"

#include <QString>

#include <libxml/tree.h>

#include <set>
#include <string>
#include <vector>

namespace mrk {

// What the program sees in a parsed PAGE document: the elements that become
// regions of the page, with what each holds, and the baselines. Reading a
// file and patching it both go through here, so that the patcher finds
// exactly the elements the reader turned into regions.
class NxPageTree
{
public:
    // Which PAGE element a region stands for.
    enum class SourceKind {
        Word,       // a Word
        Line,       // a TextLine without words
        TextRegion, // a TextRegion without lines
        Image,      // an ImageRegion or GraphicRegion
    };

    struct Source {
        xmlNode* element;
        SourceKind kind;
        NxGtRegion region; // as the page shows it; sourceId is the element's id, or
                           // "#<position in sources>" for an element without
                           // an id of its own
    };

    // doc stays owned by the caller and must outlive this object.
    explicit NxPageTree(xmlDoc* doc);

    // Empty when the document is a PAGE document this class can read.
    QString error() const { return errorText; }

    // "2019-07-15"; empty when the namespace names no version.
    QString version() const { return versionText; }
    QString namespaceUri() const;
    const xmlChar* ns() const { return nsHref; }
    xmlNode* rootElement() const { return root; }
    xmlNode* pageElement() const { return page; }
    QString imageFilename() const { return imageName; }
    int imageWidth() const { return width; }   // pixels; 0 when missing
    int imageHeight() const { return height; } // pixels; 0 when missing
    // Page-level attributes of the program's exports; -1 when absent.
    int paperType() const { return paper; }
    int formType() const { return form; }

    // The elements that became regions, in reading order.
    const std::vector<Source>& sources() const { return found; }
    // Baselines of the text lines, in reading order.
    const std::vector<NxLine>& baselines() const { return lines; }
    // The Baseline element of each of baselines().
    const std::vector<xmlNode*>& baselineElements() const { return lineElements; }
    // Region elements (words, lines, ...) left out because their outline
    // could not be read.
    int skipped() const { return skippedCount; }

    // Element helpers in the document's PAGE namespace.
    bool is(const xmlNode* node, const char* localName) const;
    xmlNode* child(const xmlNode* parent, const char* localName) const;
    std::vector<xmlNode*> children(const xmlNode* parent, const char* localName) const;

    // The TextEquiv that carries an element's text: the one with index 0, else
    // the first. Null when there is none.
    xmlNode* textEquiv(const xmlNode* element) const;
    // The Unicode text of textEquiv(element); empty without one.
    QString textOf(const xmlNode* element) const;
    // The outline in the element's Coords, from its points attribute or its
    // Point children. Empty when missing or unreadable.
    std::vector<NxVector> coordsOf(const xmlNode* element) const;
    // The content type an element shows (1 printed, 2 manuscript, 3
    // signature, 4 image, 5 other, 6 registration number; -1 unset), from its
    // own or its nearest ancestor's production or custom structure type.
    int contentTypeOf(const xmlNode* element) const;
    // Whether the document writes Coords as a points attribute (newer
    // versions) rather than Point children.
    bool usesPointsAttribute() const;
    // Whether the schema version knows the production and custom attributes
    // on words, lines and regions.
    bool hasProductionAttribute() const;
    // Whether a TextEquiv must hold a PlainText element.
    bool needsPlainText() const;

    // A point list "x,y x,y ..." or Point children as read by coordsOf.
    static std::vector<NxVector> parsePoints(const QString& points, bool* ok);
    // The value of key inside group of a custom attribute ("structure
    // {type:signature;}" has group structure, key type).
    static QString customValue(const QString& custom, const QString& group, const QString& key);
    // Whether four points form a rectangle, at any angle.
    static bool isRectangle(const std::vector<NxVector>& points);

private:
    void readPageAttributes();
    void walkRegion(xmlNode* region, bool inTable);
    void addSource(xmlNode* element, SourceKind kind, bool inTable);
    std::vector<xmlNode*> regionsInReadingOrder() const;
    void flattenGroup(const xmlNode* group, std::vector<std::string>& ids) const;
    // A ...Region element of the page's namespace.
    bool isPageRegion(const xmlNode* node) const;
    // The first Coords below parent that holds an outline.
    const xmlNode* firstOutline(const xmlNode* parent) const;

    xmlDoc* doc;
    xmlNode* root = nullptr;
    xmlNode* page = nullptr;
    const xmlChar* nsHref = nullptr;
    QString errorText;
    QString versionText;
    QString imageName;
    int width = 0;
    int height = 0;
    int paper = -1;
    int form = -1;
    std::vector<Source> found;
    std::set<std::string> usedIds;
    std::vector<NxLine> lines;
    std::vector<xmlNode*> lineElements;
    int skippedCount = 0;
    bool pointsAttribute = true;
};

} // namespace mrk
