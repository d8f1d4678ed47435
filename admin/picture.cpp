/*
 * Paints one chosen picture file into the widget, decoding it lazily at paint time. showFile drops
 * all cached data. paintEvent calls updateShown whenever the widget size differs from the size the
 * cache was made for. updateShown decodes or re-decodes the file only when needed and scales the
 * result into oShown.
 */
#include "picture.h"

#include "logger.h"
#include "systempreferencies.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>

namespace {
// The size a picture of that size takes in the box.
QSize fittedSize(const QSize& oPicture, const QSize& oBox, bool bKeepAspect)
{
    // A 4000x3000 picture in a 400x400 box becomes 400x300 with the aspect kept, else 400x400.
    return bKeepAspect ? oPicture.scaled(oBox, Qt::KeepAspectRatio) : oBox;
}
} // namespace

Picture::Picture(const QPair<QPushButton*, QPushButton*>& buttons, QWidget* parent)
    : QWidget(parent)
    , pUploadButton(buttons.first)
    , pClearButton(buttons.second)
{
    if (pUploadButton)
        connect(pUploadButton, &QPushButton::clicked, this, &Picture::on_pushButton_Upload_clicked_slot);
    if (pClearButton)
        connect(pClearButton, &QPushButton::clicked, this, &Picture::on_pushButton_Clear_clicked_slot);
}

bool Picture::setFileName(const QString& qsFileName)
{
    showFile(qsFileName);
    return true;
}

void Picture::clearPicture()
{
    showFile(QString());
    bChanged = true;
}

void Picture::showFile(const QString& qsFileName)
{
    sFileName = qsFileName;
    oDecoded = QImage();
    oFileSize = QSize();
    bDecoded = false;
    oShown = QPixmap();
    oShownFor = QSize();
    update();
}

void Picture::updateShown()
{
    // Recorded even when nothing can be shown, so paintEvent does not retry until the size
    // changes.
    oShownFor = size();
    oShown = QPixmap();
    if (sFileName.isEmpty() || oShownFor.isEmpty())
        return;
    // Catches a reduced decode that the box has outgrown: a 4000x3000 file decoded at 400x300 is
    // read again when the box grows to 800x600.
    const bool bTooSmall = bDecoded && !oDecoded.isNull() && oDecoded.size() != oFileSize
        && (fittedSize(oFileSize, oShownFor, keepAspect).width() > oDecoded.width()
            || fittedSize(oFileSize, oShownFor, keepAspect).height() > oDecoded.height());
    if (!bDecoded || bTooSmall) {
        bDecoded = true;
        QImageReader reader(sFileName);
        // An invalid size means the reader could not tell it before decoding. The file is then
        // read in full and its size is taken from the image.
        oFileSize = reader.size();
        if (oFileSize.isValid()) {
            const QSize oTarget = fittedSize(oFileSize, oShownFor, keepAspect);
            // Never larger than the file: the box scales a small picture up itself.
            if (oTarget.width() < oFileSize.width() || oTarget.height() < oFileSize.height())
                reader.setScaledSize(oTarget.boundedTo(oFileSize));
        }
        oDecoded = reader.read();
        if (!oFileSize.isValid())
            oFileSize = oDecoded.size();
    }
    if (oDecoded.isNull())
        return;
    const QSize oTarget = fittedSize(oDecoded.size(), oShownFor, keepAspect);
    oShown = QPixmap::fromImage(oTarget == oDecoded.size()
                                    ? oDecoded
                                    : oDecoded.scaled(oTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void Picture::on_pushButton_Upload_clicked_slot()
{
    QString selectedFilter = tr("JPEG (*.jpg *.jpeg)");
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open Picture"), SystemPreferencies::instance()->trainingsDir(),
        tr("Bitmap (*.bmp);; JPEG (*.jpg *.jpeg);; TIFF (*.tif);; All files (*.*)"), &selectedFilter);
    // An empty result means the file dialog was cancelled; the picture and its change flag stay as
    // they were.
    if (chosen.isEmpty())
        return;
    showFile(chosen);
    bChanged = true;
}

void Picture::on_pushButton_Clear_clicked_slot()
{
    clearPicture();
}

void Picture::paintEvent(QPaintEvent*)
{
    if (sFileName.isEmpty())
        return;
    if (oShownFor != size())
        updateShown();
    if (oShown.isNull())
        return;
    QPainter painter(this);
    // Centred across the box when it keeps its proportions, at the top.
    painter.drawPixmap(keepAspect ? (width() - oShown.width()) / 2 : 0, 0, oShown);
}
