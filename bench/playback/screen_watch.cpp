/*
 * Turns the X server's event stream into calls of the On... callbacks. The constructor opens the
 * connection and subscribes to window and damage events on the root window; Pump then waits on the
 * socket, drains the queue and calls back. ReadRow fetches pixels over the same connection. Failed
 * requests are swallowed by an error handler, so return values have to be tested instead.
 */
#include "screen_watch.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <poll.h>

// Rectangles that merely touch give the empty default. {0, 0, 100, 100} with {80, 90, 50, 50}
// gives {80, 90, 20, 10}.
ScreenRect ScreenRect::Intersected(const ScreenRect& other) const
{
    const int left = std::max(x, other.x), top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

namespace {

// A window may go away between its event and our request about it: not a reason to stop.
int ignoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

ScreenWatch::ScreenWatch(const char* displayName) : m_display(XOpenDisplay(displayName))
{
    if (!m_display)
        throw std::runtime_error("cannot open the X display");
    // Process-wide in Xlib; the default handler would end the program on a failed request.
    XSetErrorHandler(ignoreError);
    int errorBase = 0;
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &errorBase)) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        XCloseDisplay(m_display);
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    m_root = DefaultRootWindow(m_display);
    m_screen = {0, 0, DisplayWidth(m_display, DefaultScreen(m_display)),
                DisplayHeight(m_display, DefaultScreen(m_display))};
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    m_damage = XDamageCreate(m_display, m_root, XDamageReportRawRectangles);
    // Waits until the server has handled both subscriptions, so that changes from here on are
    // reported.
    XSync(m_display, False);
}

ScreenWatch::~ScreenWatch()
{
    XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

void ScreenWatch::Pump(Clock::time_point deadline)
{
    // Events already read into Xlib's queue no longer make the socket readable, so the queue is
    // checked before poll.
    if (XPending(m_display) == 0) {
        // Rounded up: 0.3 ms left waits 1 ms, where truncation would give 0 and a busy loop. A
        // passed deadline is clamped to 0, since a negative timeout waits forever.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, int(std::max<std::int64_t>(0, wait.count())));
    }
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_damageEventBase + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (OnDamage)
                OnDamage({damage.area.x, damage.area.y, damage.area.width, damage.area.height},
                         damage.timestamp);
        } else if (event.type == MapNotify && event.xmap.event == m_root) {
            XWindowAttributes attributes;
            // Fails when the window is already gone; the map is then not reported.
            if (OnMap && XGetWindowAttributes(m_display, event.xmap.window, &attributes))
                OnMap(event.xmap.window, event.xmap.override_redirect,
                      {attributes.x, attributes.y, attributes.width, attributes.height});
        } else if (event.type == ConfigureNotify && event.xconfigure.event == m_root) {
            const auto& configure = event.xconfigure;
            if (OnConfigure)
                OnConfigure(configure.window,
                            {configure.x, configure.y, configure.width, configure.height});
        } else if (event.type == UnmapNotify && event.xunmap.event == m_root) {
            if (OnUnmap)
                OnUnmap(event.xunmap.window);
        }
    }
}

std::vector<std::uint32_t> ScreenWatch::ReadRow(int x, int y, int width)
{
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(m_display, m_root, x, y, unsigned(width), 1, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(std::size_t(width));
    for (int column = 0; column < width; ++column)
        pixels.push_back(std::uint32_t(XGetPixel(image, column, 0) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}
