/*
 * Passes a scroll bar's show and hide events on, after the base handling, as
 * onVisibleChange_signal with the new visibility.
 */
#include "customscrollbar.h"

#include <QHideEvent>
#include <QShowEvent>

CustomScrollBar::CustomScrollBar(QWidget* parent)
    : QScrollBar(parent)
{
}

void CustomScrollBar::showEvent(QShowEvent* event)
{
    QScrollBar::showEvent(event);
    emit onVisibleChange_signal(true);
}

void CustomScrollBar::hideEvent(QHideEvent* event)
{
    QScrollBar::hideEvent(event);
    emit onVisibleChange_signal(false);
}
