#include "messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}
} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(QObject* parent)
    : QObject(parent)
{
    oTimer.setInterval(20);
    connect(&oTimer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    oTimer.start();
}

void MessageBoxAnswerer::answer(const QString& buttonText)
{
    lAnswers.append(buttonText);
}

void MessageBoxAnswerer::answerAll(const QStringList& buttonTexts)
{
    lAnswers.append(buttonTexts);
}

void MessageBoxAnswerer::clear()
{
    lAnswers.clear();
    lSeen.clear();
    lSeenButtons.clear();
}

void MessageBoxAnswerer::poll()
{
    if (lAnswers.isEmpty())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    const QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
    QStringList texts;
    for (QAbstractButton* button : buttons)
        if (button->isVisible())
            texts << plain(button->text());
    for (QAbstractButton* button : buttons) {
        if (!button->isVisible() || plain(button->text()) != lAnswers.first())
            continue;
        QString description = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            description += QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
        lSeen << description;
        lSeenButtons << texts;
        lAnswers.removeFirst();
        button->click();
        return;
    }
}
