#pragma once

#include <QLoggingCategory>

// Trace lines of the training exports and the corpus report: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.training.debug=true" (or "glyphmark.*=true" for every folder).
Q_DECLARE_LOGGING_CATEGORY(lcTraining)
