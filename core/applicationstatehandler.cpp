/*
 * Keeps one state word made of the Clear, Open, Save and Edit bits, plus the current file name,
 * behind a mutex, and announces changes through onAppStateChange_signal. Each mutator changes the
 * word inside a locked block and calls notifyState only after the lock is released. Open and Save
 * replace the whole word, which drops Edit. setEdited adds or drops Edit on top of the current
 * word and is ignored while locked.
 */
#include "applicationstatehandler.h"

#include <QMutexLocker>

ApplicationStateHandler* ApplicationStateHandler::instance(QObject* parent)
{
    return SingleInstance<ApplicationStateHandler>::obtain(parent);
}

ApplicationStateHandler::~ApplicationStateHandler()
{
    SingleInstance<ApplicationStateHandler>::forget(this);
}

void ApplicationStateHandler::setEdited(bool bEdited)
{
    bool bChanged = false;
    {
        QMutexLocker locker(&oMutex);
        if (bLocked)
            return;
        const quint32 nOld = nStateWord;
        if (bEdited)
            nStateWord = (nStateWord & ~quint32(Clear)) | Edit;
        else
            nStateWord &= ~quint32(Edit);
        // Only a changed word is announced, so a stream of edits emits once.
        bChanged = nStateWord != nOld;
    }
    if (bChanged)
        notifyState();
}

void ApplicationStateHandler::setLocked(bool bLock)
{
    QMutexLocker locker(&oMutex);
    bLocked = bLock;
}

bool ApplicationStateHandler::isLocked() const
{
    QMutexLocker locker(&oMutex);
    return bLocked;
}

bool ApplicationStateHandler::isEdit() const
{
    QMutexLocker locker(&oMutex);
    return (nStateWord & Edit) != 0;
}

void ApplicationStateHandler::setBusy(bool isBusy)
{
    emit onMouseCoursorChange_signal(isBusy);
}

void ApplicationStateHandler::reset()
{
    onClear_slot();
    // Runs whether or not onClear_slot already announced, so listeners always hear at least one
    // Clear announcement.
    notifyState();
}

AppState::TAppStateFlags ApplicationStateHandler::stateFlags() const
{
    QMutexLocker locker(&oMutex);
    AppState::TAppStateFlags sFlags;
    sFlags.bClear = (nStateWord & Clear) != 0;
    sFlags.bOpen = (nStateWord & Open) != 0;
    sFlags.bSave = (nStateWord & Save) != 0;
    sFlags.bEdit = (nStateWord & Edit) != 0;
    return sFlags;
}

QString ApplicationStateHandler::currentFileName() const
{
    QMutexLocker locker(&oMutex);
    return sCurrentFileName;
}

void ApplicationStateHandler::onClear_slot()
{
    bool bChanged = false;
    {
        QMutexLocker locker(&oMutex);
        // The whole word is compared, so Open|Edit counts as a change; the file name is left as it
        // is.
        bChanged = nStateWord != Clear;
        nStateWord = Clear;
    }
    if (bChanged)
        notifyState();
}

void ApplicationStateHandler::onOpenFile_slot(QString sFileName)
{
    setFileState(Open, sFileName);
}

void ApplicationStateHandler::onSaveFile_slot(QString sFileName)
{
    setFileState(Save, sFileName);
}

void ApplicationStateHandler::onEditing_slot()
{
    setEdited(true);
}

void ApplicationStateHandler::setFileState(quint32 nState, const QString& sFileName)
{
    {
        QMutexLocker locker(&oMutex);
        // The same state with the same name announces nothing; a new name with the same state
        // still announces.
        if (nStateWord == nState && sCurrentFileName == sFileName)
            return;
        // Replacing the word drops Edit: Open|Edit (10) after a save becomes Save (4).
        nStateWord = nState;
        sCurrentFileName = sFileName;
    }
    notifyState();
}

void ApplicationStateHandler::notifyState()
{
    // stateFlags() takes and releases the mutex: receivers may call back in.
    emit onAppStateChange_signal(stateFlags());
}
