#include "components/surface/tab_order.h"

TabOrder TabStopsOf(QWidget* window)
{
    TabOrder stops;
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            stops.emplace_back(next);
    }
    return stops;
}

void RestoreTabOrder(QWidget* window, const TabOrder& order)
{
    // Qt moves nothing behind the last widget of a chain: a mark keeps the end free.
    QWidget endMark(window);
    endMark.setFocusPolicy(Qt::TabFocus);
    QWidget* previous = nullptr;
    for (const QPointer<QWidget>& stop : order) {
        if (!stop || stop->window() != window)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}
