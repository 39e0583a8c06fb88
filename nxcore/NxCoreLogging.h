#pragma once

#include <QLoggingCategory>

// Trace lines of the utilities and geometry: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.nxcore.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcCore)
