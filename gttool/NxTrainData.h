#pragma once

// The page ground truth as the interface works with it.

#include "gttool/NxGtRegion.h"
#include "gttool/NxGT.h"
