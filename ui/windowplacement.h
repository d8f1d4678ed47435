#pragma once

class QWidget;

// Moves the window to (x, y) only when the window would stand on a screen
// there. restoreGeometry already pulls a window back from a display that is no
// longer attached; moving it to its stored position blindly would undo that.
// Returns whether the window was moved.
bool moveOntoScreen(QWidget* pWindow, int x, int y);
