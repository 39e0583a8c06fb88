#pragma once

#include <QLoggingCategory>

// Traces of reading images and ground truth that were refused or damaged
// (off by default: QT_LOGGING_RULES="glyphmark.read.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcRead)
