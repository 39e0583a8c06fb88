#pragma once

#include <QLoggingCategory>

// Trace lines of the overlay widgets: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.widgets.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
