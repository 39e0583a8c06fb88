#pragma once

#include <QLoggingCategory>

// Traces of reading, patching and exporting other tools' page files.
Q_DECLARE_LOGGING_CATEGORY(lcPageXml)
