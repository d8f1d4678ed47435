#pragma once

#include <QList>
#include <QSettings>
#include <QString>

class QWidget;

// The one layout store of the windows and dialogs: geometry, position and
// splitter sizes in the platform settings store (organisation "HalvoSport",
// application "KVX"), each window under keys that start with its own prefix:
// "<prefix>_geometry", "<prefix>_position_x", "<prefix>_position_y" and
// "<prefix>_splitter_<name>_size_<i>".
class WindowLayout
{
public:
    explicit WindowLayout(const QString& prefix);

    // Restores the stored geometry (none stored: the window keeps its size),
    // then moves the window to the stored position when both coordinates
    // convert and the window would stand on a screen there.
    void restoreGeometry(QWidget* pWindow);
    // Stores the window's geometry and position.
    void saveGeometry(const QWidget* pWindow);

    // The count stored sizes of the named splitter; fallback unless all count
    // of them convert.
    QList<int> splitterSizes(const QString& name, int count, const QList<int>& fallback) const;
    // Stores entries 0 .. count-1 of sizes (a missing entry as 0).
    void saveSplitterSizes(const QString& name, const QList<int>& sizes, int count);

    // "<prefix>_<name>", for the values a window keeps beside its layout.
    QString key(const QString& name) const;
    QSettings& settings() { return oSettings; }

private:
    QString sPrefix;
    QSettings oSettings;
};

// Moves the window to (x, y) only when the window would stand on a screen
// there. restoreGeometry already pulls a window back from a display that is no
// longer attached; moving it to its stored position blindly would undo that.
// Returns whether the window was moved.
bool moveOntoScreen(QWidget* pWindow, int x, int y);

// Fits a window with its frame into an area (a screen's available geometry): a
// larger window is shrunk to it, one placed partly outside it is moved in (one
// never placed is left to the window manager), a window that fits stays as it is. Before the first show the frame is not known
// yet: a title bar of the style's height is kept free for it. A maximised or
// full-screen window is left alone.
void fitIntoArea(QWidget* pWindow, const QRect& oArea);
// fitIntoArea with the available geometry of the screen the window stands on
// (a window not placed yet: the screen of its parent, where it will open).
void fitIntoScreen(QWidget* pWindow);
// fitIntoScreen each time the window opens (shown by the program, not restored
// from minimised), before it appears and before a dialog centres itself over
// its parent: a designed or stored size larger than the screen would push
// buttons off it. The watch lives as long as the window.
void fitIntoScreenWhenShown(QWidget* pWindow);
