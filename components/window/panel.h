#pragma once
// A plain panel: its whole area painted in Color(), no bevel.

#include "components/base/control.h"

#include <QPainter>

#include <functional>

class TPanel : public TControl<QWidget> {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    // When set and returning true, it has painted the given area (panel coordinates) in place
    // of the plain fill: the player lets the video show through a panel in the key colour.
    std::function<bool(QPainter&, const QRect&)> BackgroundPainter;

protected:
    void paintEvent(QPaintEvent* event) override;
};
