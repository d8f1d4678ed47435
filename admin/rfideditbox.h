#pragma once

#include "rfidmanager.h"
#include "stationtypes.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class RFIDEditBox;
}

// Edits one RFID tag: the alias is typed, the code comes from a swipe on any
// station's reader. The box follows every swipe from its construction on and
// never touches the tag store; the caller reads alias() and code().
class RFIDEditBox : public QDialog
{
    Q_OBJECT
public:
    explicit RFIDEditBox(QWidget* parent);
    ~RFIDEditBox() override;

    // Prepares the box for a tag (code 0: a new one) and runs it modally.
    void execEdit(const QString& qsTitle, const QString& qsAlias, TRFIDCode nCode);
    QString alias() const;
    TRFIDCode code() const { return nHeldCode; }

    // The code as the lists show it: upper-case hex, at least ten digits.
    static QString codeText(TRFIDCode nCode);

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void onStationRFIDReceived_slot(station::TStationPosition ePosition, TStationRFIDItem sStationRFIDItem);

private:
    void showCode(const QString& qsInfo, const QString& qsPrefix, TRFIDCode nCode);

    TRFIDCode nOpeningCode = 0;
    TRFIDCode nHeldCode = 0;
    std::unique_ptr<Ui::RFIDEditBox> ui;
};
