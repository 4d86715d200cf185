#pragma once
// The skinned frame: fills its window and draws the window's title bar itself, in a light,
// Mac-like look: the control-box menu, close, maximise and minimise buttons, then the caption.
// It has no border of its own (its client size is its outer size); the title bar, while shown,
// takes the top TitleBarHeight pixels and the children align below it. Dragging the title bar
// moves the window. It keeps itself at least 125 x 50.

#include "components/base/control.h"

#include <QPoint>
#include <QString>

class QMenu;
class TsuiPopupMenu;

class TsuiForm : public TControl<QWidget> {
    Q_OBJECT
public:
    static constexpr int TitleBarHeight = 20;
    static constexpr int MinimumWidth = 125;
    static constexpr int MinimumHeight = 50;

    enum class TitleButton { None, ControlMenu, Close, Maximize, Minimize };

    explicit TsuiForm(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    // The title bar's text and the window's own title (what the task bar shows).
    void SetCaption(const QString& caption);

    bool TitleBarVisible() const { return m_titleBarVisible; }
    // Shows or hides the title bar and lays the children out again; the window keeps its size.
    void SetTitleBarVisible(bool visible);

    int ClientHeight() const { return Height(); }
    int ClientWidth() const { return Width(); }
    void SetClientHeight(int height) { SetHeight(height); }
    void SetClientWidth(int width) { SetWidth(width); }

    QRect ClientRect() const override;
    // Where a title-bar button lies (empty while the title bar is hidden).
    QRect TitleButtonRect(TitleButton button) const;

    // Shown on a right click on the frame's own area and on children that have none.
    TsuiPopupMenu* PopupMenu = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRect titleBarRect() const;
    TitleButton buttonAt(QPoint pos) const;
    void press(TitleButton button);
    void toggleMaximized();
    void paintTitleBar(QPainter& painter) const;

    QString m_caption;
    bool m_titleBarVisible = false;
    QMenu* m_controlMenu = nullptr;
    TitleButton m_hovered = TitleButton::None;
    TitleButton m_pressed = TitleButton::None;
    // Title-bar drag when the window system cannot move the window for us.
    bool m_moving = false;
    QPoint m_moveStart;
    QPoint m_windowStart;
};
