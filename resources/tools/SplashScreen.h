#pragma once

#include <QImage>

// The picture of the about dialog.
namespace icons {

QImage splashScreen();

} // namespace icons
