/*
 * Runs a modal tag edit box. execEdit loads the title, alias and code into the form and blocks in
 * exec(). While it runs, each swipe from the station handler replaces the held code. OK accepts
 * only with a non-empty trimmed alias and a non-zero held code, and the caller then reads alias()
 * and code().
 */
#include "rfideditbox.h"
#include "ui_rfideditbox.h"

#include "dialogform.h"
#include "stationhandler.h"
#include "traininghandler.h"

#include <QMessageBox>

RFIDEditBox::RFIDEditBox(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::RFIDEditBox)
{
    setUpDialogForm(this, *ui);
    TrainingHandler* pTraining = TrainingHandler::existing();
    // Without a training handler or its station handler the box gets no swipes and keeps the code
    // it was opened with.
    if (StationHandler* pStations = pTraining ? pTraining->stationHandler() : nullptr)
        connect(pStations, &StationHandler::onRFIDReceived_signal, this,
                &RFIDEditBox::onStationRFIDReceived_slot);
}

// Qt drops the connections of a destroyed receiver.
RFIDEditBox::~RFIDEditBox() = default;

QString RFIDEditBox::codeText(TRFIDCode nCode)
{
    // Zero-padded upper-case hex: code 0x1A2B gives "0000001A2B", and a code longer than ten
    // digits keeps all its digits.
    return QString::asprintf("%010llX", static_cast<unsigned long long>(nCode));
}

void RFIDEditBox::execEdit(const QString& qsTitle, const QString& qsAlias, TRFIDCode nCode)
{
    nOpeningCode = nCode;
    nHeldCode = nCode;
    ui->lineEdit_Alias->setText(qsAlias);
    setWindowTitle(qsTitle);
    showCode(QString(), tr("Code: "), nCode);
    exec();
}

QString RFIDEditBox::alias() const
{
    return ui->lineEdit_Alias->text().trimmed();
}

void RFIDEditBox::showCode(const QString& qsInfo, const QString& qsPrefix, TRFIDCode nCode)
{
    ui->label_Info->setText(qsInfo);
    ui->label_Code->setText(qsPrefix + codeText(nCode));
}

void RFIDEditBox::onStationRFIDReceived_slot(station::TStationPosition, TStationRFIDItem sStationRFIDItem)
{
    const TRFIDCode nCode = sStationRFIDItem.nCode;
    if (nCode != nOpeningCode) {
        showCode(tr("New RFID code received"), tr("New Code: "), nCode);
        nHeldCode = nCode;
        return;
    }
    // The tag the box opened with, swiped again: it is the box's code again, so
    // what the box shows and what it gives back agree.
    showCode(tr("Identical Code Received"), tr("Code: "), nOpeningCode);
    nHeldCode = nOpeningCode;
}

void RFIDEditBox::on_pushButton_OK_clicked()
{
    if (alias().isEmpty()) {
        QMessageBox::critical(this, tr("RFID"), tr("Please enter RFID alias"), QMessageBox::Ok);
        return;
    }
    // A new tag opens with code 0, so OK is refused until a swipe delivers a non-zero code.
    if (nHeldCode == 0) {
        QMessageBox::critical(this, tr("RFID"), tr("RFID code was not readed"), QMessageBox::Ok);
        return;
    }
    accept();
}

void RFIDEditBox::on_pushButton_Cancel_clicked()
{
    reject();
}
