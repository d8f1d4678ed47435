#pragma once

#include <qnamespace.h>

class QObject;

// Connects by signature text, as made by SIGNAL() and SLOT(), and writes an "F"
// line to the system log when Qt refuses the connection (unknown signal or
// slot, mismatched arguments, a missing end), naming both ends by class, object
// name when set, and signature, so that a renamed signal or slot cannot silently
// cut a route. sWhere, when given, opens the line ("TrainingHandler: connect
// ..."). A refused connection is false; a Qt::UniqueConnection that already
// exists is true and logs nothing.
bool connectChecked(const QObject* pSender, const char* sSignal, const QObject* pReceiver, const char* sMethod,
                    Qt::ConnectionType eType = Qt::AutoConnection, const char* sWhere = nullptr);
