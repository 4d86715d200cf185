/*
 * Picks a monitor for a rectangle and provides the black frameless window shown there. MonitorFor
 * tries overlap first and distance only when nothing overlaps. ShowOn places the window and lays
 * out its children before showing it; from then on it refuses close requests and hands its focus
 * on.
 */
#include "components/surface/full_screen_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

std::int64_t rectArea(const QRect& rect)
{
    return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

// Squared distance between two rectangles; 0 when they touch or overlap.
std::int64_t squaredGap(const QRect& a, const QRect& b)
{
    // QRect::right() is the last pixel inside, hence the - 1: a right of 99 and a left of 100
    // touch (0), a left of 110 gives 10.
    const std::int64_t dx = std::max<std::int64_t>(
        {0, std::int64_t(b.left()) - a.right() - 1, std::int64_t(a.left()) - b.right() - 1});
    const std::int64_t dy = std::max<std::int64_t>(
        {0, std::int64_t(b.top()) - a.bottom() - 1, std::int64_t(a.top()) - b.bottom() - 1});
    return dx * dx + dy * dy;
}

} // namespace

int MonitorFor(const QRect& area, const QList<QRect>& screens)
{
    int best = -1;
    std::int64_t bestShare = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const std::int64_t share = rectArea(area.intersected(screens[i]));
        // Strictly greater, so the first of equal shares wins and zero overlap leaves best at -1
        // for the second pass.
        if (share > bestShare) {
            best = i;
            bestShare = share;
        }
    }
    if (best >= 0)
        return best;
    std::int64_t bestGap = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const std::int64_t gap = squaredGap(area, screens[i]);
        if (gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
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
    // Changing a window flag hides a visible window, so this must come before show().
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
    // An ignored close event leaves the window open; hide() still works, as it sends none.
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
