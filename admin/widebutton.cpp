/*
 * Adds a box button in the given role, at least 150 pixels wide.
 */
#include "widebutton.h"

#include <QPushButton>

QPushButton* addWideButton(QMessageBox& box, const QString& sText, QMessageBox::ButtonRole eRole)
{
    QPushButton* pButton = box.addButton(sText, eRole);
    pButton->setMinimumWidth(150);
    return pButton;
}
