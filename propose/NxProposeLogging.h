#pragma once

#include <QLoggingCategory>

// Trace lines of the word finders and the alignment: off by default; switched on with
// QT_LOGGING_RULES="glyphmark.propose.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPropose)
