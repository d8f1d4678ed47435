/*
 * Wraps the generated note form and places a Picture widget, which works through the form's upload
 * and clear buttons, inside the picture group box. execNote fills both and runs the dialog
 * modally; the owner reads the text and picture afterwards.
 */
#include "templatenotedialog.h"
#include "ui_templatenotedialog.h"

#include "picture.h"
#include "windowplacement.h"

#include <QGridLayout>

TemplateNoteDialog::TemplateNoteDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TemplateNoteDialog)
{
    ui->setupUi(this);
    pPictureLayout = new QGridLayout();
    // Parented to the dialog, so it lives as long as the dialog.
    pPicture = new Picture(qMakePair(ui->pushButton_UploadPicture, ui->pushButton_ClearPicture), this);
    pPicture->keepAspect = true;
    pPictureLayout->addWidget(pPicture, 0, 1);
    ui->groupBox_Picture->setLayout(pPictureLayout);
    // Room below the group box title.
    pPictureLayout->setContentsMargins(0, 22, 0, 0);
    setWindowTitle(QStringLiteral("Note"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fitIntoScreenWhenShown(this);
}

TemplateNoteDialog::~TemplateNoteDialog() = default;

void TemplateNoteDialog::execNote(const QString& note, const QString& pictureFile)
{
    ui->plainTextEdit_Note->setPlainText(note);
    pPicture->setFileName(pictureFile);
    exec();
}

QString TemplateNoteDialog::noteText() const
{
    return ui->plainTextEdit_Note->document()->toPlainText();
}

void TemplateNoteDialog::on_pushButton_OK_clicked()
{
    accept();
}

void TemplateNoteDialog::on_pushButton_Cancel_clicked()
{
    // Closing a visible QDialog rejects it, so exec() returns with result() Rejected.
    close();
}
