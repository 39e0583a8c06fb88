#pragma once

// Core utilities and plane geometry.

#include "nxcore/NxException.h"
#include "nxcore/NxStringify.h"
#include "nxcore/NxDebugStream.h"
#include "nxcore/NxTimer.h"
#include "nxcore/NxVector.h"
#include "nxcore/NxVector3.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxRect.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxRotatingRect.h"
