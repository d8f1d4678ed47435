#pragma once

#include <QPair>
#include <QString>
#include <QWidget>

class QPaintEvent;
class QPushButton;

// Shows one picture file scaled into its area; the owner's upload and clear
// buttons let the user pick another file or remove the picture. The box only
// records the choice: it never copies, converts or deletes a file.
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
    QString sFileName;
    QPushButton* pUploadButton = nullptr;
    QPushButton* pClearButton = nullptr;
    bool bChanged = false;
};
