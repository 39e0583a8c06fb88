/*
 * Defines lcRead with QtInfoMsg as its lowest level enabled by default.
 */
#include "loader/NxReadLog.h"

Q_LOGGING_CATEGORY(lcRead, "glyphmark.read", QtInfoMsg)
