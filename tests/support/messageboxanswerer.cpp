/*
 * Keeps GUI tests from hanging on modal dialogs by polling QApplication::activeModalWidget() every
 * 20 ms. MessageBoxAnswerer clicks the button matching its next queued answer and times any dialog
 * it cannot answer. ModalWatch acts once on a modal of one type, then times it until it closes.
 * Either one ends a stuck dialog through failStuckModal(), which records the failure and closes
 * dialogs so that the waiting exec() returns.
 */
#include "messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

namespace {
// Strips every '&', so a button shown as "&Yes" compares equal to "Yes".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// findChildren() searches all descendants. Hidden buttons and buttons without text are left out,
// so the list matches what a user could click.
QStringList visibleButtonTexts(const QWidget* pModal)
{
    QStringList texts;
    for (const QAbstractButton* button : pModal->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            texts << plain(button->text());
    return texts;
}

QString describe(const QWidget* pModal)
{
    QString text = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(pModal->metaObject()->className()),
                                                  pModal->windowTitle());
    if (auto* box = qobject_cast<const QMessageBox*>(pModal))
        text += QStringLiteral(" saying \"%1\"").arg(box->text());
    if (auto* files = qobject_cast<const QFileDialog*>(pModal))
        text += QStringLiteral(" in %1 with %2").arg(files->directory().absolutePath(),
                                                      files->selectedFiles().join(QLatin1Char(',')));
    return text + QStringLiteral(", buttons [%1]").arg(visibleButtonTexts(pModal).join(QLatin1Char(',')));
}
} // namespace

void failStuckModal(QWidget* pModal, const QString& sWhy)
{
    const QString sMessage = QStringLiteral("%1: %2").arg(describe(pModal), sWhy);
    // qFail() records the failure but does not return, so the dialogs below can still be closed
    // and the exec() waiting on them returns.
    QTest::qFail(qPrintable(sMessage), __FILE__, __LINE__);
    // From the top down, so a box opened by the stuck dialog goes first.
    while (QWidget* pTop = QApplication::activeModalWidget()) {
        if (auto* pDialog = qobject_cast<QDialog*>(pTop))
            pDialog->reject();
        else
            pTop->close();
        // A dialog that refuses even that: hiding it ends its exec().
        if (pTop->isVisible())
            pTop->hide();
        // Stops once pModal itself has been handled. It also stops when the same widget is still
        // the active modal, since the loop would otherwise never end.
        if (pTop == pModal || QApplication::activeModalWidget() == pTop)
            break;
    }
}

void chooseFile(QFileDialog* pDialog, const QString& sPath)
{
    if (QWidget* pFocus = pDialog->focusWidget())
        pFocus->clearFocus();
    pDialog->selectFile(sPath);
    QMetaObject::invokeMethod(pDialog, "accept");
}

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
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    const QStringList texts = visibleButtonTexts(modal);
    if (lAnswers.isEmpty()) {
        // Another helper may be meant to close other dialogs; a message box
        // nobody answers is always a hang.
        if (qobject_cast<QMessageBox*>(modal))
            watchUnanswered(modal, texts);
        return;
    }
    const QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        // The queued answer is compared as given, while the button text loses its '&', so answers
        // must be queued without mnemonics.
        if (!button->isVisible() || plain(button->text()) != lAnswers.first())
            continue;
        QString description = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            description += QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
        lSeen << description;
        lSeenButtons << texts;
        lAnswers.removeFirst();
        // Forgetting the timed dialog gives the next dialog its full deadline.
        pUnanswered.clear();
        button->click();
        return;
    }
    watchUnanswered(modal, texts);
}

void MessageBoxAnswerer::watchUnanswered(QWidget* pModal, const QStringList& lButtons)
{
    // A first sighting starts the clock, and a different dialog restarts it, so only time spent on
    // one widget counts. With 20 ms polls and a 10000 ms deadline, the failure comes on the first
    // tick at or past 10 s.
    if (pUnanswered != pModal) {
        pUnanswered = pModal;
        oUnansweredFor.start();
        return;
    }
    if (oUnansweredFor.elapsed() < nDeadlineMs)
        return;
    // Cleared before failing, so a dialog that survives the closing is timed afresh instead of
    // failing again on every tick.
    pUnanswered.clear();
    const QString sWhy = lAnswers.isEmpty()
        ? QStringLiteral("no answer queued")
        : QStringLiteral("no button \"%1\" among [%2]").arg(lAnswers.first(), lButtons.join(QLatin1Char(',')));
    failStuckModal(pModal, QStringLiteral("left open %1 ms, %2").arg(nDeadlineMs).arg(sWhy));
}

ModalWatch::ModalWatch(const QMetaObject& oType, std::function<void(QWidget*)> fAct, int nDeadlineMs)
    : QObject(QCoreApplication::instance())
    , oType(oType)
    , fAct(std::move(fAct))
    , nDeadlineMs(nDeadlineMs)
    , sTest(QTest::currentTestFunction())
    , sDataTag(QTest::currentDataTag())
{
    oFind.setInterval(20);
    oWatch.setInterval(20);
    connect(&oFind, &QTimer::timeout, this, &ModalWatch::find);
    connect(&oWatch, &QTimer::timeout, this, &ModalWatch::watch);
    oFind.start();
}

bool ModalWatch::sameTest() const
{
    // False between test functions, when there is no current function, and in any other function
    // or data row.
    return QTest::currentTestFunction() && sTest == QTest::currentTestFunction()
        && sDataTag == QTest::currentDataTag();
}

void ModalWatch::finish()
{
    bFinished = true;
    oFind.stop();
    oWatch.stop();
    // Not while the act still runs below us on the stack.
    if (nDepth == 0)
        deleteLater();
}

void ModalWatch::find()
{
    if (!sameTest()) {
        finish();
        return;
    }
    QWidget* pModal = QApplication::activeModalWidget();
    if (!pModal || !pModal->isVisible() || !oType.cast(pModal))
        return;
    // Stopping the search before the act means a nested event loop inside the act cannot act on
    // the same dialog twice.
    oFind.stop();
    pActed = pModal;
    oOpenFor.start();
    oWatch.start();
    ++nDepth;
    fAct(pModal);
    --nDepth;
    if (bFinished)
        deleteLater();
}

void ModalWatch::watch()
{
    // A closed dialog ends the watch without failure. So does a destroyed one, because the
    // QPointer is then null.
    if (!pActed || !pActed->isVisible()) {
        finish();
        return;
    }
    if (oOpenFor.elapsed() >= nDeadlineMs) {
        QWidget* pStuck = pActed;
        finish();
        failStuckModal(pStuck, QStringLiteral("still open %1 ms after the test acted on it").arg(nDeadlineMs));
    }
}
