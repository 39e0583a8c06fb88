#pragma once

#include <QLoggingCategory>

// Trace lines of the ground-truth model and its files: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.gttool.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcGtTool)
