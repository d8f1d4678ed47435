#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TemplateDialog;
}

class QPushButton;
class QTreeWidget;

// The templates window: a list of the stored templates with LOAD, DELETE and
// CLOSE. The list and its two buttons are handed to the template editor, which
// does all the work; the dialog only opens and closes.
class TemplateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateDialog(QWidget* parent = nullptr);
    ~TemplateDialog() override;

    QTreeWidget* templatesTree() const;
    QPushButton* loadButton() const;
    QPushButton* deleteButton() const;

public slots:
    // A template was loaded: the dialog has done its job.
    void onCloseWindowRequest_slot();

private slots:
    void on_pushButton_Close_clicked();

private:
    std::unique_ptr<Ui::TemplateDialog> ui;
};
