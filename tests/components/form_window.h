#pragma once
// The window as the player builds it, for the window-layer tests: a form with the player's
// minimums and outer size, the skinned frame filling it and a panel in place of the video
// surface filling the frame. It counts OnResize and notes the layout that each one sees.

#include "components/window/form.h"
#include "components/window/panel.h"
#include "components/window/skinned_form.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QTest>

struct FormWindow {
    explicit FormWindow(int frameThickness, QPoint topLeft = QPoint(450, 236))
    {
        form.SetFrameThickness(frameThickness);
        form.Constraints().SetMinWidth(130);
        form.Constraints().SetMinHeight(50);
        form.SetLeft(topLeft.x());
        form.SetTop(topLeft.y());
        form.SetWidth(326);
        form.SetHeight(244);
        surface->SetAlign(TAlign::alClient);
        form.OnResize = [this] {
            ++resizes;
            // The layout is done by the time the event comes.
            frameBoundsAtResize = frame->geometry();
            surfaceBoundsAtResize = surface->geometry();
        };
    }

    // Shows the window and waits until it is exposed, and active as well when asked; resizes
    // counts from there.
    bool Show(bool active = false)
    {
        form.show();
        if (active)
            form.activateWindow();
        const bool ready = active ? QTest::qWaitForWindowActive(&form)
                                  : QTest::qWaitForWindowExposed(&form);
        resizes = 0;
        return ready;
    }

    // Lets late answers of the window system arrive.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    TForm form;
    TsuiForm* frame = new TsuiForm(&form);
    TPanel* surface = new TPanel(frame);
    int resizes = 0;
    QRect frameBoundsAtResize;
    QRect surfaceBoundsAtResize;
};
