#include "session/NxSessionLogging.h"

// Warnings and worse are shown; debug and info lines only when switched on.
Q_LOGGING_CATEGORY(lcSession, "glyphmark.session", QtWarningMsg)
