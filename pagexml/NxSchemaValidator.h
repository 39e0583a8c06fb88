#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct _xmlSchema;

namespace mrk {

// Checks documents against a published XML schema (XSD), as the schemas of
// PAGE and ALTO define them. The schema is read once; checking is safe from
// several threads at a time.
class NxSchemaValidator
{
public:
    // Reads the schema at xsdPath, with the schemas it imports beside it.
    explicit NxSchemaValidator(const QString& xsdPath);
    ~NxSchemaValidator();

    NxSchemaValidator(const NxSchemaValidator&) = delete;
    NxSchemaValidator& operator=(const NxSchemaValidator&) = delete;

    // Empty when the schema could be read.
    QString error() const { return schemaError; }
    // The faults of a document, "line N: message" each; empty when it is
    // valid.
    QStringList validate(const QByteArray& document, const QString& name = QString()) const;
    QStringList validateFile(const QString& path) const;

private:
    struct SchemaFree {
        void operator()(_xmlSchema* schema) const;
    };
    std::unique_ptr<_xmlSchema, SchemaFree> schema;
    QString schemaError;
};

} // namespace mrk
