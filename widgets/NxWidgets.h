#pragma once

#include "widgets/NxEditableRect.h"
#include "widgets/NxInfoLabel.h"
#include "widgets/NxLabel.h"
#include "widgets/NxMenuBar.h"
#include "widgets/NxSplashScreen.h"
#include "widgets/NxTransformRect.h"
