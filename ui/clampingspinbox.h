#pragma once

#include <QSpinBox>

// A spin box that takes a number typed above its maximum as the maximum. A
// plain QSpinBox refuses the keystroke that goes beyond it, so "10" typed
// into a field that ends at 9 silently stays "1".
class ClampingSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    // Whether input is a whole number above the maximum.
    bool isAboveMaximum(const QString& input) const;
};
