#pragma once

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QFileDialog;

// How long a dialog a helper has acted on (or has an answer queued for) may
// stay open. A helper that meets a dialog it cannot close fails the running
// test with a message naming the dialog and closes it, so the code waiting in
// exec() returns instead of hanging the test until CTest kills it.
constexpr int kModalDeadlineMs = 10000;

// Fails the running test with sWhy and a description of pModal, then closes
// every modal dialog from the top down to pModal.
void failStuckModal(QWidget* pModal, const QString& sWhy);

// Answers the modal dialogs a GUI test provokes: polls for
// QApplication::activeModalWidget() and clicks the first button whose text
// (mnemonic '&' ignored) matches the next queued answer. The texts of the
// boxes it answered are kept for the test to check. A message box, or any
// dialog while answers are queued, that stays open past the deadline without
// a matching button fails the test.
class MessageBoxAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit MessageBoxAnswerer(QObject* parent = nullptr);

    // Queue an answer; each modal dialog consumes one.
    void answer(const QString& buttonText);
    void answerAll(const QStringList& buttonTexts);

    int pending() const { return lAnswers.size(); }
    // "title|text|informative text" of each box answered, in order.
    QStringList seen() const { return lSeen; }
    // Button texts (without '&') of each box answered, in order.
    QList<QStringList> seenButtons() const { return lSeenButtons; }
    void clear();
    void setDeadline(int nMs) { nDeadlineMs = nMs; }

private slots:
    void poll();

private:
    void watchUnanswered(QWidget* pModal, const QStringList& lButtons);

    QTimer oTimer;
    QStringList lAnswers;
    QStringList lSeen;
    QList<QStringList> lSeenButtons;
    QPointer<QWidget> pUnanswered;
    QElapsedTimer oUnansweredFor;
    int nDeadlineMs = kModalDeadlineMs;
};

// Watches for the next modal widget of a type, acts on it once and then waits
// for it to close; fails the test if it is still open after the deadline.
// Deletes itself when done or when the test function that made it has ended,
// so it never meets a dialog of a later test; owned by the application, so
// one the last test left behind goes with it.
class ModalWatch : public QObject
{
    Q_OBJECT
public:
    ModalWatch(const QMetaObject& oType, std::function<void(QWidget*)> fAct, int nDeadlineMs);

private slots:
    void find();
    void watch();

private:
    bool sameTest() const;
    void finish();

    const QMetaObject& oType;
    std::function<void(QWidget*)> fAct;
    int nDeadlineMs;
    QByteArray sTest;
    QByteArray sDataTag;
    // Two timers: a timer does not fire again while its own slot runs, and the
    // act may run a nested event loop (a box opened by accept()) that must
    // still be watched.
    QTimer oFind;
    QTimer oWatch;
    QPointer<QWidget> pActed;
    QElapsedTimer oOpenFor;
    int nDepth = 0;
    bool bFinished = false;
};

// Runs fAct on the next modal widget of type T once it is shown, then waits
// for that widget to close (see ModalWatch).
template <typename T>
void onNextModal(std::function<void(T*)> fAct, int nDeadlineMs = kModalDeadlineMs)
{
    new ModalWatch(T::staticMetaObject, [fAct](QWidget* pModal) { fAct(static_cast<T*>(pModal)); }, nDeadlineMs);
}

// Chooses sPath in a shown file dialog and accepts it. selectFile() alone
// leaves the name field as it is while that field has the keyboard focus,
// which a shown dialog gives it at a moment of its own choosing.
void chooseFile(QFileDialog* pDialog, const QString& sPath);
