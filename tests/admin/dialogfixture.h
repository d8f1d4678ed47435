#pragma once

// Finding and pressing the named widgets of the administration dialogs, and
// running an exec-based opener while a dialog is acted on. Header-only.

#include "messageboxanswerer.h"

#include <QAbstractButton>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace dialogfixture {

// The child of that object name; a missing one stops the test run.
template <typename T>
T* child(QWidget* pParent, const QString& name)
{
    T* p = pParent->findChild<T*>(name);
    if (!p)
        qFatal("no child %s", qPrintable(name));
    return p;
}

inline void click(QWidget* pParent, const char* name)
{
    child<QAbstractButton>(pParent, QLatin1String(name))->click();
}

// The first item whose text in that column is the id; null when none.
inline QTreeWidgetItem* findItem(QTreeWidget* pTree, int nColumn, uint nId)
{
    QTreeWidgetItemIterator it(pTree);
    for (; *it; ++it)
        if ((*it)->text(nColumn).toUInt() == nId)
            return *it;
    return nullptr;
}

// Runs the opener while fAct acts on the dialog of type T it opens.
template <typename T>
void whileOpen(const std::function<void(T*)>& fAct, const std::function<void()>& fOpen)
{
    bool bActed = false;
    onNextModal<T>([&](T* pDialog) {
        fAct(pDialog);
        bActed = true;
        // A failed check inside fAct must not leave the test waiting on the dialog.
        if (pDialog->isVisible())
            pDialog->reject();
    });
    fOpen();
    QVERIFY(bActed);
}

} // namespace dialogfixture
