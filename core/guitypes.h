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

} // namespace GUI

Q_DECLARE_METATYPE(GUI::TMessageBoxType)
