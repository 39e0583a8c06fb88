#pragma once

// Image loading, folder navigation, saving and rotation.

#include "loader/NxImageLoader.h"
