/*
 * Installs regular-expression validators that limit what a line edit accepts.
 */
#include "inputvalidators.h"

#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>

void setNameValidator(QLineEdit* edit)
{
    if (!edit)
        return;
    // \w already covers letters, digits and underscore; the blank is a plain space.
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[ \\w_-]*"), Qt::CaseSensitive), edit));
}

void setDigitsValidator(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]*")), edit));
}
