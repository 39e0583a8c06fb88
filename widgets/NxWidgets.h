#pragma once

#include "widgets/NxInfoLabel.h"
#include "widgets/NxLabel.h"
#include "widgets/NxMenuBar.h"
#include "widgets/NxSplashScreen.h"
