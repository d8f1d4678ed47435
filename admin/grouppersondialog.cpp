#include "grouppersondialog.h"
#include "guitypes.h"
#include "ui_grouppersondialog.h"

#include <QCloseEvent>
#include <QSettings>
#include <QShowEvent>

namespace {
const QString kOrganisation = QStringLiteral("HalvoSport");
const QString kApplication = QStringLiteral("KVX");
const char* const kKeyGeometry = "grouppersontree_geometry";
const char* const kKeyPositionX = "grouppersontree_position_x";
const char* const kKeyPositionY = "grouppersontree_position_y";
const char* const kKeySplitter0 = "grouppersontree_splitter_main_size_0";
const char* const kKeySplitter1 = "grouppersontree_splitter_main_size_1";
} // namespace

GroupPersonDialog::GroupPersonDialog(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::GroupPersonDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Select Groups / Persons"));
    restoreLayout();
    // The window reloads from the training on every show; a reload button
    // would only repeat that.
    ui->pushButton_Reload->hide();
}

GroupPersonDialog::~GroupPersonDialog()
{
    delete ui;
    ui = nullptr;
}

QTreeWidget* GroupPersonDialog::playersSelectorTree() const { return ui->treeWidget_PlayersSelector; }
QTreeWidget* GroupPersonDialog::playersDetailsTree() const { return ui->treeWidget_PlayersDetails; }
QPushButton* GroupPersonDialog::applyButton() const { return ui->pushButton_ApplyPlayerSelection; }
QPushButton* GroupPersonDialog::reloadButton() const { return ui->pushButton_Reload; }
QPushButton* GroupPersonDialog::resetPersonsButton() const { return ui->pushButton_ResetPersons; }
QPushButton* GroupPersonDialog::collapseButton() const { return ui->pushButton_Collapse; }

void GroupPersonDialog::on_dialogCloseRequest_slot()
{
    accept();
}

void GroupPersonDialog::on_pushButton_Close_clicked()
{
    reject();
}

void GroupPersonDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    emit on_showEvent_signal();
}

void GroupPersonDialog::closeEvent(QCloseEvent* event)
{
    saveLayout();
    QDialog::closeEvent(event);
}

void GroupPersonDialog::saveLayout()
{
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(QLatin1String(kKeyGeometry), saveGeometry());
    settings.setValue(QLatin1String(kKeyPositionX), pos().x());
    settings.setValue(QLatin1String(kKeyPositionY), pos().y());
    const QList<int> sizes = ui->splitter->sizes();
    settings.setValue(QLatin1String(kKeySplitter0), sizes.value(0));
    settings.setValue(QLatin1String(kKeySplitter1), sizes.value(1));
}

void GroupPersonDialog::restoreLayout()
{
    QSettings settings(kOrganisation, kApplication);
    restoreGeometry(settings.value(QLatin1String(kKeyGeometry)).toByteArray());

    bool bX = false;
    bool bY = false;
    const int x = settings.value(QLatin1String(kKeyPositionX)).toInt(&bX);
    const int y = settings.value(QLatin1String(kKeyPositionY)).toInt(&bY);
    if (bX && bY)
        move(x, y);

    QList<int> sizes;
    for (const char* key : {kKeySplitter0, kKeySplitter1}) {
        bool bOk = false;
        const int size = settings.value(QLatin1String(key)).toInt(&bOk);
        if (bOk)
            sizes.append(size);
    }
    if (sizes.size() != 2)
        sizes = {100, 200};
    ui->splitter->setSizes(sizes);
}
