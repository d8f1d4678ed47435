#pragma once

#include <QLabel>

class QMouseEvent;

// A label that reports a mouse press as clicked(); the radio link status label.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    // Any button; the press is consumed, not handed on to QLabel.
    void mousePressEvent(QMouseEvent* event) override;
};
