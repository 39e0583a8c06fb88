#include "propose/NxProposeLogging.h"

// Warnings and worse are shown; debug and info lines only when switched on.
Q_LOGGING_CATEGORY(lcPropose, "glyphmark.propose", QtWarningMsg)
