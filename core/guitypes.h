#pragma once

#include <QMetaType>

namespace GUI {

// Kinds of message box a component may ask the main window to show.
enum TMessageBoxType : qint32 {
    MessageBox_Warning = 0,
    MessageBox_Question = 1,
    MessageBox_Information = 2,
    MessageBox_Critical = 3
};

// The answer to a box the main window showed for a service (the values of iGui's
// answers): Yes, No, any other button; None while no box has answered.
enum TMessageBoxAnswer : qint32 { Answer_None = 0, Answer_Yes = 3, Answer_No = 4, Answer_Other = -1 };

// A dialog's frame without the context-help button. Dialogs built at start-up
// get it from their constructor: set afterwards, window flags re-parent the
// dialog, which applies the main window's style sheet to all its widgets again.
constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace GUI

Q_DECLARE_METATYPE(GUI::TMessageBoxType)
