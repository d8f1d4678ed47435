#pragma once

#include <QScrollBar>

class QHideEvent;
class QShowEvent;

// A scroll bar that reports its own showing and hiding, so the table it sits in
// can grow by the bar's height instead of letting it cover a data row.
class CustomScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit CustomScrollBar(QWidget* parent = nullptr);

signals:
    void onVisibleChange_signal(bool bIsVisible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
