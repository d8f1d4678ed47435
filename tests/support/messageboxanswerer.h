#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the modal dialogs a GUI test provokes: polls for
// QApplication::activeModalWidget() and clicks the first button whose text
// (mnemonic '&' ignored) matches the next queued answer. The texts of the
// boxes it answered are kept for the test to check.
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

private slots:
    void poll();

private:
    QTimer oTimer;
    QStringList lAnswers;
    QStringList lSeen;
    QList<QStringList> lSeenButtons;
};

// Runs fAct on the next modal widget of type T once it is shown.
template <typename T>
void onNextModal(std::function<void(T*)> fAct)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fAct]() {
        if (auto* pModal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            pTimer->stop();
            pTimer->deleteLater();
            fAct(pModal);
        }
    });
    pTimer->start();
}
