#include "training/NxTrainingLogging.h"

// Warnings and worse are shown; debug and info lines only when switched on.
Q_LOGGING_CATEGORY(lcTraining, "glyphmark.training", QtWarningMsg)
