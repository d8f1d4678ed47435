#pragma once

#include <QImage>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPaintEvent;
class QPushButton;

// Shows one picture file scaled into its area; the owner's upload and clear
// buttons let the user pick another file or remove the picture. The box only
// records the choice: it never copies, converts or deletes a file.
// A picture is decoded once, at the size of the box, and painted from that
// copy: a camera picture costs a second or more to decode in full.
class Picture : public QWidget
{
    Q_OBJECT
public:
    // buttons: the upload button first, the clear button second (not owned).
    Picture(const QPair<QPushButton*, QPushButton*>& buttons, QWidget* parent);

    // Shows the owner's current picture; not counted as a change.
    bool setFileName(const QString& qsFileName);
    void clearPicture();
    bool hasPicture() const { return !sFileName.isEmpty(); }
    bool isChanged() const { return bChanged; }
    QString fileName() const { return sFileName; }

    // When true the picture keeps its proportions inside the box.
    bool keepAspect = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_pushButton_Upload_clicked_slot();
    void on_pushButton_Clear_clicked_slot();

private:
    void showFile(const QString& qsFileName);
    // Makes the picture as it is painted at the box's present size (at the
    // first paint, and after a resize); decodes the file only when the decoded
    // copy is smaller than the box needs.
    void updateShown();

    QString sFileName;
    // The file decoded to the size it was first needed at (its own size when
    // smaller); null when the file does not load.
    QImage oDecoded;
    QSize oFileSize;
    bool bDecoded = false;
    QPixmap oShown;
    QSize oShownFor;
    QPushButton* pUploadButton = nullptr;
    QPushButton* pClearButton = nullptr;
    bool bChanged = false;
};
