#include "components/full_screen_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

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

TFullScreenWindow::TFullScreenWindow()
    : TControl<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    SetColor(clBlack);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // It never decides on its own whether the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TFullScreenWindow::ShowOn(QScreen* screen, const QRect& area, bool stayOnTop)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    if (screen)
        setScreen(screen);
    setGeometry(area);
    // A hidden window gets its resize event only when shown: lay out now.
    AlignControls();
    show();
    raise();
    activateWindow();
}

void TFullScreenWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TFullScreenWindow::focusInEvent(QFocusEvent* event)
{
    TControl<QWidget>::focusInEvent(event);
    focusNextPrevChild(true);
}

void TFullScreenWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ToQColor(Color()));
}
