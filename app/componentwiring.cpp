#include "componentwiring.h"

#include "checkedconnect.h"

#include <QByteArray>

bool ComponentWiring::connect(const QObject* sender, const char* signal, const QObject* receiver, const char* method)
{
    ++nRows;
    const QByteArray qsWhere = "Wiring row " + QByteArray::number(nRows);
    const bool bConnected = connectChecked(sender, signal, receiver, method, Qt::AutoConnection, qsWhere.constData());
    if (!bConnected)
        ++nFailed;
    return bConnected;
}
