/*
 * Connects the radio settings group to the link and to the stored settings, and shows each link
 * state in the status label. The constructor fills the norm box and the channel range, then wires
 * each widget that exists to a slot. Norm and channel changes are stored through
 * SystemPreferencies and passed on as onRFParametersChange_signal. A click on the label sends a
 * connect or disconnect command, chosen by bConnectOnClick. setWidgetState sets that flag from the
 * row that stateView finds for each reported link state, and the receiver box is refilled from
 * station checker updates.
 */
#include "rfcomwidgets.h"

#include "clicklabel.h"

#include <systempreferencies.h>

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>

// The three label styles that stateView assigns to the link states.
const char* const RFComWidgets::StyleWhite = "QLabel { background-color : white; color : gray; }";
const char* const RFComWidgets::StyleRed = "QLabel { background-color : red;   color : black; }";
const char* const RFComWidgets::StyleGreen = "QLabel { background-color : green; color : white; }";

namespace {

// Item order of the norm combo box is the norm's value.
const char* const kNormTexts[] = { "EUROPE - E", "AMERICA - A", "CHINA - C", "INDIA - I", "AU AS - U" };

// One row of the state table: the state it matches, the label text, the widget state it leads to
// and the label style.
struct TStateView
{
    Training::TConnection_state eState;
    const char* sText;
    int nWidgetState;
    const char* sStyle;
};

// What the status label shows in each link state; an unknown state shows
// "default" and leaves the widgets idle.
TStateView stateView(Training::TConnection_state eState)
{
    using namespace Training;
    const int Idle = RFComWidgets::WidgetState_Idle;
    const int ClickConnects = RFComWidgets::WidgetState_Connect;
    const int ClickDisconnects = RFComWidgets::WidgetState_Disconnect;
    const char* const White = RFComWidgets::StyleWhite;
    const char* const Red = RFComWidgets::StyleRed;
    const char* const Green = RFComWidgets::StyleGreen;
    // Searched in order and the first row that matches wins. ReadyToConnect and ThreadEnded share
    // a text and a style, so both look alike to the user.
    const TStateView kViews[] = {
        { Uninitialized, "Uninitialized", Idle, White },
        { ReadyToConnect, "CLICK to CONNECT", ClickConnects, Red },
        { ReceiverNotFound, "Can Not Find Device", ClickConnects, White },
        { PortNotOpened, "Unable to Open Com Port", ClickConnects, White },
        { InitTimeout, "Initialization time out", ClickConnects, White },
        { WrongStationParameters, "Wrong Station Parameters", ClickConnects, White },
        { ResetFailed, "Reset device failed", ClickConnects, White },
        { DeinitTimeout, "Deinitialization time out", ClickDisconnects, White },
        { Connected, "Connected", ClickDisconnects, White },
        { ReceivingOK, "Connection OK - CLICK to DISCONNECT", ClickDisconnects, Green },
        { ReceivingFailed, "Receiving FAILED", ClickDisconnects, Red },
        { Disconnecting, "Disconnecting", ClickDisconnects, White },
        { Disconnected, "Disconnected", ClickConnects, White },
        { ThreadEnded, "CLICK to CONNECT", ClickConnects, Red },
    };
    for (const TStateView& view : kViews) {
        if (view.eState == eState)
            return view;
    }
    // Keeps the unknown state in the returned view, but its WidgetState_Idle leaves
    // bConnectOnClick as it was.
    return { eState, "default", Idle, White };
}

} // namespace

// Any member of widgets may be null, and widgets itself may be null (then every pointer stays
// null). Every later use checks its pointer, so a missing widget is simply left out.
RFComWidgets::RFComWidgets(const TWidgets* widgets, QObject* parent)
    : iGui(parent)
{
    // Registering these types by name lets them travel through queued signal connections, such as
    // a state signal sent from another thread.
    qRegisterMetaType<Training::TConnection_command>("Training::TConnection_command");
    qRegisterMetaType<Training::TConnection_state>("Training::TConnection_state");
    qRegisterMetaType<RFCom::TRFCountryNorm>("RFCom::TRFCountryNorm");
    qRegisterMetaType<QList<TSerialDevice>>("QList<TSerialDevice>");
    if (widgets)
        sWidgets = *widgets;

    // The status label is the only connect and disconnect control the user sees.
    if (sWidgets.pActionConnect) {
        sWidgets.pActionConnect->setText(QStringLiteral("CONNECT"));
        sWidgets.pActionConnect->setVisible(false);
    }
    if (sWidgets.pActionDisconnect) {
        sWidgets.pActionDisconnect->setText(QStringLiteral("DISCONNECT"));
        sWidgets.pActionDisconnect->setVisible(false);
    }

    // Set up before the connections below exist: construction stores nothing and
    // tells the link nothing.
    if (sWidgets.pComboBoxNorm) {
        for (const char* text : kNormTexts)
            sWidgets.pComboBoxNorm->addItem(QIcon(), QLatin1String(text));
    }
    if (sWidgets.pSpinBoxChannel) {
        // Setting the minimum and maximum after the value clamps that value into the channel
        // range.
        sWidgets.pSpinBoxChannel->setValue(0);
        sWidgets.pSpinBoxChannel->setMinimum(RFCom::ChannelFirst);
        sWidgets.pSpinBoxChannel->setMaximum(RFCom::ChannelLast);
    }

    // Skips a null sender, so a widget the main window did not hand in is never connected.
    auto link = [this](auto* sender, auto signal, auto slot) {
        if (sender)
            connect(sender, signal, this, slot);
    };
    link(sWidgets.pActionConnect, &QAction::triggered, &RFComWidgets::onActionConnect_triggered_slot);
    link(sWidgets.pActionDisconnect, &QAction::triggered, &RFComWidgets::onActionDisconnect_triggered_slot);
    link(sWidgets.pComboBoxNorm, &QComboBox::currentTextChanged, &RFComWidgets::onComboBoxNorm_currentTextChanged_slot);
    link(sWidgets.pComboBoxReceivers, &QComboBox::currentTextChanged,
         &RFComWidgets::onComboBoxReceivers_currentTextChanged_slot);
    link(sWidgets.pSpinBoxChannel, qOverload<int>(&QSpinBox::valueChanged),
         &RFComWidgets::onSpinBoxChannel_valueChanged_slot);
    link(sWidgets.pLabelStatus, &ClickLabel::clicked, &RFComWidgets::onLabel_RFStatusBar_clicked_slot);
    link(sWidgets.pPushButtonReceiversRefresh, &QPushButton::clicked,
         &RFComWidgets::onPushButton_ReceiversRefresh_Clicked);
}

int RFComWidgets::init()
{
    return 2;
}

QString RFComWidgets::normText(int nNorm)
{
    // The norm's value is its index into kNormTexts, so this range check is what keeps the index
    // inside the array.
    if (!RFCom::isValidNorm(nNorm))
        return QString();
    return QLatin1String(kNormTexts[nNorm]);
}

RFCom::TRFCountryNorm RFComWidgets::normOfText(const QString& sText)
{
    // An exact, case-sensitive match: "EUROPE - E" gives the norm at index 0, while "europe - e"
    // or an empty text gives NormUnchanged.
    for (int norm = RFCom::NormFirst; norm <= RFCom::NormLast; ++norm) {
        if (sText == QLatin1String(kNormTexts[norm]))
            return static_cast<RFCom::TRFCountryNorm>(norm);
    }
    return RFCom::NormUnchanged;
}

void RFComWidgets::onPreferencesUpdate()
{
    // The link is told even when the stored norm is invalid; in that case the box keeps the text
    // it shows.
    const QPair<RFCom::TRFCountryNorm, int> config = SystemPreferencies::instance()->rfConfig();
    const RFCom::TRFCountryNorm norm = config.first;
    const int channel = config.second;
    // Setting an unchanged value emits no change signal.
    if (sWidgets.pComboBoxNorm && RFCom::isValidNorm(norm))
        sWidgets.pComboBoxNorm->setCurrentText(normText(norm));
    if (sWidgets.pSpinBoxChannel)
        sWidgets.pSpinBoxChannel->setValue(channel);
    emit onRFParametersChange_signal(norm, channel);
}

// The value is stored even when it is not a known state, but then no widget and no flag changes.
// Idle enables the widgets and keeps the current click action.
void RFComWidgets::setWidgetState(int nState)
{
    nWidgetState = nState;
    bool bEnabled = true;
    switch (nState) {
    case WidgetState_Idle: break;
    case WidgetState_Connect: bConnectOnClick = true; break;
    case WidgetState_Disconnect:
        // While the link is held connected, norm, channel and receiver cannot be changed.
        bEnabled = false;
        bConnectOnClick = false;
        break;
    default: return;
    }
    if (sWidgets.pComboBoxNorm)
        sWidgets.pComboBoxNorm->setEnabled(bEnabled);
    if (sWidgets.pSpinBoxChannel)
        sWidgets.pSpinBoxChannel->setEnabled(bEnabled);
    if (sWidgets.pComboBoxReceivers)
        sWidgets.pComboBoxReceivers->setEnabled(bEnabled);
}

void RFComWidgets::onActionConnect_triggered_slot()
{
    emit onRFCommandChange_signal(Training::Connect);
}

void RFComWidgets::onActionDisconnect_triggered_slot()
{
    // The display is cleared before the disconnect command goes out.
    emit onDisplay_Clear_signal();
    emit onRFCommandChange_signal(Training::Disconnect);
}

void RFComWidgets::onLabel_RFStatusBar_clicked_slot()
{
    // A click ends the hold, so the next ThreadEnded shows its own text again.
    bHoldNotFound = false;
    if (bConnectOnClick)
        onActionConnect_triggered_slot();
    else
        onActionDisconnect_triggered_slot();
}

void RFComWidgets::onComboBoxNorm_currentTextChanged_slot(QString sText)
{
    // When setRFNorm fails but the stored norm already equals the chosen one, the choice counts as
    // kept and the link is still told.
    const RFCom::TRFCountryNorm norm = normOfText(sText);
    // An unknown text still reaches the link as "no change" but is never stored.
    if (RFCom::isValidNorm(norm) && !SystemPreferencies::instance()->setRFNorm(norm)
        && SystemPreferencies::instance()->rfConfig().first != norm) {
        // Not stored: the settings update already put the kept norm back into
        // the box and to the link.
        settingsNotSaved();
        return;
    }
    emit onRFParametersChange_signal(norm, -1);
}

void RFComWidgets::onSpinBoxChannel_valueChanged_slot(int value)
{
    // Same rule as for the norm: a failed store of a channel that equals the stored one still
    // reaches the link. An out-of-range value is never stored but is still sent.
    if (RFCom::isValidChannel(value) && !SystemPreferencies::instance()->setRFChannel(value)
        && SystemPreferencies::instance()->rfConfig().second != value) {
        settingsNotSaved();
        return;
    }
    emit onRFParametersChange_signal(RFCom::NormUnchanged, value);
}

void RFComWidgets::settingsNotSaved()
{
    showQMessageBox(QStringLiteral("Settings"),
                    SystemPreferencies::notWrittenMessage(),
                    QMessageBox::Ok);
}

void RFComWidgets::onComboBoxReceivers_currentTextChanged_slot(QString sText)
{
    emit onSetReceiverSN_signal(sText);
}

void RFComWidgets::onPushButton_ReceiversRefresh_Clicked()
{
    emit onRFRefreshReceivers();
}

void RFComWidgets::onStationCheckerUpdate(QList<TSerialDevice> lDevices)
{
    QComboBox* combo = sWidgets.pComboBoxReceivers;
    if (!combo)
        return;
    // With an unchanged count, the texts are rewritten in place so the current index stays. Any
    // other count clears and refills the box.
    if (combo->count() == lDevices.size()) {
        for (int i = 0; i < lDevices.size(); ++i)
            combo->setItemText(i, lDevices.at(i).sSerialNumber);
        return;
    }
    combo->clear();
    for (const TSerialDevice& device : lDevices)
        combo->addItem(QIcon(), device.sSerialNumber);
}

void RFComWidgets::onConnectionStateChange_slot(Training::TConnection_state eState)
{
    // The link ends (13) right after it found no receiver (2): the reason must
    // stay readable, not flash by. A click connects in both states.
    if (eState == Training::ThreadEnded && bHoldNotFound)
        eState = Training::ReceiverNotFound;
    // Only ReceiverNotFound, including a ThreadEnded that was turned into it above, sets the hold;
    // every other state clears it.
    bHoldNotFound = eState == Training::ReceiverNotFound;
    const TStateView view = stateView(eState);
    if (sWidgets.pLabelStatus)
        sWidgets.pLabelStatus->setText(QLatin1String(view.sText));
    // setWidgetState runs only on a change, so a repeated state does not touch the widgets again.
    if (view.nWidgetState != nWidgetState)
        setWidgetState(view.nWidgetState);
    if (sWidgets.pLabelStatus)
        sWidgets.pLabelStatus->setStyleSheet(QLatin1String(view.sStyle));
}
