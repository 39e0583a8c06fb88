/*
 * Turns one ground-truth page into PAGE XML or ALTO bytes and puts them on disk. write() calls
 * toBytes(), which settles the image size and name, refuses text that XML cannot hold, and then
 * picks a path: a page with a pageFile goes to NxPageExport, the others to toPageXml() or
 * toAlto(). Those two take the same blocks, lines and words from NxPageLayout and walk them in
 * step with NxXmlWriter, so start() and end() calls have to balance. Words carry only an index
 * into page.regions, where their text and content type are looked up.
 */
#include "pagexml/NxExport.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageExport.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxXmlWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace mrk {

namespace {

const char pageNamespace[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
const char altoNamespace[] = "http://www.loc.gov/standards/alto/ns-v4#";
const char schemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

// Indexed by paperType, so a caller has to check for 0 to 2 before using it.
const char* const paperTypeNames[] = {"void", "lined", "checked"};

// Written for every word of every page: plain digits, no formatting machinery.
QString pointsText(const std::vector<QPoint>& points)
{
    // The result is "x,y x,y ...". The reserve is an estimate of 12 bytes a point, with 12 more
    // for the point that may be repeated below; a longer text just grows.
    std::string text;
    text.reserve(points.size() * 12 + 12);
    char digits[32];
    const auto pair = [&text, &digits](const QPoint& p) {
        // Two ints of at most 11 characters each and the comma come to 23, so the 32 bytes hold
        // any pair and the result of to_chars needs no check.
        char* end = std::to_chars(digits, digits + sizeof(digits), p.x()).ptr;
        *end++ = ',';
        end = std::to_chars(end, digits + sizeof(digits), p.y()).ptr;
        text.append(digits, size_t(end - digits));
    };
    for (size_t k = 0; k < points.size(); ++k) {
        if (k > 0)
            text += ' ';
        pair(points[k]);
    }
    // The schema's point list needs two points at least.
    if (points.size() == 1) {
        // A single point is written twice: (7, 9) becomes "7,9 7,9". An empty list stays an empty
        // text.
        text += ' ';
        pair(points.front());
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Clockwise from the top left. QRect's right and bottom are the last pixels inside, so a box with
// left 5 and width 10 has its right corners at x = 14, not 15.
std::vector<QPoint> corners(const QRect& box)
{
    return {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
}

// index has to be a valid position in page.regions; it is not checked here.
QString regionText(const NxGT& page, int index)
{
    return QString::fromStdString(page.regions[size_t(index)].text);
}

// Joins the words in the order the layout gave them. Words without text are left out, so they
// leave no double spaces; a line of such words gives an empty text.
QString lineText(const NxGT& page, const NxPageLayout::Line& line)
{
    QStringList texts;
    for (const NxPageLayout::Word& w : line.words) {
        const QString t = regionText(page, w.region);
        if (!t.isEmpty())
            texts << t;
    }
    return texts.join(' ');
}

// Writes nothing for an empty text, so an element without a transcription has no TextEquiv at all
// rather than an empty one.
void writeTextEquiv(NxXmlWriter& xml, const QString& text)
{
    if (text.isEmpty())
        return;
    xml.start("TextEquiv");
    xml.textElement("Unicode", text);
    xml.end();
}

} // namespace

// The comparison is exact, so "PAGE" is refused. On false, *format keeps the value it had.
bool NxExport::formatFromName(const QString& name, Format* format)
{
    if (name == "page") {
        *format = Format::Page2019;
        return true;
    }
    if (name == "alto") {
        *format = Format::Alto44;
        return true;
    }
    return false;
}

QString NxExport::fileNameFor(const QString& imageFileName)
{
    // Only the last extension goes, and the folder with it: "in/scan.01.png" gives "scan.01.xml".
    return QFileInfo(imageFileName).completeBaseName() + ".xml";
}

QString NxExport::imageReference(const QFileInfo& image, const QString& exportPath)
{
    // Both sides are made absolute first, so the result does not depend on how either path was
    // spelled. An image /data/img/p1.png exported to /data/xml/p1.xml is named "../img/p1.png".
    return QDir(QFileInfo(exportPath).absolutePath()).relativeFilePath(image.absoluteFilePath());
}

// error is written without a null check, so callers must pass a valid pointer. The checks on size
// and text come before the choice of writer and so hold for pages read from another tool's file
// too.
QByteArray NxExport::toBytes(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                             QString* error)
{
    // The caller's size wins; an invalid or empty one falls back to the size stored in the page.
    // If that is not positive either, the export stops, since both formats record the page's width
    // and height.
    QSize size = imageSize;
    if (!size.isValid() || size.isEmpty())
        size = QSize(page.imageWidth, page.imageHeight);
    if (size.width() <= 0 || size.height() <= 0) {
        *error = "the size of the page image is unknown";
        return QByteArray();
    }
    // One unusable region refuses the whole page. A control character would otherwise end up in a
    // file that XML parsers reject, and dropping it silently would change the transcription.
    for (const NxGtRegion& region : page.regions) {
        if (!NxLibXml::isXmlText(QString::fromStdString(region.text))) {
            *error = QString("the text \"%1\" holds characters an XML file cannot carry")
                         .arg(QString::fromStdString(region.text));
            return QByteArray();
        }
    }
    const QString name = imageFileName.isEmpty() ? QString::fromStdString(page.filename) : imageFileName;
    // A page read from another tool's file keeps what was read.
    if (!page.pageFile.empty()) {
        return format == Format::Page2019 ? NxPageExport::toPage2019(page, name, error)
                                          : NxPageExport::toAlto44(page, name, error);
    }
    return format == Format::Page2019 ? toPageXml(page, size, name) : toAlto(page, size, name);
}

// An empty byte array is the sign of failure from toBytes(), and nothing on disk has been touched
// at that point. The file already at path stays as it was until the rename succeeds.
QString NxExport::write(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                        const QString& path)
{
    QString error;
    const QByteArray bytes = toBytes(page, format, imageSize, imageFileName, &error);
    if (bytes.isEmpty())
        return error;
    // Replaced in one step for its readers, but not synced to disk first as
    // the ground truth is: an export is made again from the ground truth in
    // a moment, and a sync per page took ten times the rest of its export.
    QTemporaryFile file(QFileInfo(path).absolutePath() + "/.glyphmark-export-XXXXXX");
    // The temporary file lies in the target's own folder because rename() works only within one
    // file system. With automatic removal off, each way out after open() has to deal with the
    // file: the rename takes it away, or the failure branch removes it.
    file.setAutoRemove(false);
    if (!file.open())
        return file.errorString();
    // write() may only fill a buffer, so a full disk can show up as late as flush(); both have to
    // succeed before the old file is replaced.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // Taken before close(), which may reset the file's error state.
    const QString why = file.errorString();
    file.close();
    const QByteArray from = QFile::encodeName(file.fileName());
    // The rename is tried only after a complete write, so a truncated export never replaces a good
    // one.
    if (!written || ::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno describes the failure only if it was rename() that failed; for a failed write the
        // text saved from the file is used. It is read before remove(), which could overwrite it.
        const QString cause = written ? QString::fromLocal8Bit(std::strerror(errno)) : why;
        QFile::remove(file.fileName());
        return cause;
    }
    // A new file gets the permissions a file made by the user would get.
    static const mode_t mask = [] {
        // umask() can be read only by setting it, so the old value is put back at once. This runs
        // once per process and the result is kept. The chmod is needed because QTemporaryFile
        // creates its file for the owner alone; with a mask of 022 the export gets 0666 & ~022 =
        // 0644.
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
    return QString();
}

// Expects a positive size and text already checked by toBytes(). Ids are built from positions,
// counted from 1: the second word of the first line in the third block is "r3_l1_w2", which keeps
// them unique within the file.
QByteArray NxExport::toPageXml(const NxGT& page, QSize size, const QString& imageFileName)
{
    const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size);
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);

    NxXmlWriter xml;
    xml.start("PcGts");
    xml.declareNamespace(pageNamespace, nullptr);
    xml.declareNamespace(schemaInstance, "xsi");
    // The value is a pair: the namespace, a space, and the place of its schema.
    xml.attribute("xsi:schemaLocation",
                       QString(pageNamespace) + " " + pageNamespace + "/pagecontent.xsd");

    xml.start("Metadata");
    xml.textElement("Creator", "Glyphmark");
    xml.textElement("Created", now);
    xml.textElement("LastChange", now);
    xml.end();

    xml.start("Page");
    xml.attribute("imageFilename", imageFileName);
    xml.attribute("imageWidth", QString::number(size.width()));
    xml.attribute("imageHeight", QString::number(size.height()));

    if (!blocks.empty()) {
        xml.start("ReadingOrder");
        xml.start("OrderedGroup");
        xml.attribute("id", "ro1");
        xml.attribute("caption", "Regions reading order");
        // The index counts from 0 but the ids from 1, so block 0 is index 0 and refers to "r1".
        // The TextRegion loop below builds its ids from the same vector in the same way; if one
        // changes, the references here point nowhere.
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Attributes written after empty() belong to that childless element, so they have to
            // follow it directly, and it gets no end() of its own.
            xml.empty("RegionRefIndexed");
            xml.attribute("index", QString::number(b));
            xml.attribute("regionRef", QString("r%1").arg(b + 1));
        }
        xml.end();
        xml.end();
    }

    // A negative paperType or formType counts as not set. The outer test keeps an empty
    // UserDefined element out of the file.
    if (page.paperType >= 0 || page.formType >= 0) {
        xml.start("UserDefined");
        if (page.paperType >= 0) {
            xml.empty("UserAttribute");
            xml.attribute("name", "paperType");
            // A paper type above 2 has no name in the table; its number is still written, just
            // without a description.
            if (page.paperType <= 2)
                xml.attribute("description", paperTypeNames[page.paperType]);
            xml.attribute("type", "xsd:integer");
            xml.attribute("value", QString::number(page.paperType));
        }
        if (page.formType >= 0) {
            xml.empty("UserAttribute");
            xml.attribute("name", "formType");
            xml.attribute("type", "xsd:integer");
            xml.attribute("value", QString::number(page.formType));
        }
        xml.end();
    }

    for (size_t b = 0; b < blocks.size(); ++b) {
        const NxPageLayout::Block& block = blocks[b];
        const QString blockId = QString("r%1").arg(b + 1);
        xml.start("TextRegion");
        xml.attribute("id", blockId);
        xml.empty("Coords");
        xml.attribute("points", pointsText(corners(block.box)));
        QStringList lineTexts;
        for (size_t l = 0; l < block.lines.size(); ++l) {
            const NxPageLayout::Line& line = block.lines[l];
            const QString lineId = QString("%1_l%2").arg(blockId).arg(l + 1);
            xml.start("TextLine");
            xml.attribute("id", lineId);
            xml.empty("Coords");
            xml.attribute("points", pointsText(corners(line.box)));
            xml.empty("Baseline");
            xml.attribute("points", pointsText(line.baseline));
            for (size_t w = 0; w < line.words.size(); ++w) {
                const NxPageLayout::Word& word = line.words[w];
                const int type = page.regions[size_t(word.region)].contentType;
                xml.start("Word");
                xml.attribute("id", QString("%1_w%2").arg(lineId).arg(w + 1));
                // The type is tested before of() looks it up. A production value takes precedence;
                // a type that has only a structure name is written in the custom attribute
                // instead, and one with neither adds nothing.
                if (NxContentType::isKnown(type)) {
                    const NxContentType& t = NxContentType::of(type);
                    if (t.pageProduction)
                        xml.attribute("production", t.pageProduction);
                    else if (t.pageStructure)
                        xml.attribute("custom", QString("structure {type:%1;}").arg(t.pageStructure));
                }
                xml.empty("Coords");
                xml.attribute("points", pointsText(word.outline));
                writeTextEquiv(xml, regionText(page, word.region));
                xml.end();
            }
            // The line's own text follows its words and is built from the same regions, so the two
            // levels agree.
            const QString text = lineText(page, line);
            writeTextEquiv(xml, text);
            lineTexts << text;
            xml.end();
        }
        // Lines without text keep their place in the join, so two of them give "\n". That is not
        // empty, hence the trimmed() test, which keeps a block of only blank lines from getting a
        // TextEquiv.
        const QString text = lineTexts.join('\n');
        if (!text.trimmed().isEmpty())
            writeTextEquiv(xml, text);
        xml.end();
    }

    xml.end(); // Page
    xml.end(); // PcGts
    return xml.finish();
}

// Uses the same layout call and the same id scheme as toPageXml(), so a word has the same id in
// both formats. Here text is stored on the words alone, and content types become tags that are
// declared before the layout.
QByteArray NxExport::toAlto(const NxGT& page, QSize size, const QString& imageFileName)
{
    const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size);

    NxXmlWriter xml;
    xml.start("alto");
    xml.declareNamespace(altoNamespace, nullptr);
    xml.declareNamespace(schemaInstance, "xsi");
    xml.attribute("xsi:schemaLocation",
                       QString(altoNamespace) + " http://www.loc.gov/alto/v4/alto-4-4.xsd");
    xml.attribute("SCHEMAVERSION", "4.4");

    xml.start("Description");
    xml.textElement("MeasurementUnit", "pixel");
    xml.start("sourceImageInformation");
    xml.textElement("fileName", imageFileName);
    xml.end();
    xml.end();

    // One tag per content type in use; strings refer to theirs.
    bool used[NxContentType::count] = {};
    // isKnown() also guards the array: an unknown type would index outside used.
    for (const NxGtRegion& region : page.regions) {
        if (NxContentType::isKnown(region.contentType))
            used[region.contentType] = true;
    }
    const auto tagId = [](int type) { return QString("contentType%1").arg(type); };
    // Decides whether a Tags element is needed at all, so its conditions have to match those of
    // the entries written below. Unlike in PAGE, a paper type above 2 is left out here, because
    // the label would have no name.
    const bool pageTags = (page.paperType >= 0 && page.paperType <= 2) || page.formType >= 0;
    if (pageTags || std::find(std::begin(used), std::end(used), true) != std::end(used)) {
        xml.start("Tags");
        for (int type = 0; type < NxContentType::count; ++type) {
            if (!used[type])
                continue;
            xml.empty("OtherTag");
            xml.attribute("ID", tagId(type));
            xml.attribute("TYPE", "contentType");
            xml.attribute("LABEL", NxContentType::of(type).name);
        }
        if (page.paperType >= 0 && page.paperType <= 2) {
            xml.empty("OtherTag");
            xml.attribute("ID", "paperType");
            xml.attribute("TYPE", "paperType");
            xml.attribute("LABEL", paperTypeNames[page.paperType]);
        }
        if (page.formType >= 0) {
            xml.empty("OtherTag");
            xml.attribute("ID", "formType");
            xml.attribute("TYPE", "formType");
            xml.attribute("LABEL", QString::number(page.formType));
        }
        xml.end();
    }

    const auto writeBox = [&xml](const QRect& box) {
        xml.attribute("HPOS", QString::number(box.left()));
        xml.attribute("VPOS", QString::number(box.top()));
        xml.attribute("WIDTH", QString::number(box.width()));
        xml.attribute("HEIGHT", QString::number(box.height()));
    };

    xml.start("Layout");
    xml.start("Page");
    xml.attribute("ID", "page1");
    xml.attribute("WIDTH", QString::number(size.width()));
    xml.attribute("HEIGHT", QString::number(size.height()));
    xml.attribute("PHYSICAL_IMG_NR", "1");
    xml.start("PrintSpace");
    // The print space is the whole image, starting at (0, 0).
    writeBox(QRect(QPoint(0, 0), size));

    for (size_t b = 0; b < blocks.size(); ++b) {
        const NxPageLayout::Block& block = blocks[b];
        const QString blockId = QString("r%1").arg(b + 1);
        xml.start("TextBlock");
        xml.attribute("ID", blockId);
        writeBox(block.box);
        for (size_t l = 0; l < block.lines.size(); ++l) {
            const NxPageLayout::Line& line = block.lines[l];
            const QString lineId = QString("%1_l%2").arg(blockId).arg(l + 1);
            xml.start("TextLine");
            xml.attribute("ID", lineId);
            writeBox(line.box);
            xml.attribute("BASELINE", pointsText(line.baseline));
            for (size_t w = 0; w < line.words.size(); ++w) {
                const NxPageLayout::Word& word = line.words[w];
                if (w > 0) {
                    // The space between two words, where there is one.
                    const QRect& previous = line.words[w - 1].box;
                    // An SP stands between each two neighbouring words, but gets a position only
                    // if there is room. With the previous box ending at pixel 29 and the next
                    // starting at 35, the gap is 35 - 29 - 1 = 5 pixels from 30 on. Touching or
                    // overlapping boxes give 0 or less, and the SP is written bare.
                    xml.empty("SP");
                    const int gap = word.box.left() - previous.right() - 1;
                    if (gap > 0) {
                        xml.attribute("HPOS", QString::number(previous.right() + 1));
                        xml.attribute("VPOS", QString::number(line.box.top()));
                        xml.attribute("WIDTH", QString::number(gap));
                    }
                }
                const NxGtRegion& region = page.regions[size_t(word.region)];
                xml.start("String");
                xml.attribute("ID", QString("%1_w%2").arg(lineId).arg(w + 1));
                if (region.contentType >= 0 && region.contentType <= 6)
                    xml.attribute("TAGREFS", tagId(region.contentType));
                writeBox(word.box);
                // Written even when the text is empty, so a word without a transcription still
                // appears with its box and outline.
                xml.attribute("CONTENT", QString::fromStdString(region.text));
                xml.start("Shape");
                xml.empty("Polygon");
                xml.attribute("POINTS", pointsText(word.outline));
                xml.end(); // Shape
                xml.end(); // String
            }
            xml.end(); // TextLine
        }
        xml.end(); // TextBlock
    }

    xml.end(); // PrintSpace
    xml.end(); // Page
    xml.end(); // Layout
    xml.end(); // alto
    return xml.finish();
}

} // namespace mrk
