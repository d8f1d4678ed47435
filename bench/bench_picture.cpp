// Repaint of the person dialog's picture box with a very large picture: a
// 12000x12000 PNG (a camera picture is a tenth of it).
//
// Prints, in ms:
//   - the first paint, which decodes the file at the size of the box;
//   - every repaint after the first (best / median of the rounds), beside its
//     floor: painting an already scaled pixmap of the box's size the same way;
//   - once, for comparison, a paint that decodes the whole file as every paint
//     of the box did before.
// Goal: a repaint after the first <= 5 ms.
//
// Usage: bench_picture [rounds]   (default 50)
// Build it in a release folder for meaningful figures (see README.md).

#include "benchsupport.h"

#include "painterhelpers.h"
#include "picture.h"

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSide = 12000;
const QSize kBox(200, 240);

// A picture that is not one colour (a flat one decodes unusually fast), written
// with little compression so that making it takes seconds, not minutes.
bool writeLargePicture(const QString& path)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = qRgb((x / 37) & 0xFF, (y / 41) & 0xFF, ((x ^ y) >> 5) & 0xFF);
    }
    QImageWriter writer(path, "png");
    writer.setCompression(1);
    return writer.write(image);
}

// Paints a prepared pixmap as the picture box paints its own.
class FloorBox : public QWidget
{
public:
    explicit FloorBox(const QPixmap& pixmap)
        : oPixmap(pixmap)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap((width() - oPixmap.width()) / 2, 0, oPixmap);
    }

private:
    QPixmap oPixmap;
};

double timeRender(QWidget& widget, QPixmap& canvas)
{
    QElapsedTimer timer;
    timer.start();
    widget.render(&canvas);
    return bench::msSince(timer);
}

bench::Figures repaints(QWidget& widget, int rounds)
{
    QPixmap canvas(kBox);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(timeRender(widget, canvas));
    return bench::summarize(times);
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    bench::Program<QApplication> program(argc, argv, 50);
    if (!program.ready())
        return 1;
    const QString path = QStringLiteral("large.png");
    if (!writeLargePicture(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    QPushButton upload;
    QPushButton clear;
    Picture box(qMakePair(&upload, &clear), nullptr);
    box.keepAspect = true;
    box.resize(kBox);
    box.setFileName(path);
    QPixmap canvas(kBox);
    const double first = timeRender(box, canvas);
    const bench::Figures after = repaints(box, program.count);

    const QPixmap scaled = QPixmap::fromImage(QImage(path).scaled(kBox, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    FloorBox floorBox(scaled);
    floorBox.resize(kBox);
    timeRender(floorBox, canvas);
    const bench::Figures floor = repaints(floorBox, program.count);

    QElapsedTimer timer;
    timer.start();
    {
        QPainter painter(&canvas);
        drawPixmapFileScaled(&painter, path, 0, 0, kBox.width(), kBox.height(), true);
    }
    const double decodeAll = bench::msSince(timer);

    std::printf("picture box %dx%d with a %dx%d PNG, %d rounds (best / median), ms\n", kBox.width(), kBox.height(),
                kSide, kSide, program.count);
    std::printf("  first paint (decodes the file):      %9.1f\n", first);
    std::printf("  repaint after the first:             %9.3f / %9.3f   floor %7.3f / %7.3f   goal <= 5\n", after.best,
                after.median, floor.best, floor.median);
    std::printf("  one paint decoding the whole file:   %9.1f   (every paint, before)\n", decodeAll);
    bench::guard("picture: repaint / painting the scaled pixmap (median)", after.median, floor.median, 3.0);
    return bench::guardsExitCode();
}
