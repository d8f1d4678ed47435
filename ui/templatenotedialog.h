#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TemplateNoteDialog;
}

class Picture;
class QGridLayout;

// The note and picture of the template being edited. The dialog only shows and
// collects: its owner reads noteText() and the picture box after OK and changes
// the template itself.
class TemplateNoteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateNoteDialog(QWidget* parent = nullptr);
    ~TemplateNoteDialog() override;

    // Fills the note and shows the picture (an empty path shows none), then
    // runs the dialog modally; the caller reads result() afterwards.
    void execNote(const QString& note, const QString& pictureFile);
    // The note as typed (not trimmed).
    QString noteText() const;
    Picture* picture() const { return pPicture; }

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    Picture* pPicture = nullptr;
    QGridLayout* pPictureLayout = nullptr;
    std::unique_ptr<Ui::TemplateNoteDialog> ui;
};
