#pragma once

class QPainter;

// The tools' icons and their cursors. A tool cursor's hot spot is its tip at
// (0, 0); the rotating cursor's is its centre.
namespace icons {

// The tool buttons: panning, rectangle, polygon.
void drawCursorIcon(QPainter &p);
void drawCursorRectIcon(QPainter &p);
void drawCursorPolyIcon(QPainter &p);
// The cursors of the same tools.
void drawCursor32(QPainter &p);
void drawCursorRect32(QPainter &p);
void drawCursorPoly32(QPainter &p);
void drawRotatingCursor(QPainter &p);

} // namespace icons
