/*
 * Lets a number typed above the maximum stay in the field while editing and turns it into the
 * maximum when editing ends. validate reports such text as Intermediate instead of Invalid, and
 * fixup, which QAbstractSpinBox runs on unacceptable text when editing finishes, rewrites it.
 */
#include "clampingspinbox.h"

ClampingSpinBox::ClampingSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

bool ClampingSpinBox::isAboveMaximum(const QString& input) const
{
    QString sNumber = input;
    // Prefix and suffix are stripped so the locale parses the number alone.
    if (sNumber.startsWith(prefix()))
        sNumber.remove(0, prefix().size());
    if (!suffix().isEmpty() && sNumber.endsWith(suffix()))
        sNumber.chop(suffix().size());
    bool bOk = false;
    const qlonglong n = locale().toLongLong(sNumber.trimmed(), &bOk);
    // Text that does not parse as a whole number never counts as above the maximum.
    return bOk && n > maximum();
}

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const
{
    const QValidator::State eState = QSpinBox::validate(input, pos);
    // Kept while typing; the edit's end brings it down to the maximum.
    if (eState == QValidator::Invalid && isAboveMaximum(input))
        return QValidator::Intermediate;
    return eState;
}

void ClampingSpinBox::fixup(QString& input) const
{
    if (isAboveMaximum(input))
        input = prefix() + textFromValue(maximum()) + suffix();
    else
        QSpinBox::fixup(input);
}
