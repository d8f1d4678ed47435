#pragma once

#include "appstate.h"
#include "singleinstance.h"

#include <QMutex>
#include <QObject>
#include <QString>

// Keeps the state of the current training (Clear, Open, Save, Edit) and the
// current training file, announces every change and relays busy-cursor requests.
// One per process.
class ApplicationStateHandler : public QObject
{
    Q_OBJECT
public:
    enum TStateBits : quint32 { Clear = 1, Open = 2, Save = 4, Edit = 8 };

    // Creates the handler on the first call with the given parent; later calls
    // return the same object and ignore the argument.
    static ApplicationStateHandler* instance(QObject* parent = nullptr);
    ~ApplicationStateHandler() override;

    // true: drops Clear and sets Edit; false: drops Edit. Does nothing while locked.
    void setEdited(bool bEdited);
    // While locked, setEdited does nothing (a loader filling the views from a file).
    void setLocked(bool bLocked);
    bool isLocked() const;
    bool isEdit() const;
    // Asks for the busy cursor (true) or its removal (false); keeps no state.
    void setBusy(bool isBusy);
    // Back to Clear and an unconditional announcement.
    void reset();

    AppState::TAppStateFlags stateFlags() const;
    QString currentFileName() const;

signals:
    void onAppStateChange_signal(AppState::TAppStateFlags sAppStateFlags);
    void onMouseCoursorChange_signal(bool isBusy);

public slots:
    void onClear_slot();
    // A training was opened; an empty name: it has no file of its own (one
    // opened in part, or from a file that does not record itself).
    void onOpenFile_slot(QString sFileName);
    void onSaveFile_slot(QString sFileName);
    void onEditing_slot();

private:
    explicit ApplicationStateHandler(QObject* parent) : QObject(parent) {}
    void setFileState(quint32 nState, const QString& sFileName);
    void notifyState();

    friend class SingleInstance<ApplicationStateHandler>;

    bool bLocked = false;
    quint32 nStateWord = Clear;
    QString sCurrentFileName;
    mutable QMutex oMutex;
};
