#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QImage;
class QPainter;
class QPixmap;

// Drawing functions that give every course and picture drawing one look. Each
// saves the painter state first and restores it, so the painter's pen, brush,
// font and render hints are as before the call. Lines use a pen of width 2.0
// (solid line, square cap, bevel join) unless a width is given.

// Text with the font set, its baseline at y + font height / 2: ending at x,
// starting at x, or centred on x.
void drawTextRightAligned(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color);
void drawTextLeftAligned(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color);
void drawTextCentered(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color);
// Antialiased text at (x, y) in the painter's current font.
void drawTextAt(QPainter* painter, const QString& text, int x, int y, const QColor& color);
// The text width and the font height.
void textSize(const QString& text, const QFont& font, int& w, int& h);

// Arc of the ellipse in (x, y, w, h), angles in whole degrees (Qt's convention).
void drawArc(QPainter* painter, int x, int y, int w, int h, int startDeg, int spanDeg, const QColor& color);
// bFill: the box filled with the colour only; otherwise outlined and filled.
void drawRectangle(QPainter* painter, int x, int y, int w, int h, const QColor& color, bool bFill);
void drawLine(QPainter* painter, int x1, int y1, int x2, int y2, const QColor& color, int width);

// Pictures; each returns the width of what it drew.
int drawPixmapCentered(QPainter* painter, const QPixmap& pixmap, int cx, int cy);
// Scaled to the height (aspect kept) unless height is 0, then centred.
int drawImageCentered(QPainter* painter, const QImage& image, int cx, int cy, int height);
// Loads the file; bKeepAspect scales it into w x h and draws it at
// ((w - x - width) / 2, y), otherwise it is stretched to w x h at (x, y).
// Draws nothing and returns 0 when the file does not load.
int drawPixmapFileScaled(QPainter* painter, const QString& path, int x, int y, int w, int h, bool bKeepAspect);
