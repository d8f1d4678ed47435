/*
 * Checks the painting helpers by drawing each one onto a fresh white image and measuring the box
 * of non-white pixels with inkBox. The tests cover where text lands around its reference point,
 * text measurement, arcs, filled and outlined rectangles, thick lines, and pictures that are
 * scaled or centred. The last test runs every helper on one painter and checks that its pen,
 * brush, font and antialiasing are unchanged afterwards. initTestCase must set the shared font
 * before any slot uses it.
 */
#include "painterhelpers.h"
#include "testworkdir.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <functional>

namespace {

// Bounding box of every pixel that is not white.
QRect inkBox(const QImage& image)
{
    // The edges start inverted, so the first non-white pixel sets all four; right staying at -1
    // marks an image with no ink.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // The two-point QRect includes both corners, so a single ink pixel at (5,5) gives a 1x1 box;
    // no ink gives a null QRect, which callers test with isNull.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage blank(int w = 300, int h = 200)
{
    // RGB32 pixels compare directly against qRgb values, with opaque alpha on both sides.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage paint(const std::function<void(QPainter*)>& draw, int w = 300, int h = 200)
{
    QImage image = blank(w, h);
    QPainter painter(&image);
    draw(&painter);
    // Ending the painter before the copy is returned makes sure every stroke is in the image that
    // gets measured.
    painter.end();
    return image;
}

} // namespace

class TestPainterHelpers : public QObject
{
    Q_OBJECT

private:
    // Arial at 20 pixels, shared by the text tests and set once in initTestCase.
    QFont oFont;

private slots:
    void initTestCase()
    {
        oFont = QFont(QStringLiteral("Arial"));
        oFont.setPixelSize(20);
    }

    // Glyph side bearings leave a pixel or two between the advance box and the ink.
    void textIsPlacedAroundTheReferencePoint()
    {
        const QString text = QStringLiteral("HHHH");
        const int h = QFontMetrics(oFont).height();
        const int ascentBelowBaseline = 0; // "H" has no descender

        const QRect right = inkBox(paint([&](QPainter* p) { drawTextRightAligned(p, oFont, text, 200, 100, Qt::black); }));
        QVERIFY2(right.right() <= 202 && right.right() >= 196, qPrintable(QString::number(right.right())));
        // The expected bottom is the reference y plus half the line height, less one; with a
        // height of 23 that is 100 + 11 - 1 = 110, give or take 2 pixels.
        QVERIFY(qAbs(right.bottom() - (100 + h / 2 - 1 + ascentBelowBaseline)) <= 2);

        const QRect longer = inkBox(paint([&](QPainter* p) {
            drawTextRightAligned(p, oFont, text + text, 200, 100, Qt::black);
        }));
        // Doubling the text keeps the right edge within a pixel and moves the left edge more than
        // 20 pixels further left, so right-aligned text grows leftward from x 200.
        QVERIFY(qAbs(longer.right() - right.right()) <= 1);
        QVERIFY(longer.left() < right.left() - 20);

        const QRect left = inkBox(paint([&](QPainter* p) { drawTextLeftAligned(p, oFont, text, 50, 100, Qt::black); }));
        QVERIFY(left.left() >= 48 && left.left() <= 54);
        // All three alignments share one vertical placement, so their bottoms match exactly.
        QCOMPARE(left.bottom(), right.bottom());

        const QRect centred = inkBox(paint([&](QPainter* p) { drawTextCentered(p, oFont, text, 150, 100, Qt::black); }));
        QVERIFY2(qAbs(centred.center().x() - 150) <= 2, qPrintable(QString::number(centred.center().x())));
        QCOMPARE(centred.bottom(), right.bottom());
    }

    void textSizeMatchesTheFontMetrics()
    {
        int w = 0;
        int h = 0;
        // textSize returns through its reference arguments; both must equal the font metrics for
        // the same string.
        textSize(QStringLiteral("12.345 s"), oFont, w, h);
        const QFontMetrics metrics(oFont);
        QCOMPARE(w, metrics.horizontalAdvance(QStringLiteral("12.345 s")));
        QCOMPARE(h, metrics.height());
    }

    void arcFromNinetyOverHalfTurnIsTheLeftHalf()
    {
        // A 100x100 box at (50,50) is centred on (100,100); the span from 90 degrees over 180
        // covers the left half, so the ink stays left of about x 100.
        const QRect box = inkBox(paint([](QPainter* p) { drawArc(p, 50, 50, 100, 100, 90, 180, Qt::black); }));
        QVERIFY(!box.isNull());
        QVERIFY2(box.right() <= 102, qPrintable(QString::number(box.right()))); // centre x is 100
        QVERIFY(box.left() <= 51);
        QVERIFY(box.top() <= 51 && box.bottom() >= 149);
    }

    void rectangleAndLine()
    {
        const QImage filled = paint([](QPainter* p) { drawRectangle(p, 10, 20, 30, 40, Qt::red, true); });
        // Filled, the ink covers exactly x 10 to 39 and y 20 to 59.
        QCOMPARE(inkBox(filled), QRect(10, 20, 30, 40));
        QCOMPARE(filled.pixel(25, 40), qRgb(255, 0, 0));
        const QImage outlined = paint([](QPainter* p) { drawRectangle(p, 10, 20, 30, 40, Qt::blue, false); });
        // The pen may spread past the edges, so the outline box is only required to contain the
        // rectangle.
        QVERIFY(inkBox(outlined).contains(QRect(10, 20, 30, 40)));
        QCOMPARE(outlined.pixel(25, 40), qRgb(0, 0, 255));

        const QRect line = inkBox(paint([](QPainter* p) { drawLine(p, 20, 100, 220, 100, Qt::black, 6); }));
        QVERIFY(line.height() >= 5 && line.height() <= 8);
        QVERIFY(line.left() <= 20 - 2 && line.right() >= 220 + 2); // square cap reaches past the ends
    }

    void picturesAreCentredOrScaled()
    {
        TestWorkDir dir;
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(QStringLiteral("picture.png")));

        int width = 0;
        QImage image = paint([&](QPainter* p) {
            width = drawPixmapFileScaled(p, QStringLiteral("picture.png"), 0, 10, 100, 100, true);
        });
        // A 200x100 picture fitted into 100x100 keeps its 2:1 ratio: 100 wide, 50 high, from
        // (0,10); the return value is the drawn width.
        QCOMPARE(width, 100);
        QCOMPARE(inkBox(image), QRect(0, 10, 100, 50));

        image = paint([&](QPainter* p) {
            width = drawPixmapFileScaled(p, QStringLiteral("picture.png"), 5, 10, 100, 100, false);
        });
        QCOMPARE(width, 100);
        // Without keeping the ratio, the picture fills the full 100x100 from (5,10).
        QCOMPARE(inkBox(image), QRect(5, 10, 100, 100));

        image = paint([&](QPainter* p) {
            width = drawPixmapFileScaled(p, QStringLiteral("missing.png"), 0, 0, 100, 100, true);
        });
        QCOMPARE(width, 0);
        QVERIFY(inkBox(image).isNull());

        image = paint([&](QPainter* p) { width = drawPixmapCentered(p, QPixmap::fromImage(picture), 150, 100); });
        QCOMPARE(width, 200);
        // Centred on (150,100) at its own 200x100 size, the picture starts at (50,50).
        QCOMPARE(inkBox(image), QRect(50, 50, 200, 100));

        image = paint([&](QPainter* p) { width = drawImageCentered(p, picture, 150, 100, 50); });
        QCOMPARE(width, 100);
        // Scaled to a height of 50, it is 100 wide and centred at (150,100), so it starts at
        // (100,75).
        QCOMPARE(inkBox(image), QRect(100, 75, 100, 50));
    }

    void painterStateIsLeftAsFound()
    {
        TestWorkDir dir;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(QStringLiteral("p.png")));

        QImage image = blank();
        QPainter painter(&image);
        const QPen pen(Qt::magenta, 5, Qt::DashLine);
        const QBrush brush(Qt::cyan, Qt::Dense3Pattern);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(9);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The font is read back after setFont, so the final comparison uses the font as the
        // painter holds it.
        const QFont fontBefore = painter.font(); // as the painter resolved it

        drawTextRightAligned(&painter, oFont, QStringLiteral("a"), 10, 10, Qt::black);
        drawTextLeftAligned(&painter, oFont, QStringLiteral("a"), 10, 10, Qt::black);
        drawTextCentered(&painter, oFont, QStringLiteral("a"), 10, 10, Qt::black);
        drawTextAt(&painter, QStringLiteral("a"), 10, 10, Qt::black);
        drawArc(&painter, 0, 0, 10, 10, 0, 90, Qt::black);
        drawRectangle(&painter, 0, 0, 10, 10, Qt::black, true);
        drawRectangle(&painter, 0, 0, 10, 10, Qt::black, false);
        drawLine(&painter, 0, 0, 10, 10, Qt::black, 3);
        drawPixmapCentered(&painter, QPixmap::fromImage(picture), 10, 10);
        drawImageCentered(&painter, picture, 10, 10, 5);
        drawPixmapFileScaled(&painter, QStringLiteral("p.png"), 0, 0, 10, 10, true);

        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), brush);
        QCOMPARE(painter.font(), fontBefore);
        QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at the end.
QTEST_MAIN(TestPainterHelpers)
#include "tst_painterhelpers.moc"
