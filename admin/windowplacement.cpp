#include "windowplacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

WindowLayout::WindowLayout(const QString& prefix)
    : sPrefix(prefix)
    , oSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX"))
{
}

QString WindowLayout::key(const QString& name) const
{
    return sPrefix + QLatin1Char('_') + name;
}

void WindowLayout::restoreGeometry(QWidget* pWindow)
{
    pWindow->restoreGeometry(oSettings.value(key(QStringLiteral("geometry"))).toByteArray());
    bool bX = false;
    bool bY = false;
    const int x = oSettings.value(key(QStringLiteral("position_x"))).toInt(&bX);
    const int y = oSettings.value(key(QStringLiteral("position_y"))).toInt(&bY);
    if (bX && bY)
        moveOntoScreen(pWindow, x, y);
}

void WindowLayout::saveGeometry(const QWidget* pWindow)
{
    oSettings.setValue(key(QStringLiteral("geometry")), pWindow->saveGeometry());
    oSettings.setValue(key(QStringLiteral("position_x")), pWindow->pos().x());
    oSettings.setValue(key(QStringLiteral("position_y")), pWindow->pos().y());
}

QList<int> WindowLayout::splitterSizes(const QString& name, int count, const QList<int>& fallback) const
{
    QList<int> sizes;
    for (int i = 0; i < count; ++i) {
        bool bOk = false;
        const int size = oSettings.value(key(QStringLiteral("splitter_%1_size_%2").arg(name).arg(i))).toInt(&bOk);
        if (!bOk)
            return fallback;
        sizes.append(size);
    }
    return sizes;
}

void WindowLayout::saveSplitterSizes(const QString& name, const QList<int>& sizes, int count)
{
    for (int i = 0; i < count; ++i)
        oSettings.setValue(key(QStringLiteral("splitter_%1_size_%2").arg(name).arg(i)), sizes.value(i));
}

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
