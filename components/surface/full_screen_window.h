#pragma once
// The borderless top-level window that holds the video surface in full screen. The surface
// creates it with itself and keeps it for its whole life; it is only shown and hidden.

#include "components/base/control.h"

#include <QList>
#include <QRect>
#include <QWidget>

class QCloseEvent;
class QFocusEvent;
class QPaintEvent;
class QScreen;

// Index into screens of the monitor holding the largest part of area, else the nearest one (the
// first on a tie); -1 when there are no screens. A pure function, checked against a table.
int MonitorFor(const QRect& area, const QList<QRect>& screens);

class TFullScreenWindow : public TControl<QWidget> {
public:
    TFullScreenWindow();

    // Covers the whole of screen (not only its work area), optionally above all normal windows,
    // and shows itself with the aligned children laid out.
    void ShowOn(QScreen* screen, const QRect& area, bool stayOnTop);

protected:
    // The user may not close it (Alt+F4): only the surface's destruction ends it.
    void closeEvent(QCloseEvent* event) override;
    // Typed characters belong to the surface: the focus given to the window itself (a control
    // that held it was hidden) passes on to its first tab stop.
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
