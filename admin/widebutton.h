#pragma once

#include <QMessageBox>
#include <QString>

class QPushButton;

// Adds a button to a question box wide enough that the longest of the boxes'
// texts ("EXIT, NO SAVING") and the short ones ("NO") make one even row.
QPushButton* addWideButton(QMessageBox& box, const QString& sText, QMessageBox::ButtonRole eRole);
