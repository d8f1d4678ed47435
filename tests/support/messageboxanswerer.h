#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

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
