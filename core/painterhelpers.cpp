/*
 * Draws text, shapes and pictures on a QPainter with one shared look. Each drawing function
 * returns at once on a null painter (the picture functions still return a width); otherwise it
 * saves the painter state, sets a pen, brush or font, draws, and restores. The three aligned text
 * functions go through drawAnchoredText, which measures the text with textSize and moves its left
 * edge. The shape functions share the solid pen, brush and antialiasing from setShapeStyle.
 */
#include "painterhelpers.h"

#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointF>

namespace {

// The pen's colour comes from its solid brush of the given colour.
QPen standardPen(const QColor& color, qreal width = 2.0)
{
    return QPen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Pen, solid brush and antialiasing shared by the shape functions.
void setShapeStyle(QPainter* painter, const QColor& color, qreal width = 2.0)
{
    // The brush has the same colour, so drawRect both outlines and fills.
    painter->setPen(standardPen(color, width));
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
}

enum class TextAnchor { Left, Right, Centre };

// The anchor moves only the left edge, and the baseline goes half a font height below y. Example:
// text 40 wide at x 100 starts at 60 for Right, 80 for Centre and 100 for Left.
void drawAnchoredText(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color,
                      TextAnchor eAnchor)
{
    if (!painter)
        return;
    int w = 0;
    int h = 0;
    textSize(text, font, w, h);
    int left = x;
    if (eAnchor == TextAnchor::Right)
        left = x - w;
    else if (eAnchor == TextAnchor::Centre)
        left = x - w / 2;
    // No antialiasing hint is set here, unlike in drawTextAt.
    painter->save();
    painter->setPen(standardPen(color));
    painter->setFont(font);
    painter->drawText(QPointF(left, y + h / 2), text);
    painter->restore();
}

} // namespace

void drawTextRightAligned(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color)
{
    drawAnchoredText(painter, font, text, x, y, color, TextAnchor::Right);
}

void drawTextLeftAligned(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color)
{
    drawAnchoredText(painter, font, text, x, y, color, TextAnchor::Left);
}

void drawTextCentered(QPainter* painter, const QFont& font, const QString& text, int x, int y, const QColor& color)
{
    drawAnchoredText(painter, font, text, x, y, color, TextAnchor::Centre);
}

void drawTextAt(QPainter* painter, const QString& text, int x, int y, const QColor& color)
{
    if (!painter)
        return;
    painter->save();
    // Uses the shape style, so the text is antialiased; the font is the one the painter already
    // has.
    setShapeStyle(painter, color);
    painter->drawText(QPointF(x, y), text);
    painter->restore();
}

void textSize(const QString& text, const QFont& font, int& w, int& h)
{
    const QFontMetrics metrics(font);
    w = metrics.horizontalAdvance(text);
    h = metrics.height();
}

void drawArc(QPainter* painter, int x, int y, int w, int h, int startDeg, int spanDeg, const QColor& color)
{
    if (!painter)
        return;
    painter->save();
    setShapeStyle(painter, color);
    // QPainter takes angles in sixteenths of a degree: 90 degrees becomes 1440.
    painter->drawArc(x, y, w, h, startDeg * 16, spanDeg * 16);
    painter->restore();
}

void drawRectangle(QPainter* painter, int x, int y, int w, int h, const QColor& color, bool bFill)
{
    if (!painter)
        return;
    painter->save();
    setShapeStyle(painter, color);
    // fillRect uses the brush set above and draws no outline. drawRect draws the pen outline and
    // fills it with the brush of the same colour.
    if (bFill)
        painter->fillRect(x, y, w, h, painter->brush());
    else
        painter->drawRect(x, y, w, h);
    painter->restore();
}

void drawLine(QPainter* painter, int x1, int y1, int x2, int y2, const QColor& color, int width)
{
    if (!painter)
        return;
    painter->save();
    // The int width becomes the pen's width in place of the default 2.0.
    setShapeStyle(painter, color, width);
    painter->drawLine(x1, y1, x2, y2);
    painter->restore();
}

int drawPixmapCentered(QPainter* painter, const QPixmap& pixmap, int cx, int cy)
{
    const int pw = pixmap.width();
    const int ph = pixmap.height();
    // With a null painter nothing is drawn, but the width is still returned.
    if (!painter)
        return pw;
    painter->save();
    // The halves are integer halves: a pixmap 41 wide centred on cx 100 starts at 80.
    painter->drawPixmap(QPointF(cx - pw / 2, cy - ph / 2), pixmap);
    painter->restore();
    return pw;
}

int drawImageCentered(QPainter* painter, const QImage& image, int cx, int cy, int height)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // scaledToHeight keeps the aspect ratio: 200x100 at height 50 becomes 100x50.
    if (height != 0)
        pixmap = pixmap.scaledToHeight(height, Qt::FastTransformation);
    return drawPixmapCentered(painter, pixmap, cx, cy);
}

int drawPixmapFileScaled(QPainter* painter, const QString& path, int x, int y, int w, int h, bool bKeepAspect)
{
    QPixmap pixmap;
    if (!pixmap.load(path) || pixmap.isNull())
        return 0;
    // Unlike drawPixmapCentered, this gives 0 for a null painter, not the width.
    if (!painter)
        return 0;
    painter->save();
    QPixmap scaled;
    QPointF topLeft(x, y);
    if (bKeepAspect) {
        scaled = pixmap.scaled(w, h, Qt::KeepAspectRatio, Qt::FastTransformation);
        topLeft = QPointF((w - x - scaled.width()) / 2, y);
    } else {
        scaled = pixmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    painter->drawPixmap(topLeft, scaled);
    painter->restore();
    // The returned width is the scaled one, which with bKeepAspect can be less than w.
    return scaled.width();
}
