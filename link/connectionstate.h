#pragma once

#include <QMetaType>

// Link and measuring states that travel in signals from the engine to the views.
namespace Training {

enum TConnection_command : int {
    Connect = 0,
    Disconnect = 1,
};

enum TConnection_state : int {
    Uninitialized = 0,
    ReadyToConnect = 1,
    ReceiverNotFound = 2,
    PortNotOpened = 3,
    InitTimeout = 4,           // the receiver stopped answering during the configuration
    WrongStationParameters = 5,
    ResetFailed = 6,
    DeinitTimeout = 7,         // the disconnect did not complete in time
    Connected = 8,
    ReceivingOK = 9,
    ReceivingFailed = 10,
    Disconnecting = 11,
    Disconnected = 12,
    ThreadEnded = 13,
};

enum TMeassuringState : int {
    NotReady = 1,
    Ready = 2,
    Measuring = 3,
};

} // namespace Training

Q_DECLARE_METATYPE(Training::TConnection_command)
Q_DECLARE_METATYPE(Training::TConnection_state)
Q_DECLARE_METATYPE(Training::TMeassuringState)
