#pragma once

#include "igui.h"

#include <connectionstate.h>
#include <rfcountrynorm.h>
#include <serialchecker.h>

#include <QList>
#include <QString>

class ClickLabel;
class QAction;
class QComboBox;
class QPushButton;
class QSpinBox;

// The radio part of the main window: norm and channel of the "Com Settings"
// group become radio parameters for the link and stored settings, a click on the
// status label becomes a connect or disconnect order, and every link state is
// shown in that label as a text and a colour. It owns none of its widgets.
class RFComWidgets : public iGui
{
    Q_OBJECT
public:
    // The widgets handed in by the main window, copied at construction.
    struct TWidgets
    {
        QAction* pActionConnect = nullptr;
        QAction* pActionDisconnect = nullptr;
        QPushButton* pPushButtonReceiversRefresh = nullptr;
        QComboBox* pComboBoxNorm = nullptr;
        QComboBox* pComboBoxReceivers = nullptr;
        QSpinBox* pSpinBoxChannel = nullptr;
        ClickLabel* pLabelStatus = nullptr;
    };

    // What the widgets allow: 1 enabled, 2 enabled and a click connects,
    // 3 disabled and a click disconnects.
    enum TWidgetState : int { WidgetState_None = 0, WidgetState_Idle = 1, WidgetState_Connect = 2, WidgetState_Disconnect = 3 };

    static const char* const StyleWhite;
    static const char* const StyleRed;
    static const char* const StyleGreen;

    RFComWidgets(const TWidgets* widgets, QObject* parent);

    // Returns 2; nothing to prepare.
    int init();
    // Shows the stored norm and channel and hands both to the link.
    void onPreferencesUpdate();

    void setWidgetState(int nState);
    int widgetState() const { return nWidgetState; }

    // The text a norm is shown by; empty for values outside 0..4.
    static QString normText(int nNorm);
    // The norm a text stands for; -1 for any other text (compared exactly).
    static RFCom::TRFCountryNorm normOfText(const QString& sText);

signals:
    void onRFCommandChange_signal(Training::TConnection_command eCommand);
    void onRFParametersChange_signal(RFCom::TRFCountryNorm eEA_val, int nChannel);
    void onDisplay_Clear_signal();
    void onSetReceiverSN_signal(QString sSN);
    void onRFRefreshReceivers();

public slots:
    void onActionConnect_triggered_slot();
    void onActionDisconnect_triggered_slot();
    void onLabel_RFStatusBar_clicked_slot();
    void onComboBoxNorm_currentTextChanged_slot(QString sText);
    void onSpinBoxChannel_valueChanged_slot(int value);
    void onComboBoxReceivers_currentTextChanged_slot(QString sText);
    void onPushButton_ReceiversRefresh_Clicked();
    void onStationCheckerUpdate(QList<TSerialDevice> lDevices);
    void onConnectionStateChange_slot(Training::TConnection_state eState);

private:
    // Tells the user that a changed norm or channel was not kept.
    void settingsNotSaved();

    TWidgets sWidgets;
    int nWidgetState = WidgetState_None;
    bool bConnectOnClick = true;
    // A connect found no receiver: its text stays past the link's end until the next click.
    bool bHoldNotFound = false;
};
