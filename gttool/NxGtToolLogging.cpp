#include "gttool/NxGtToolLogging.h"

// Warnings and worse are shown; debug and info lines only when switched on.
Q_LOGGING_CATEGORY(lcGtTool, "glyphmark.gttool", QtWarningMsg)
