/*
 * Keeps window geometry, position and splitter sizes in a QSettings store under prefixed keys, and
 * keeps windows inside a screen's available area. restoreGeometry applies the stored geometry
 * first and the stored position only through moveOntoScreen. fitIntoScreen picks a screen and
 * passes its available geometry to fitIntoArea, which shrinks the window and moves it if it was
 * placed. fitIntoScreenWhenShown attaches one event filter per window, and that filter runs
 * fitIntoScreen on each show the program makes.
 */
#include "windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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
    // toInt reports failure for a missing key, so a window stored without a position stays where
    // the restored geometry put it.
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
    // One entry that does not convert discards everything read so far: count 3 with only sizes 0
    // and 1 stored returns fallback.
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
    // sizes.value(i) gives 0 past the end of the list, so a short list still writes count entries.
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

void fitIntoArea(QWidget* pWindow, const QRect& oArea)
{
    if (!pWindow || oArea.isEmpty() || (pWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect oInner = pWindow->geometry();
    QRect oFrame = pWindow->frameGeometry();
    // Equal rectangles mean there is no frame yet. The style's MDI frame width is added on every
    // side and its title bar height on top, as an estimate.
    if (oFrame == oInner) {
        const QStyle* pStyle = pWindow->style();
        const int nBorder = pStyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, pWindow);
        oFrame.adjust(-nBorder, -nBorder - pStyle->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pWindow), nBorder,
                      nBorder);
    }
    const int nExtraWidth = oFrame.width() - oInner.width();
    const int nExtraHeight = oFrame.height() - oInner.height();

    // Inner 1200x900 with extras 16x39 in an area of 1280x720 gives 1200x681: the height is
    // trimmed so the frame fills the area.
    const QSize oFitted(std::min(oInner.width(), oArea.width() - nExtraWidth),
                        std::min(oInner.height(), oArea.height() - nExtraHeight));
    if (oFitted != oInner.size())
        pWindow->resize(oFitted);
    oFrame.setSize(QSize(oFitted.width() + nExtraWidth, oFitted.height() + nExtraHeight));
    // A window never placed is left to the window manager, which keeps it on the screen.
    if (oArea.contains(oFrame) || !pWindow->testAttribute(Qt::WA_Moved))
        return;
    // move() places the frame's corner.
    const int x = std::max(oArea.left(), std::min(oFrame.left(), oArea.right() + 1 - oFrame.width()));
    const int y = std::max(oArea.top(), std::min(oFrame.top(), oArea.bottom() + 1 - oFrame.height()));
    // The frame's corner is clamped into the area. With area left 0 and right 1279, a 500-wide
    // frame at left 1000 moves to 1279+1-500 = 780; y is clamped the same way against top and
    // bottom.
    pWindow->move(x, y);
}

void fitIntoScreen(QWidget* pWindow)
{
    if (!pWindow)
        return;
    QScreen* pScreen = nullptr;
    // A dialog not placed yet opens over its parent (QDialog centres it there).
    if (!pWindow->testAttribute(Qt::WA_Moved) && pWindow->parentWidget())
        pScreen = pWindow->parentWidget()->window()->screen();
    if (!pScreen)
        pScreen = QGuiApplication::screenAt(pWindow->frameGeometry().center());
    if (!pScreen)
        pScreen = pWindow->screen();
    if (pScreen)
        fitIntoArea(pWindow, pScreen->availableGeometry());
}

namespace {

// Sees the window's show event before the window itself does.
class ScreenFitter : public QObject
{
public:
    explicit ScreenFitter(QWidget* pWindow) : QObject(pWindow)
    {
        setObjectName(QLatin1String(kName));
        pWindow->installEventFilter(this);
    }
    static constexpr const char* kName = "screenFitter";

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Only a non-spontaneous show of the watched window runs the fit. Returning false lets the
        // window handle the event as usual.
        if (pEvent->type() == QEvent::Show && !pEvent->spontaneous() && pWatched == parent())
            fitIntoScreen(static_cast<QWidget*>(pWatched));
        return false;
    }
};

} // namespace

void fitIntoScreenWhenShown(QWidget* pWindow)
{
    // Once per window, however many set-up paths ask for it.
    if (pWindow && !pWindow->findChild<QObject*>(QLatin1String(ScreenFitter::kName), Qt::FindDirectChildrenOnly))
        new ScreenFitter(pWindow);
}
