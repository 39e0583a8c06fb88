#include "pagexml/NxExport.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageLayout.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>
#include <vector>

namespace mrk {

namespace {

const char pageNamespace[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
const char altoNamespace[] = "http://www.loc.gov/standards/alto/ns-v4#";
const char schemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

const char* const paperTypeNames[] = {"void", "lined", "checked"};

QString pointsText(const std::vector<QPoint>& points)
{
    QStringList pairs;
    for (const QPoint& p : points)
        pairs << QString("%1,%2").arg(p.x()).arg(p.y());
    if (points.size() == 1)
        pairs << pairs.front();
    return pairs.join(' ');
}

std::vector<QPoint> corners(const QRect& box)
{
    return {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
}

QString regionText(const NxGT& page, int index)
{
    return QString::fromStdString(page.regions[size_t(index)].text);
}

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

void writeTextEquiv(QXmlStreamWriter& xml, const QString& text)
{
    if (text.isEmpty())
        return;
    xml.writeStartElement("TextEquiv");
    xml.writeTextElement("Unicode", text);
    xml.writeEndElement();
}

} // namespace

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
    return QFileInfo(imageFileName).completeBaseName() + ".xml";
}

QByteArray NxExport::toBytes(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                             QString* error)
{
    QSize size = imageSize;
    if (!size.isValid() || size.isEmpty())
        size = QSize(page.imageWidth, page.imageHeight);
    if (size.width() <= 0 || size.height() <= 0) {
        *error = "the size of the page image is unknown";
        return QByteArray();
    }
    for (const NxGtRegion& region : page.regions) {
        if (!NxLibXml::isXmlText(QString::fromStdString(region.text))) {
            *error = QString("the text \"%1\" holds characters an XML file cannot carry")
                         .arg(QString::fromStdString(region.text));
            return QByteArray();
        }
    }
    const QString name = imageFileName.isEmpty() ? QString::fromStdString(page.filename) : imageFileName;
    return format == Format::Page2019 ? toPageXml(page, size, name) : toAlto(page, size, name);
}

QString NxExport::write(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                        const QString& path)
{
    QString error;
    const QByteArray bytes = toBytes(page, format, imageSize, imageFileName, &error);
    if (bytes.isEmpty())
        return error;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

QByteArray NxExport::toPageXml(const NxGT& page, QSize size, const QString& imageFileName)
{
    const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size);
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(pageNamespace);
    xml.writeNamespace(schemaInstance, "xsi");
    xml.writeStartElement(pageNamespace, "PcGts");
    xml.writeAttribute(schemaInstance, "schemaLocation",
                       QString(pageNamespace) + " " + pageNamespace + "/pagecontent.xsd");

    xml.writeStartElement("Metadata");
    xml.writeTextElement("Creator", "Glyphmark");
    xml.writeTextElement("Created", now);
    xml.writeTextElement("LastChange", now);
    xml.writeEndElement();

    xml.writeStartElement("Page");
    xml.writeAttribute("imageFilename", imageFileName);
    xml.writeAttribute("imageWidth", QString::number(size.width()));
    xml.writeAttribute("imageHeight", QString::number(size.height()));

    if (!blocks.empty()) {
        xml.writeStartElement("ReadingOrder");
        xml.writeStartElement("OrderedGroup");
        xml.writeAttribute("id", "ro1");
        xml.writeAttribute("caption", "Regions reading order");
        for (size_t b = 0; b < blocks.size(); ++b) {
            xml.writeEmptyElement("RegionRefIndexed");
            xml.writeAttribute("index", QString::number(b));
            xml.writeAttribute("regionRef", QString("r%1").arg(b + 1));
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }

    if (page.paperType >= 0 || page.formType >= 0) {
        xml.writeStartElement("UserDefined");
        if (page.paperType >= 0) {
            xml.writeEmptyElement("UserAttribute");
            xml.writeAttribute("name", "paperType");
            if (page.paperType <= 2)
                xml.writeAttribute("description", paperTypeNames[page.paperType]);
            xml.writeAttribute("type", "xsd:integer");
            xml.writeAttribute("value", QString::number(page.paperType));
        }
        if (page.formType >= 0) {
            xml.writeEmptyElement("UserAttribute");
            xml.writeAttribute("name", "formType");
            xml.writeAttribute("type", "xsd:integer");
            xml.writeAttribute("value", QString::number(page.formType));
        }
        xml.writeEndElement();
    }

    for (size_t b = 0; b < blocks.size(); ++b) {
        const NxPageLayout::Block& block = blocks[b];
        const QString blockId = QString("r%1").arg(b + 1);
        xml.writeStartElement("TextRegion");
        xml.writeAttribute("id", blockId);
        xml.writeEmptyElement("Coords");
        xml.writeAttribute("points", pointsText(corners(block.box)));
        QStringList lineTexts;
        for (size_t l = 0; l < block.lines.size(); ++l) {
            const NxPageLayout::Line& line = block.lines[l];
            const QString lineId = QString("%1_l%2").arg(blockId).arg(l + 1);
            xml.writeStartElement("TextLine");
            xml.writeAttribute("id", lineId);
            xml.writeEmptyElement("Coords");
            xml.writeAttribute("points", pointsText(corners(line.box)));
            xml.writeEmptyElement("Baseline");
            xml.writeAttribute("points", pointsText(line.baseline));
            for (size_t w = 0; w < line.words.size(); ++w) {
                const NxPageLayout::Word& word = line.words[w];
                const int type = page.regions[size_t(word.region)].contentType;
                xml.writeStartElement("Word");
                xml.writeAttribute("id", QString("%1_w%2").arg(lineId).arg(w + 1));
                if (NxContentType::isKnown(type)) {
                    const NxContentType& t = NxContentType::of(type);
                    if (t.pageProduction)
                        xml.writeAttribute("production", t.pageProduction);
                    else if (t.pageStructure)
                        xml.writeAttribute("custom", QString("structure {type:%1;}").arg(t.pageStructure));
                }
                xml.writeEmptyElement("Coords");
                xml.writeAttribute("points", pointsText(word.outline));
                writeTextEquiv(xml, regionText(page, word.region));
                xml.writeEndElement();
            }
            const QString text = lineText(page, line);
            writeTextEquiv(xml, text);
            lineTexts << text;
            xml.writeEndElement();
        }
        const QString text = lineTexts.join('\n');
        if (!text.trimmed().isEmpty())
            writeTextEquiv(xml, text);
        xml.writeEndElement();
    }

    xml.writeEndElement(); // Page
    xml.writeEndElement(); // PcGts
    xml.writeEndDocument();
    return bytes;
}

QByteArray NxExport::toAlto(const NxGT& page, QSize size, const QString& imageFileName)
{
    const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size);

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(altoNamespace);
    xml.writeNamespace(schemaInstance, "xsi");
    xml.writeStartElement(altoNamespace, "alto");
    xml.writeAttribute(schemaInstance, "schemaLocation",
                       QString(altoNamespace) + " http://www.loc.gov/alto/v4/alto-4-4.xsd");
    xml.writeAttribute("SCHEMAVERSION", "4.4");

    xml.writeStartElement("Description");
    xml.writeTextElement("MeasurementUnit", "pixel");
    xml.writeStartElement("sourceImageInformation");
    xml.writeTextElement("fileName", imageFileName);
    xml.writeEndElement();
    xml.writeEndElement();

    // One tag per content type in use; strings refer to theirs.
    bool used[NxContentType::count] = {};
    for (const NxGtRegion& region : page.regions) {
        if (NxContentType::isKnown(region.contentType))
            used[region.contentType] = true;
    }
    const auto tagId = [](int type) { return QString("contentType%1").arg(type); };
    const bool pageTags = (page.paperType >= 0 && page.paperType <= 2) || page.formType >= 0;
    if (pageTags || std::find(std::begin(used), std::end(used), true) != std::end(used)) {
        xml.writeStartElement("Tags");
        for (int type = 0; type < NxContentType::count; ++type) {
            if (!used[type])
                continue;
            xml.writeEmptyElement("OtherTag");
            xml.writeAttribute("ID", tagId(type));
            xml.writeAttribute("TYPE", "contentType");
            xml.writeAttribute("LABEL", NxContentType::of(type).name);
        }
        if (page.paperType >= 0 && page.paperType <= 2) {
            xml.writeEmptyElement("OtherTag");
            xml.writeAttribute("ID", "paperType");
            xml.writeAttribute("TYPE", "paperType");
            xml.writeAttribute("LABEL", paperTypeNames[page.paperType]);
        }
        if (page.formType >= 0) {
            xml.writeEmptyElement("OtherTag");
            xml.writeAttribute("ID", "formType");
            xml.writeAttribute("TYPE", "formType");
            xml.writeAttribute("LABEL", QString::number(page.formType));
        }
        xml.writeEndElement();
    }

    const auto writeBox = [&xml](const QRect& box) {
        xml.writeAttribute("HPOS", QString::number(box.left()));
        xml.writeAttribute("VPOS", QString::number(box.top()));
        xml.writeAttribute("WIDTH", QString::number(box.width()));
        xml.writeAttribute("HEIGHT", QString::number(box.height()));
    };

    xml.writeStartElement("Layout");
    xml.writeStartElement("Page");
    xml.writeAttribute("ID", "page1");
    xml.writeAttribute("WIDTH", QString::number(size.width()));
    xml.writeAttribute("HEIGHT", QString::number(size.height()));
    xml.writeAttribute("PHYSICAL_IMG_NR", "1");
    xml.writeStartElement("PrintSpace");
    writeBox(QRect(QPoint(0, 0), size));

    for (size_t b = 0; b < blocks.size(); ++b) {
        const NxPageLayout::Block& block = blocks[b];
        const QString blockId = QString("r%1").arg(b + 1);
        xml.writeStartElement("TextBlock");
        xml.writeAttribute("ID", blockId);
        writeBox(block.box);
        for (size_t l = 0; l < block.lines.size(); ++l) {
            const NxPageLayout::Line& line = block.lines[l];
            const QString lineId = QString("%1_l%2").arg(blockId).arg(l + 1);
            xml.writeStartElement("TextLine");
            xml.writeAttribute("ID", lineId);
            writeBox(line.box);
            xml.writeAttribute("BASELINE", pointsText(line.baseline));
            for (size_t w = 0; w < line.words.size(); ++w) {
                const NxPageLayout::Word& word = line.words[w];
                if (w > 0) {
                    // The space between two words, where there is one.
                    const QRect& previous = line.words[w - 1].box;
                    xml.writeEmptyElement("SP");
                    const int gap = word.box.left() - previous.right() - 1;
                    if (gap > 0) {
                        xml.writeAttribute("HPOS", QString::number(previous.right() + 1));
                        xml.writeAttribute("VPOS", QString::number(line.box.top()));
                        xml.writeAttribute("WIDTH", QString::number(gap));
                    }
                }
                const NxGtRegion& region = page.regions[size_t(word.region)];
                xml.writeStartElement("String");
                xml.writeAttribute("ID", QString("%1_w%2").arg(lineId).arg(w + 1));
                if (region.contentType >= 0 && region.contentType <= 6)
                    xml.writeAttribute("TAGREFS", tagId(region.contentType));
                writeBox(word.box);
                xml.writeAttribute("CONTENT", QString::fromStdString(region.text));
                xml.writeStartElement("Shape");
                xml.writeEmptyElement("Polygon");
                xml.writeAttribute("POINTS", pointsText(word.outline));
                xml.writeEndElement(); // Shape
                xml.writeEndElement(); // String
            }
            xml.writeEndElement(); // TextLine
        }
        xml.writeEndElement(); // TextBlock
    }

    xml.writeEndElement(); // PrintSpace
    xml.writeEndElement(); // Page
    xml.writeEndElement(); // Layout
    xml.writeEndElement(); // alto
    xml.writeEndDocument();
    return bytes;
}

} // namespace mrk
