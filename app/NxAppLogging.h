#pragma once

#include <QLoggingCategory>

// Trace lines of the program start and the main windows: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.app.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcApp)
