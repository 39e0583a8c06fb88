/*
 * Checks XML documents against one schema and returns the faults as lines of text. The constructor
 * parses the schema once and keeps it; validate parses a document, expands its internal entities
 * and runs it against that schema. An unreadable schema, file or document is reported in the same
 * list as a real fault, so callers need only test whether the list is empty.
 */
#include "pagexml/NxSchemaValidator.h"

#include "pagexml/NxLibXml.h"

#include <QFile>

#include <libxml/xmlschemas.h>

namespace mrk {

namespace {

// Callback for libxml2; target is the QStringList given at registration. Trimming removes the
// newline that ends its messages.
void collect(void* target, xmlError* error)
{
    if (!error || !error->message)
        return;
    static_cast<QStringList*>(target)->append(
        QString("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

} // namespace

void NxSchemaValidator::SchemaFree::operator()(_xmlSchema* s) const
{
    xmlSchemaFree(s);
}

NxSchemaValidator::NxSchemaValidator(const QString& xsdPath)
{
    NxLibXml::init();
    const QByteArray path = QFile::encodeName(xsdPath);
    std::unique_ptr<xmlSchemaParserCtxt, void (*)(xmlSchemaParserCtxt*)> parser(
        xmlSchemaNewParserCtxt(path.constData()), xmlSchemaFreeParserCtxt);
    if (!parser) {
        schemaError = "the schema " + xsdPath + " cannot be read";
        return;
    }
    QStringList faults;
    // Must be set before the parse, or the reasons for a rejected schema would be missing from
    // schemaError.
    xmlSchemaSetParserStructuredErrors(parser.get(), collect, &faults);
    schema.reset(xmlSchemaParse(parser.get()));
    if (!schema)
        schemaError = "the schema " + xsdPath + " cannot be read: " + faults.join("; ");
}

NxSchemaValidator::~NxSchemaValidator() = default;

QStringList NxSchemaValidator::validate(const QByteArray& document, const QString& name) const
{
    if (!schema)
        return {schemaError};
    QString error;
    NxXmlDocPtr doc = NxLibXml::parse(document, name, &error);
    if (!doc)
        return {error};
    NxLibXml::expandInternalEntities(doc.get());
    std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxt*)> context(xmlSchemaNewValidCtxt(schema.get()),
                                                                              xmlSchemaFreeValidCtxt);
    QStringList faults;
    xmlSchemaSetValidStructuredErrors(context.get(), collect, &faults);
    const int result = xmlSchemaValidateDoc(context.get(), doc.get());
    // An internal error returns -1 and may report nothing; without this line such a document would
    // pass as valid.
    if (result != 0 && faults.isEmpty())
        faults << "the document is not valid";
    return faults;
}

QStringList NxSchemaValidator::validateFile(const QString& path) const
{
    QByteArray bytes;
    QString error;
    if (!NxLibXml::readFile(path, &bytes, &error))
        return {error};
    return validate(bytes, path);
}

} // namespace mrk
