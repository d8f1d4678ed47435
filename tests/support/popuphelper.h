#pragma once

#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Popup menus run their own event loop outside the modal-widget chain, so the
// message-box answerer never sees them. Runs fAct on the next popup widget of
// type T (QApplication::activePopupWidget()) once it is shown; fAct typically
// reads the menu and triggers or closes it. Header-only.
template <typename T = QMenu>
void onNextPopup(std::function<void(T*)> fAct, int nTimeoutMs = 5000)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    auto nWaited = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fAct, nWaited, nTimeoutMs]() {
        *nWaited += pTimer->interval();
        auto* pPopup = qobject_cast<T*>(QApplication::activePopupWidget());
        if (pPopup && pPopup->isVisible()) {
            pTimer->stop();
            pTimer->deleteLater();
            fAct(pPopup);
        } else if (*nWaited > nTimeoutMs) {
            pTimer->stop();
            pTimer->deleteLater();
        }
    });
    pTimer->start();
}

// The action of a menu (or of one of its submenus) with that text; null when none.
inline QAction* findMenuAction(QMenu* pMenu, const QString& qsText)
{
    if (!pMenu)
        return nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == qsText)
            return pAction;
        if (QAction* pInner = findMenuAction(pAction->menu(), qsText))
            return pInner;
    }
    return nullptr;
}
