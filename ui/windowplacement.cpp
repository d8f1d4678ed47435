#include "windowplacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

bool moveOntoScreen(QWidget* pWindow, int x, int y)
{
    if (!pWindow)
        return false;
    // The centre decides: a maximised window's corner lies just off its screen.
    const QRect oTarget(QPoint(x, y), pWindow->frameGeometry().size());
    if (!QGuiApplication::screenAt(oTarget.center()))
        return false;
    pWindow->move(x, y);
    return true;
}
