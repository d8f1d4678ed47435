/*
 * Connects by SIGNAL()/SLOT() text and writes an "F" log line naming both ends when Qt refuses the
 * connection. A refused Qt::UniqueConnection is checked again with endsFit. If both ends exist and
 * their arguments fit, the refusal can only mean the connection already exists, so it counts as
 * success.
 */
#include "checkedconnect.h"

#include "logger.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace {
// SIGNAL() and SLOT() prefix the signature with a code digit.
const char* signature(const char* sText)
{
    if (!sText)
        return "(null)";
    // SIGNAL(clicked()) gives "2clicked()"; skipping the leading digit leaves "clicked()".
    return (*sText >= '0' && *sText <= '9') ? sText + 1 : sText;
}

// "Class::signature", with the object's name when it has one:
// "QPushButton(pushButton_OK)::clicked()".
QByteArray endText(const QObject* pObject, const char* sSignature)
{
    QByteArray qsText = pObject ? pObject->metaObject()->className() : "(null)";
    if (pObject && !pObject->objectName().isEmpty())
        qsText += '(' + pObject->objectName().toUtf8() + ')';
    return qsText + "::" + signature(sSignature);
}

// Both ends exist and fit: a refused Qt::UniqueConnection was already made.
bool endsFit(const QObject* pSender, const char* sSignal, const QObject* pReceiver, const char* sMethod)
{
    // Normalising removes extra spaces and similar differences, so indexOfSignal and indexOfMethod
    // can match the text.
    const QByteArray qsSignal = QMetaObject::normalizedSignature(signature(sSignal));
    const QByteArray qsMethod = QMetaObject::normalizedSignature(signature(sMethod));
    return pSender->metaObject()->indexOfSignal(qsSignal.constData()) >= 0
        && pReceiver->metaObject()->indexOfMethod(qsMethod.constData()) >= 0
        && QMetaObject::checkConnectArgs(qsSignal.constData(), qsMethod.constData());
}
} // namespace

bool connectChecked(const QObject* pSender, const char* sSignal, const QObject* pReceiver, const char* sMethod,
                    Qt::ConnectionType eType, const char* sWhere)
{
    if (pSender && pReceiver && sSignal && sMethod) {
        if (QObject::connect(pSender, sSignal, pReceiver, sMethod, eType))
            return true;
        // Qt returns false both for a duplicate unique connection and for a bad one; only the
        // duplicate passes endsFit.
        if ((eType & Qt::UniqueConnection) && endsFit(pSender, sSignal, pReceiver, sMethod))
            return true;
    }
    // Without sWhere the line starts at "connect", e.g. "connect
    // QPushButton(pushButton_OK)::clicked() to ... failed".
    SYSLOG('F', "%s%sconnect %s to %s failed", sWhere ? sWhere : "", sWhere ? ": " : "",
           endText(pSender, sSignal).constData(), endText(pReceiver, sMethod).constData());
    return false;
}
