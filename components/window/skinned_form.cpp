/*
 * Draws a window frame with a gradient title bar and round buttons, and turns mouse input on the
 * bar into window commands. The widget fills its parent's client area, and ClientRect() leaves its
 * own children the space below the bar. Painting and hit testing both take the button places from
 * TitleButtonRect(), so they agree. A press stores m_pressed, and the release runs the command
 * only over the same button; a press on the bare bar moves the window instead. Commands go to
 * window(), the top-level window, not to this widget.
 */
#include "components/window/skinned_form.h"

#include "components/menus/popup_menu.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

constexpr TColor FrameColor = RGBColor(231, 231, 231);
const QColor BorderColor(127, 127, 127);
const QColor TitleTop(246, 246, 246);
const QColor TitleBottom(214, 214, 214);

constexpr int ButtonDiameter = 12;
constexpr int ButtonSpacing = 20;
constexpr int FirstButtonLeft = 8;

// Fill of each button, in the order they stand from the left.
QColor buttonColor(TsuiForm::TitleButton button)
{
    switch (button) {
    case TsuiForm::TitleButton::ControlMenu:
        return QColor(176, 176, 176);
    case TsuiForm::TitleButton::Close:
        return QColor(255, 95, 87);
    case TsuiForm::TitleButton::Maximize:
        return QColor(40, 200, 64);
    case TsuiForm::TitleButton::Minimize:
        return QColor(255, 189, 46);
    case TsuiForm::TitleButton::None:
        break;
    }
    return {};
}

// The index sets the place: left edges fall at 8, 28, 48 and 68. paintTitleBar() takes Minimize as
// the rightmost button when it reserves room for the caption.
constexpr TsuiForm::TitleButton ButtonOrder[] = {
    TsuiForm::TitleButton::ControlMenu, TsuiForm::TitleButton::Close,
    TsuiForm::TitleButton::Maximize, TsuiForm::TitleButton::Minimize};

QFont titleFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Strokes scale with the circle: the 11-pixel rectangle from paintTitleBar() gives d = 2.42. The
// pen is the caller's.
void drawGlyph(QPainter& painter, TsuiForm::TitleButton button, const QRectF& r)
{
    const QPointF c = r.center();
    const qreal d = r.width() * 0.22;
    switch (button) {
    case TsuiForm::TitleButton::ControlMenu:
        painter.drawLine(QPointF(c.x() - d, c.y() - d / 2), QPointF(c.x(), c.y() + d / 2));
        painter.drawLine(QPointF(c.x(), c.y() + d / 2), QPointF(c.x() + d, c.y() - d / 2));
        break;
    case TsuiForm::TitleButton::Close:
        painter.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        painter.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
        break;
    case TsuiForm::TitleButton::Maximize:
        painter.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
        break;
    case TsuiForm::TitleButton::Minimize:
        painter.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
        break;
    case TsuiForm::TitleButton::None:
        break;
    }
}

} // namespace

TsuiForm::TsuiForm(QWidget* parent)
    : TControl<QWidget>(parent)
{
    setMinimumSize(MinimumWidth, MinimumHeight);
    // Qt no longer erases the background, so paintEvent() has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and hovering would show nothing.
    setMouseTracking(true);
    SetColor(FrameColor);

    m_controlMenu = new QMenu(this);
    m_controlMenu->addAction(QStringLiteral("이전 크기로"), this, [this] { window()->showNormal(); });
    m_controlMenu->addAction(QStringLiteral("최소화"), this, [this] { window()->showMinimized(); });
    m_controlMenu->addAction(QStringLiteral("최대화"), this, [this] { window()->showMaximized(); });
    m_controlMenu->addSeparator();
    m_controlMenu->addAction(QStringLiteral("닫기"), this, [this] { window()->close(); });
    connect(m_controlMenu, &QMenu::aboutToShow, this, [this] {
        // Entries are found by position, separator included: 0 restores, 2 maximizes. Reordering
        // the addAction calls means changing these indexes.
        const QList<QAction*> entries = m_controlMenu->actions();
        const bool maximized = window()->isMaximized();
        entries[0]->setEnabled(maximized);
        entries[2]->setEnabled(!maximized);
    });

    // The frame always fills its parent's client area.
    SetAlign(TAlign::alClient);
}

void TsuiForm::SetCaption(const QString& caption)
{
    m_caption = caption;
    window()->setWindowTitle(caption);
    update(titleBarRect());
}

void TsuiForm::SetTitleBarVisible(bool visible)
{
    if (visible == m_titleBarVisible)
        return;
    m_titleBarVisible = visible;
    // Forgets a press begun before the switch, so its release runs no command.
    m_hovered = m_pressed = TitleButton::None;
    // ClientRect() has just moved its top edge by the bar's height, so the children need laying
    // out again.
    AlignControls();
    update();
}

QRect TsuiForm::titleBarRect() const
{
    // The empty rectangle of a hidden bar contains no point, which makes the press handlers treat
    // every position as outside the bar.
    return m_titleBarVisible ? QRect(0, 0, width(), TitleBarHeight) : QRect();
}

QRect TsuiForm::ClientRect() const
{
    const int top = m_titleBarVisible ? TitleBarHeight : 0;
    return QRect(0, top, width(), std::max(0, height() - top));
}

QRect TsuiForm::TitleButtonRect(TitleButton button) const
{
    if (!m_titleBarVisible)
        return {};
    for (int i = 0; i < int(std::size(ButtonOrder)); ++i) {
        if (ButtonOrder[i] == button)
            return QRect(FirstButtonLeft + i * ButtonSpacing, (TitleBarHeight - ButtonDiameter) / 2,
                         ButtonDiameter, ButtonDiameter);
    }
    return {};
}

// Each 12-pixel button answers in an 18-pixel square; at a spacing of 20 the squares stay 2 pixels
// apart, so the order of the search does not matter.
TsuiForm::TitleButton TsuiForm::buttonAt(QPoint pos) const
{
    for (TitleButton button : ButtonOrder) {
        // A little slack around each circle makes the small buttons easier to hit.
        if (TitleButtonRect(button).adjusted(-3, -3, 3, 3).contains(pos))
            return button;
    }
    return TitleButton::None;
}

void TsuiForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Color()));
    if (m_titleBarVisible)
        paintTitleBar(painter);
}

void TsuiForm::paintTitleBar(QPainter& painter) const
{
    const QRect bar = titleBarRect();
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, TitleTop);
    gradient.setColorAt(1, TitleBottom);
    painter.fillRect(bar, gradient);
    painter.setPen(BorderColor);
    painter.drawLine(bar.bottomLeft(), bar.bottomRight());

    // Keeps antialiasing and the button pens and brushes away from the caption drawn afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (TitleButton button : ButtonOrder) {
        // Half a pixel inwards on each side keeps the one-pixel outline within the button's
        // rectangle.
        const QRectF r = QRectF(TitleButtonRect(button)).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = buttonColor(button);
        // Dark only while the pointer is still on the pressed button, which is when a release
        // would run it.
        if (button == m_pressed && button == m_hovered)
            fill = fill.darker(130);
        painter.setPen(QPen(fill.darker(140), 1));
        painter.setBrush(fill);
        painter.drawEllipse(r);
        if (button == m_hovered || button == TitleButton::ControlMenu) {
            painter.setPen(QPen(QColor(0, 0, 0, 150), 1.3, Qt::SolidLine, Qt::RoundCap));
            drawGlyph(painter, button, r);
        }
    }
    painter.restore();

    // Centred on the bar, but never over the buttons.
    const int buttonsEnd = TitleButtonRect(TitleButton::Minimize).right() + 8;
    // buttonsEnd is 79 + 8 = 87. A bar 300 wide is trimmed on both sides to 126, keeping the
    // caption in the middle; one 125 wide loses only the left part and keeps 38.
    const QRect textArea = bar.width() > 2 * buttonsEnd
                               ? bar.adjusted(buttonsEnd, 0, -buttonsEnd, -1)
                               : bar.adjusted(buttonsEnd, 0, 0, -1);
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    const QString text =
        painter.fontMetrics().elidedText(m_caption, Qt::ElideMiddle, std::max(0, textArea.width()));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TsuiForm::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !titleBarRect().contains(pos)) {
        // An ignored mouse event travels on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = buttonAt(pos);
    if (m_pressed != TitleButton::None) {
        update(titleBarRect());
        return;
    }
    // The handle is null until the window has a native one, and startSystemMove() returns false
    // where the platform cannot move windows; both cases fall through to moving by hand.
    QWindow* native = window()->windowHandle();
    if (native && native->startSystemMove())
        return;
    m_moving = true;
    // Global coordinates, since local ones shift as the window follows. Window at (100, 50),
    // grabbed at (120, 60), pointer now at (150, 80): the window goes to (130, 70).
    m_moveStart = event->globalPosition().toPoint();
    m_windowStart = window()->pos();
}

void TsuiForm::mouseMoveEvent(QMouseEvent* event)
{
    if (m_moving) {
        window()->move(m_windowStart + event->globalPosition().toPoint() - m_moveStart);
        event->accept();
        return;
    }
    const TitleButton hovered = buttonAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update(titleBarRect());
    }
    // The window's own frame sets the cursor; it needs to see moves over the frame too.
    event->ignore();
}

void TsuiForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_moving = false;
    // Copied and cleared before press() runs, because the control menu blocks there in its own
    // event loop and repaints must not show the button as still held.
    const TitleButton pressed = m_pressed;
    m_pressed = TitleButton::None;
    if (pressed == TitleButton::None) {
        event->ignore();
        return;
    }
    event->accept();
    update(titleBarRect());
    if (buttonAt(event->position().toPoint()) == pressed)
        press(pressed);
}

void TsuiForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && titleBarRect().contains(pos) &&
        buttonAt(pos) == TitleButton::None) {
        event->accept();
        toggleMaximized();
        return;
    }
    // Qt sends a double click in place of the second press, so passing it on lets two quick clicks
    // on a button count as two.
    mousePressEvent(event);
}

void TsuiForm::leaveEvent(QEvent* event)
{
    if (m_hovered != TitleButton::None) {
        m_hovered = TitleButton::None;
        update(titleBarRect());
    }
    TControl<QWidget>::leaveEvent(event);
}

void TsuiForm::press(TitleButton button)
{
    switch (button) {
    case TitleButton::ControlMenu:
        // Returns only once the menu has closed; the chosen entry's action has run by then.
        m_controlMenu->exec(mapToGlobal(TitleButtonRect(button).bottomLeft() + QPoint(0, 4)));
        break;
    case TitleButton::Close:
        // Sends a close event, which the window may refuse and so stay open.
        window()->close();
        break;
    case TitleButton::Maximize:
        toggleMaximized();
        break;
    case TitleButton::Minimize:
        window()->showMinimized();
        break;
    case TitleButton::None:
        break;
    }
}

void TsuiForm::toggleMaximized()
{
    if (window()->isMaximized())
        window()->showNormal();
    else
        window()->showMaximized();
}

void TsuiForm::contextMenuEvent(QContextMenuEvent* event)
{
    TsuiPopupMenu::PopupFor(PopupMenu, event);
}
