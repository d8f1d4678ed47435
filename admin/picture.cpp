#include "picture.h"

#include "checkedconnect.h"
#include "painterhelpers.h"
#include "systempreferencies.h"

#include <QFileDialog>
#include <QPainter>
#include <QPushButton>

Picture::Picture(const QPair<QPushButton*, QPushButton*>& buttons, QWidget* parent)
    : QWidget(parent)
    , pUploadButton(buttons.first)
    , pClearButton(buttons.second)
{
    if (pUploadButton)
        connectChecked(pUploadButton, SIGNAL(clicked()), this, SLOT(on_pushButton_Upload_clicked_slot()));
    if (pClearButton)
        connectChecked(pClearButton, SIGNAL(clicked()), this, SLOT(on_pushButton_Clear_clicked_slot()));
}

bool Picture::setFileName(const QString& qsFileName)
{
    sFileName = qsFileName;
    update();
    return true;
}

void Picture::clearPicture()
{
    sFileName.clear();
    bChanged = true;
    update();
}

void Picture::on_pushButton_Upload_clicked_slot()
{
    QString selectedFilter = tr("JPEG (*.jpg *.jpeg)");
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open Picture"), SystemPreferencies::instance()->trainingsDir(),
        tr("Bitmap (*.bmp);; JPEG (*.jpg *.jpeg);; TIFF (*.tif);; All files (*.*)"), &selectedFilter);
    if (chosen.isEmpty())
        return;
    sFileName = chosen;
    bChanged = true;
    update();
}

void Picture::on_pushButton_Clear_clicked_slot()
{
    clearPicture();
}

void Picture::paintEvent(QPaintEvent*)
{
    if (sFileName.isEmpty())
        return;
    QPainter painter(this);
    drawPixmapFileScaled(&painter, sFileName, 0, 0, width(), height(), keepAspect);
}
