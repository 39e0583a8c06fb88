#pragma once

#include <QLoggingCategory>

// Trace lines of the image and annotation views: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.view.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcView)
