#include "componentwiring.h"

#include "logger.h"

#include <QMetaObject>
#include <QObject>

namespace {
const char* className(const QObject* object)
{
    return object ? object->metaObject()->className() : "(null)";
}

// SIGNAL() and SLOT() prefix the signature with a code digit.
const char* signature(const char* text)
{
    if (!text)
        return "(null)";
    return (*text >= '0' && *text <= '9') ? text + 1 : text;
}
} // namespace

bool ComponentWiring::connect(const QObject* sender, const char* signal, const QObject* receiver, const char* method)
{
    ++nRows;
    const bool bConnected = sender && receiver && QObject::connect(sender, signal, receiver, method);
    if (!bConnected) {
        ++nFailed;
        SYSLOG('F', "Wiring row %d: connect %s::%s to %s::%s failed", nRows, className(sender), signature(signal),
               className(receiver), signature(method));
    }
    return bConnected;
}
