#pragma once

#include "appstate.h"
#include "guitypes.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QString>

class QAbstractButton;
class QWidget;

// Base of the components that control part of the user interface without being
// widgets themselves. It keeps the application-state flags handed in by the main
// window and lets the component ask a blocking question that the main window
// shows on its behalf (see showQMessageBox).
class iGui : public QObject
{
    Q_OBJECT
public:
    // Answers of showQMessageBox.
    enum TMessageBoxResult : int { ResultNone = 0, ResultYes = 3, ResultNo = 4, ResultOther = -1 };

    explicit iGui(QObject* parent = nullptr);
    ~iGui() override;

    // Stores the flags; controllers that react to a state change override it.
    virtual void setStateFlags(AppState::TAppStateFlags sFlags);
    AppState::TAppStateFlags stateFlags() const { return sAppStateFlags; }

    // The parent given to the constructor when it is a widget, else null; the
    // parent of the file dialogs a controller opens.
    QWidget* parentWidget() const { return pParentWidget; }

    // Emits onShowQMessageBox_signal and returns the answer the box stored while
    // the (direct) emission ran: 3 Yes, 4 No, -1 any other button. When no box
    // answered (no receiver, or a queued connection) the result is -1: it never
    // waits.
    int showQMessageBox(const QString& title, const QString& text, QMessageBox::StandardButtons buttons);

signals:
    void onShowQMessageBox_signal(iGui* oObject, QString qsTitle, QString qsText, QMessageBox::StandardButtons buttons);

public slots:
    virtual void on_qMessageBox_buttonClicked_slot(QAbstractButton* button);

protected:
    // Connects the signal of each sender the main window handed in to its slot
    // of this controller; a sender left out (null) is skipped.
    template <typename Sender, typename Signal, typename Controller>
    void connectPresent(const QList<QPair<Sender*, void (Controller::*)()>>& lSenders, Signal signal)
    {
        for (const auto& sender : lSenders) {
            if (sender.first)
                connect(sender.first, signal, static_cast<Controller*>(this), sender.second);
        }
    }

    QWidget* pParentWidget = nullptr;
    AppState::TAppStateFlags sAppStateFlags;
    int nMessageBoxResult = ResultNone;
};
