#pragma once

class QPainter;

// The tool-bar icons, drawn on a 32 x 32 grid and shown at 16 x 16, so
// strokes stay at least two grid units wide.
namespace icons {

void drawNext(QPainter &p);
void drawPrevious(QPainter &p);
// Clockwise and counter-clockwise on screen.
void drawRotateCw(QPainter &p);
void drawRotateCc(QPainter &p);
void drawFullscreen(QPainter &p);
void drawZoomReset(QPainter &p);
void drawZoom100(QPainter &p);
void drawClose(QPainter &p);

} // namespace icons
