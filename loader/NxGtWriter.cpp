#include "loader/NxGtWriter.h"
#include <tinyxml.h>
namespace mrk {
NxGtWriter::NxGtWriter(const NxGT& page, QString xmlPath) : page(page), path(xmlPath) {}
bool NxGtWriter::write() { return false; }
bool NxGtWriter::build(TiXmlDocument&) { return false; }
QString NxGtWriter::recoveryFolder() { return QString(); }
}
