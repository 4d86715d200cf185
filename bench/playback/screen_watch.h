#pragma once
// Watches the whole X screen: top-level windows being mapped, moved and unmapped, and every
// drawing (Damage rectangles on the root window, which include all windows' contents).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>
#include <stdexcept>

using Clock = std::chrono::steady_clock;

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    long Area() const { return long(width) * height; }
    ScreenRect Intersected(const ScreenRect& other) const;
};

class ScreenWatch {
public:
    explicit ScreenWatch(const char* displayName);   // throws std::runtime_error
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Called from Pump for each event, on this thread.
    std::function<void(Window, bool overrideRedirect, const ScreenRect&)> OnMap;
    std::function<void(Window, const ScreenRect&)> OnConfigure;
    std::function<void(Window)> OnUnmap;
    std::function<void(const ScreenRect&, Time serverMs)> OnDamage;

    // Handles the events that arrive until the deadline (returns early once something was handled).
    void Pump(Clock::time_point deadline);

    ScreenRect Screen() const { return m_screen; }

    // One row of screen pixels (inside Screen()), 0xRRGGBB each; empty when it cannot be read.
    std::vector<std::uint32_t> ReadRow(int x, int y, int width);

private:
    Display* m_display = nullptr;
    Window m_root = 0;
    ScreenRect m_screen;
    Damage m_damage = 0;
    int m_damageEventBase = 0;
};
