#pragma once

#include "windowplacement.h"

#include <QDialog>
#include <QString>

// Builds a designer form on its dialog, fits the dialog into its screen
// whenever it opens, and drops the title bar's context-help button: none of
// the dialogs has "What's This" help to offer.
template <class Form>
void setUpDialogForm(QDialog* pDialog, Form& oForm)
{
    oForm.setupUi(pDialog);
    fitIntoScreenWhenShown(pDialog);
    // Setting flags re-parents the dialog and styles all its widgets again: a
    // dialog built with its final flags (GUI::kDialogWindowFlags) skips that.
    if (pDialog->windowFlags() & Qt::WindowContextHelpButtonHint)
        pDialog->setWindowFlags(pDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// The same, with the window title the dialog shows instead of the form's.
template <class Form>
void setUpDialogForm(QDialog* pDialog, Form& oForm, const QString& qsTitle)
{
    setUpDialogForm(pDialog, oForm);
    pDialog->setWindowTitle(qsTitle);
}
