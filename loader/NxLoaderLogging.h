#pragma once

#include <QLoggingCategory>

// Trace lines of loading, navigation and saving: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.loader.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcLoader)
