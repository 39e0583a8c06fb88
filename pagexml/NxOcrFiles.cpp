/*
 * Recognises which page format a file holds and converts ALTO and hOCR into the same list of
 * regions and text lines. The two formats share a pattern: the file is read into bytes, the bytes
 * are parsed into a libxml2 tree, and a walker goes down the tree, adding words, pictures and
 * baselines to the page it was given. Elements without usable coordinates are left out instead of
 * failing the whole file. Errors come back inside the result, next to the absolute path.
 */
#include "pagexml/NxOcrFiles.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageXmlLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mrk {

namespace {

// Enough for any prolog a tool writes before its root element.
constexpr qint64 sniffBytes = 64 * 1024;

// Compares the local name only and ignores the namespace, so files of different ALTO versions, or
// without a namespace, are walked alike.
bool named(const xmlNode* node, const char* localName)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

// The corners run from the top left by way of the top right and bottom right to the bottom left,
// in coordinates where y grows downwards.
std::vector<NxVector> box(double x0, double y0, double x1, double y1)
{
    return {NxVector(float(x0), float(y0)), NxVector(float(x1), float(y0)), NxVector(float(x1), float(y1)),
            NxVector(float(x0), float(y1))};
}

// The area is computed from the unrounded coordinates and then cut to a whole number: 10.5 by 3
// gives 31.
NxGtRegion word(double x0, double y0, double x1, double y1, const QString& text)
{
    NxGtRegion region(box(x0, y0, x1, y1), 1);
    region.attrType = 1;
    region.text = text.toStdString();
    region.area = int((x1 - x0) * (y1 - y0));
    return region;
}

NxGtRegion picture(double x0, double y0, double x1, double y1)
{
    NxGtRegion region(box(x0, y0, x1, y1), 1);
    region.contentType = 4;
    region.area = int((x1 - x0) * (y1 - y0));
    return region;
}

// Can turn ok to false but never back to true, so a caller sets it to true once, reads several
// attributes and tests it at the end. A missing attribute reads as empty text, which is not a
// number and so counts as a failure.
double number(const xmlNode* node, const char* name, bool* ok)
{
    bool read = false;
    const double value = NxLibXml::attribute(node, name).trimmed().toDouble(&read);
    *ok = *ok && read;
    return value;
}

// ---------------------------------------------------------------- ALTO

class AltoWalk
{
public:
    explicit AltoWalk(NxGT* target)
        : page(target)
    {
    }

    // Goes down through any element it does not know, so blocks may be nested to any depth. Text
    // lines and pictures end the descent.
    void walk(const xmlNode* parent)
    {
        for (const xmlNode* node = parent->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (named(node, "Page")) {
                bool ok = true;
                const double w = number(node, "WIDTH", &ok);
                const double h = number(node, "HEIGHT", &ok);
                // Only the first page with a usable size sets the image size. Adding 0.5 before
                // the cut rounds to the nearest pixel, so 2479.6 becomes 2480.
                if (ok && w > 0 && h > 0 && page->imageWidth == 0) {
                    page->imageWidth = int(w + 0.5);
                    page->imageHeight = int(h + 0.5);
                }
                walk(node);
            } else if (named(node, "TextLine")) {
                line(node);
            } else if (named(node, "Illustration") || named(node, "GraphicalElement")) {
                bool ok = true;
                const double x = number(node, "HPOS", &ok);
                const double y = number(node, "VPOS", &ok);
                const double w = number(node, "WIDTH", &ok);
                const double h = number(node, "HEIGHT", &ok);
                if (ok && w > 0 && h > 0)
                    page->regions.push_back(picture(x, y, x + w, y + h));
                else
                    ++skipped;
            } else {
                walk(node);
            }
        }
    }

    // Counts the words and pictures left out for lack of usable coordinates; the reader copies it
    // into its result.
    int skipped = 0;

private:
    // Adds a region for each usable String and then one baseline for the whole line. The extent
    // comes from the words unless the line gives its own, and the baseline from BASELINE if it can
    // be read, else from the lowest word edge. A line without a usable word adds no baseline.
    void line(const xmlNode* element)
    {
        double left = 0, right = 0, bottom = 0;
        bool any = false;
        for (const xmlNode* node = element->children; node; node = node->next) {
            if (!named(node, "String"))
                continue;
            bool ok = true;
            const double x = number(node, "HPOS", &ok);
            const double y = number(node, "VPOS", &ok);
            const double w = number(node, "WIDTH", &ok);
            const double h = number(node, "HEIGHT", &ok);
            // A width or height of 0 is accepted for a word; only negative or unreadable values
            // are skipped.
            if (!ok || w < 0 || h < 0) {
                ++skipped;
                continue;
            }
            page->regions.push_back(word(x, y, x + w, y + h, NxLibXml::attribute(node, "CONTENT")));
            // The first word sets the bounds outright, as the initial zeros would otherwise pull
            // the left edge to 0.
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x + w) : x + w;
            bottom = any ? std::max(bottom, y + h) : y + h;
            any = true;
        }
        if (!any)
            return;
        bool ok = true;
        const double x = number(element, "HPOS", &ok);
        const double w = number(element, "WIDTH", &ok);
        // Both values must be readable for the line's own extent to replace that of its words; one
        // alone changes nothing.
        if (ok && w > 0) {
            left = x;
            right = x + w;
        }
        // ALTO 2 and 3 give the baseline as a height; ALTO 4 may give points.
        const QString baseline = NxLibXml::attribute(element, "BASELINE").trimmed();
        bool numeric = false;
        const double y = baseline.toDouble(&numeric);
        if (numeric) {
            page->textLines.emplace_back(float(left), float(y), float(right), float(y));
            return;
        }
        const QStringList points = baseline.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts);
        // Needs at least two complete points. "100,240 300,238 500,236" splits into six numbers
        // and gives a line from (100, 240) to (500, 236); the points between are dropped because a
        // text line here has just two ends.
        if (points.size() >= 4 && points.size() % 2 == 0) {
            bool all = true;
            std::vector<double> v;
            for (const QString& p : points) {
                v.push_back(p.toDouble(&numeric));
                all = all && numeric;
            }
            if (all) {
                page->textLines.emplace_back(float(v[0]), float(v[1]), float(v[v.size() - 2]), float(v.back()));
                return;
            }
        }
        page->textLines.emplace_back(float(left), float(bottom), float(right), float(bottom));
    }

    NxGT* page;
};

// ---------------------------------------------------------------- hOCR

struct Title {
    bool hasBox = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool hasBaseline = false;
    double slope = 0, offset = 0;
};

// Reads the properties of an hOCR title, which are separated by semicolons. From "bbox 10 20 110
// 50; baseline 0.01 -8" it takes the box and the baseline and ignores other properties. A property
// with a missing or unreadable number leaves its flag false, so callers must test the flag before
// using the values.
Title titleOf(const xmlNode* node)
{
    Title title;
    for (const QString& part : NxLibXml::attribute(node, "title").split(';', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool ok = true;
        // Reads one number by position and clears ok if it is absent or malformed. Since ok starts
        // afresh for each property, a bad baseline does not spoil a good box.
        auto at = [&](int i) {
            bool read = false;
            const double value = i < words.size() ? words[i].toDouble(&read) : 0;
            ok = ok && read;
            return value;
        };
        if (words[0] == "bbox") {
            const double x0 = at(1), y0 = at(2), x1 = at(3), y1 = at(4);
            if (ok && x1 >= x0 && y1 >= y0) {
                title.hasBox = true;
                title.x0 = x0;
                title.y0 = y0;
                title.x1 = x1;
                title.y1 = y1;
            }
        } else if (words[0] == "baseline") {
            const double slope = at(1), offset = at(2);
            if (ok) {
                title.hasBaseline = true;
                title.slope = slope;
                title.offset = offset;
            }
        }
    }
    return title;
}

// An element can carry several classes, so whole names are compared and not the attribute as one
// text.
QStringList classesOf(const xmlNode* node)
{
    return NxLibXml::attribute(node, "class").split(' ', Qt::SkipEmptyParts);
}

QString textOf(const xmlNode* node)
{
    // Collects the text of all descendants, so a word wrapped in strong or em inside its span is
    // still complete. The returned buffer is allocated by libxml2 and has to be released.
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = NxLibXml::toQString(text).simplified();
    xmlFree(text);
    return result;
}

class HocrWalk
{
public:
    explicit HocrWalk(NxGT* target)
        : page(target)
    {
    }

    // Tests the classes in a fixed order, and the first match decides. Elements without a known
    // class are passed through, since the hOCR elements may sit anywhere in the HTML.
    void walk(const xmlNode* parent)
    {
        for (const xmlNode* node = parent->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const QStringList classes = classesOf(node);
            if (classes.contains("ocr_page")) {
                const Title title = titleOf(node);
                // The page box need not start at 0, so the size is the difference of its corners.
                if (title.hasBox && page->imageWidth == 0) {
                    page->imageWidth = int(title.x1 - title.x0 + 0.5);
                    page->imageHeight = int(title.y1 - title.y0 + 0.5);
                }
                walk(node);
            } else if (classes.contains("ocrx_word")) {
                const Title title = titleOf(node);
                const QString text = textOf(node);
                // A word without a box is counted as skipped, while one with a box but no text is
                // dropped without being counted.
                if (!title.hasBox)
                    ++skipped;
                else if (!text.isEmpty())
                    page->regions.push_back(word(title.x0, title.y0, title.x1, title.y1, text));
            } else if (isLine(classes)) {
                // The words are added first, and comparing the region count before and after shows
                // whether the line held any. A line that added no region gets no baseline.
                const size_t before = page->regions.size();
                walk(node);
                const Title title = titleOf(node);
                if (page->regions.size() > before && title.hasBox) {
                    // The baseline is given from the box's lower left corner.
                    const double y0 = title.y1 + (title.hasBaseline ? title.offset : 0);
                    const double slope = title.hasBaseline ? title.slope : 0;
                    // The slope is applied over the width of the box. For "bbox 100 200 500 240;
                    // baseline 0.01 -8" the left end is at 240 - 8 = 232 and the right end at 232
                    // + 0.01 * 400 = 236. Without a baseline property the lower edge of the box is
                    // used.
                    page->textLines.emplace_back(float(title.x0), float(y0), float(title.x1),
                                                 float(y0 + slope * (title.x1 - title.x0)));
                }
            } else if (classes.contains("ocr_photo") || classes.contains("ocr_image")) {
                const Title title = titleOf(node);
                if (title.hasBox && title.x1 > title.x0 && title.y1 > title.y0)
                    page->regions.push_back(picture(title.x0, title.y0, title.x1, title.y1));
            } else {
                walk(node);
            }
        }
    }

    int skipped = 0;

private:
    static bool isLine(const QStringList& classes)
    {
        static const QStringList lineClasses = {"ocr_line", "ocrx_line", "ocr_header", "ocr_textfloat",
                                                "ocr_caption"};
        for (const QString& c : classes) {
            if (lineClasses.contains(c))
                return true;
        }
        return false;
    }

    NxGT* page;
};

// Gives failures the same form as a successful read, with an empty page and the path made
// absolute.
NxPageImport failed(const QString& path, const QString& error)
{
    NxPageImport result;
    result.path = QFileInfo(path).absoluteFilePath();
    result.error = error;
    return result;
}

} // namespace

// Reads just the start of the file, so large files are recognised cheaply. One that cannot be
// opened is Unknown, with no separate error.
NxOcrFiles::Format NxOcrFiles::formatOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unknown;
    return formatOfBytes(file.read(sniffBytes));
}

// Judges by the root element alone. A pull reader is used because start may be cut off in the
// middle of the document: it reports the root element before it reaches the cut, where a parse of
// the whole buffer would fail.
NxOcrFiles::Format NxOcrFiles::formatOfBytes(const QByteArray& start)
{
    NxLibXml::init();
    std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
        xmlReaderForMemory(start.constData(), int(start.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeTextReader);
    if (!reader)
        return Format::Unknown;
    while (xmlTextReaderRead(reader.get()) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const QString name = NxLibXml::toQString(xmlTextReaderConstLocalName(reader.get()));
        const QString ns = NxLibXml::toQString(xmlTextReaderConstNamespaceUri(reader.get()));
        // The namespace is searched for a fixed part instead of compared in full, because the full
        // address differs between schema versions. A root without a namespace is accepted by its
        // name.
        if (name == "PcGts" && (ns.isEmpty() || ns.contains("schema.primaresearch.org/PAGE")))
            return Format::Page;
        if (name == "alto" && (ns.isEmpty() || ns.contains("loc.gov/standards/alto")))
            return Format::Alto;
        if (name == "html")
            return Format::Hocr;
        // The first element settles the matter; only what precedes it, such as comments or the
        // document type, is passed over.
        return Format::Unknown;
    }
    return Format::Unknown;
}

NxPageImport NxOcrFiles::readAlto(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!NxLibXml::readFile(path, &bytes, &error))
        return failed(path, error);
    return readAltoBytes(bytes, path);
}

// Takes the content from bytes; path serves for messages and for the path in the result. The
// walker writes straight into the page of the result, so the result must exist before the walker
// does and outlive it.
NxPageImport NxOcrFiles::readAltoBytes(const QByteArray& bytes, const QString& path)
{
    QString error;
    NxXmlDocPtr doc = NxLibXml::parse(bytes, path, &error);
    if (!doc)
        return failed(path, error);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "alto"))
        return failed(path, "it is not an ALTO file (its root element is not alto)");
    NxPageImport result;
    result.path = QFileInfo(path).absoluteFilePath();
    result.namespaceUri = root->ns ? NxLibXml::toQString(root->ns->href) : QString();
    AltoWalk walk(&result.page);
    walk.walk(root);
    result.skipped = walk.skipped;
    qCDebug(lcPageXml).noquote() << "read" << result.page.regions.size() << "regions from ALTO file" << path;
    return result;
}

NxPageImport NxOcrFiles::readHocr(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!NxLibXml::readFile(path, &bytes, &error))
        return failed(path, error);
    return readHocrBytes(bytes, path);
}

// Uses the HTML parser in its recovering mode, since hOCR is often not well-formed XML. Markup
// errors therefore do not stop the import, and content that is not hOCR at all has to be caught by
// the check after the walk.
NxPageImport NxOcrFiles::readHocrBytes(const QByteArray& bytes, const QString& path)
{
    NxLibXml::init();
    const QByteArray url = QFile::encodeName(path);
    NxXmlDocPtr doc(htmlReadMemory(bytes.constData(), int(bytes.size()), url.constData(), nullptr,
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc)
        return failed(path, "it is not an HTML file");
    NxPageImport result;
    result.path = QFileInfo(path).absoluteFilePath();
    HocrWalk walk(&result.page);
    // The document itself serves as the parent node. libxml2 lays out xmlDoc and xmlNode with the
    // same leading fields, and the walker reads only the children of the node it is first given.
    walk.walk(reinterpret_cast<xmlNode*>(doc.get()));
    result.skipped = walk.skipped;
    // Fails only when neither a page size nor a region was found: words outside any ocr_page are
    // still imported, and a sized page without words is a valid empty result.
    if (result.page.imageWidth == 0 && result.page.regions.empty())
        return failed(path, "it holds no hOCR page (no element of class ocr_page)");
    qCDebug(lcPageXml).noquote() << "read" << result.page.regions.size() << "regions from hOCR file" << path;
    return result;
}

} // namespace mrk
