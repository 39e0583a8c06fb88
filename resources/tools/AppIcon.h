#pragma once

#include <QByteArray>

class QPainter;

// The program's icon for its window and the desktop menu: the same shapes
// give the PNGs of every size (drawn on a 32 x 32 grid) and the scalable SVG.
namespace icons {

void drawAppIcon(QPainter &p);
QByteArray appIconSvg();

} // namespace icons
