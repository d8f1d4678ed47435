/*
 * Builds the backlight dialog in code and wires its widgets directly. The check box and the spin
 * box each emit a preview of the current values through on_ExtClockSettingsChange_signal. OK
 * accepts, or, when an accept check is set, accepts only if that check approves the values.
 * execSettings seeds the widgets and runs the dialog modally, and settings() reads the widgets, so
 * it reflects what is on screen.
 */
#include "externaldisplaysettings_dialog.h"

#include "windowplacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

ExternalDisplaySettings_Dialog::ExternalDisplaySettings_Dialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExternalDisplaySettings_Dialog"));
    resize(292, 134);
    setWindowTitle(QStringLiteral("Dialog"));

    auto* pMainLayout = new QVBoxLayout(this);
    pMainLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* pGroupBox = new QGroupBox(tr("Backlight"), this);
    pGroupBox->setObjectName(QStringLiteral("groupBox"));
    auto* pGroupLayout = new QVBoxLayout(pGroupBox);
    pGroupLayout->setObjectName(QStringLiteral("verticalLayout"));
    pGroupLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* pRow = new QHBoxLayout();
    pRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    pCheckBox = new QCheckBox(tr("Enable Backlight Setting"), pGroupBox);
    pCheckBox->setObjectName(QStringLiteral("checkBox_BacklightEnabled"));
    pSpinBox = new QSpinBox(pGroupBox);
    pSpinBox->setObjectName(QStringLiteral("spinBox_BacklightValue"));
    // Levels outside 1..10 are clamped by the spin box, so execSettings(true, 0) shows 1.
    pSpinBox->setRange(1, 10);
    pSpinBox->setMaximumWidth(50);
    pRow->addWidget(pCheckBox);
    pRow->addWidget(pSpinBox);
    pGroupLayout->addLayout(pRow);
    pMainLayout->addWidget(pGroupBox);

    auto* pButtons = new QHBoxLayout();
    pButtons->setObjectName(QStringLiteral("horizontalLayout"));
    pButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pOk = new QPushButton(tr("OK"), this);
    pOk->setObjectName(QStringLiteral("pushButton_OK"));
    auto* pCancel = new QPushButton(tr("CANCEL"), this);
    pCancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pMainLayout->addLayout(pButtons);

    // Connected here only: a second binding by name would preview every change twice.
    connect(pSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &ExternalDisplaySettings_Dialog::on_spinBox_BacklightValueChange_slot);
    connect(pCheckBox, &QCheckBox::clicked, this,
            &ExternalDisplaySettings_Dialog::on_checkBox_BacklightEnabled_clicked);
    connect(pOk, &QPushButton::clicked, this, &ExternalDisplaySettings_Dialog::on_pushButton_OK_clicked_slot);
    connect(pCancel, &QPushButton::clicked, this, &ExternalDisplaySettings_Dialog::on_pushButton_Cancel_clicked_slot);

    setWindowTitle(tr("External Display Settings"));
    // No designer form exists here, so the help button and the screen fitting are set up by hand.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fitIntoScreenWhenShown(this);
}

SystemPreferences::TExtDisplaySettings ExternalDisplaySettings_Dialog::settings() const
{
    SystemPreferences::TExtDisplaySettings sSettings;
    // Built fresh from the widgets on each call, including the level while its box is hidden.
    sSettings.bBacklightEnabled = pCheckBox->isChecked();
    sSettings.nBacklightValue = pSpinBox->value();
    return sSettings;
}

bool ExternalDisplaySettings_Dialog::execSettings(bool bEnabled, int nLevel)
{
    pCheckBox->setChecked(bEnabled);
    // setChecked does not emit clicked, so the slot is called by hand to show or hide the spin box
    // and to send the first preview.
    on_checkBox_BacklightEnabled_clicked(bEnabled);
    // Emits valueChanged, and so a second preview, only when nLevel differs from the box's current
    // value.
    pSpinBox->setValue(nLevel);
    return exec() == QDialog::Accepted;
}

void ExternalDisplaySettings_Dialog::setAcceptCheck(
    std::function<bool(const SystemPreferences::TExtDisplaySettings&)> fCheck)
{
    fAcceptCheck = std::move(fCheck);
}

void ExternalDisplaySettings_Dialog::on_checkBox_BacklightEnabled_clicked(bool checked)
{
    // The level box is hidden while the backlight is off, not disabled.
    pSpinBox->setVisible(checked);
    emit on_ExtClockSettingsChange_signal(settings());
}

void ExternalDisplaySettings_Dialog::on_spinBox_BacklightValueChange_slot(int)
{
    emit on_ExtClockSettingsChange_signal(settings());
}

void ExternalDisplaySettings_Dialog::on_pushButton_OK_clicked_slot()
{
    // With no check set, OK accepts unconditionally. A false check leaves the dialog open with its
    // values.
    if (fAcceptCheck && !fAcceptCheck(settings()))
        return;
    accept();
}

void ExternalDisplaySettings_Dialog::on_pushButton_Cancel_clicked_slot()
{
    reject();
}
