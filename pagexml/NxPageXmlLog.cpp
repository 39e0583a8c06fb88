/*
 * Defines the page-file logging category, with debug messages off by default.
 */
#include "pagexml/NxPageXmlLog.h"

Q_LOGGING_CATEGORY(lcPageXml, "glyphmark.pagexml", QtInfoMsg)
