#pragma once

#include <QDialog>

#include <memory>

class QCloseEvent;
class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace Ui {
class GroupPersonDialog;
}

// The window in which the persons of the current training are chosen. It only
// holds the widgets, keeps its own layout in the settings store and announces
// each show; the selection logic is the persons selector's, which drives the
// widgets handed out by the accessors.
class GroupPersonDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GroupPersonDialog(QWidget* parent);
    ~GroupPersonDialog() override;

    QTreeWidget* playersSelectorTree() const;
    QTreeWidget* playersDetailsTree() const;
    QPushButton* applyButton() const;
    QPushButton* reloadButton() const;
    QPushButton* resetPersonsButton() const;
    QPushButton* collapseButton() const;

signals:
    void onShowEvent_signal();

public slots:
    // The selector's close request after APPLY.
    void onDialogCloseRequest_slot();

private slots:
    void on_pushButton_Close_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void saveLayout();
    void restoreLayout();

    std::unique_ptr<Ui::GroupPersonDialog> ui;
};
