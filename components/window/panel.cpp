/*
 * Paints the exposed area through BackgroundPainter, or with the plain fill unless that returns
 * true; Qt clears nothing beforehand under WA_OpaquePaintEvent.
 */
#include "components/window/panel.h"

#include "components/base/application.h"

#include <QPaintEvent>

TPanel::TPanel(QWidget* parent)
    : TControl<QWidget>(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    bool painted = false;
    if (BackgroundPainter)
        HandleGuarded([&] { painted = BackgroundPainter(painter, event->rect()); });
    if (!painted)
        painter.fillRect(event->rect(), ToQColor(Color()));
}
