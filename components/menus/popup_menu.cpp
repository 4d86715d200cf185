/*
 * Builds popup menus whose items mirror actions and are painted by a style of their own. An item
 * copies its action's caption and check state when it is made, when the check state changes and
 * whenever its menu is about to show. A chosen item first restores the mark that Qt flipped, then
 * runs its action through HandleGuarded. The style's sizes and its painting share the same
 * constants, so a change to one has to suit the other.
 */
#include "components/menus/popup_menu.h"

#include "components/base/application.h"
#include "components/menus/action.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int ItemHeight = 20;
constexpr int SeparatorHeight = 12;
constexpr int TextLeft = 30;
constexpr int TextTop = 4;
constexpr int CheckLeft = 4;
// Added to the text's width: 30 pixels lie before the text (TextLeft) and 36 after it, where the
// submenu arrow fits. A text 100 wide gives a row of 166.
constexpr int ExtraWidth = 66;

const QColor MenuBackground(248, 248, 248);
const QColor MenuBorder(127, 127, 127);
const QColor SeparatorLine(200, 200, 200);
const QColor HighlightTop(99, 148, 226);
const QColor HighlightBottom(41, 95, 202);

// Draws every item of the menu itself, at the sizes the skin gives.
class MenuSkin : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        if (type != CT_MenuItem)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(ExtraWidth, SeparatorHeight);
        // contents holds the text's width as the menu measured it.
        return QSize(contents.width() + ExtraWidth, ItemHeight);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        switch (metric) {
        // Leaves room for the one-pixel border that drawPrimitive paints.
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelMenu:
            painter->fillRect(option->rect, MenuBackground);
            painter->setPen(MenuBorder);
            // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's
            // size, so it is shrunk by one: a panel 100 wide from 0 gets its lines at 0 and 99.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        case PE_FrameMenu:
            painter->setPen(MenuBorder);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, MenuBackground);
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // drawItem changes the font, pen and render hints, which must not carry over to the next
        // item.
        painter->save();
        drawItem(*item, painter);
        painter->restore();
    }

private:
    static void drawItem(const QStyleOptionMenuItem& item, QPainter* painter)
    {
        const QRect& r = item.rect;
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            painter->fillRect(r, MenuBackground);
            painter->setPen(SeparatorLine);
            const int y = r.top() + r.height() / 2;
            painter->drawLine(r.left() + CheckLeft, y, r.right() - CheckLeft, y);
            return;
        }
        // A disabled item under the cursor keeps the plain background and gray ink.
        const bool highlighted = (item.state & State_Selected) && (item.state & State_Enabled);
        if (highlighted) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, HighlightTop);
            gradient.setColorAt(1, HighlightBottom);
            painter->fillRect(r, gradient);
        } else {
            painter->fillRect(r, MenuBackground);
        }
        QColor ink = highlighted ? Qt::white : Qt::black;
        if (!(item.state & State_Enabled))
            ink = Qt::gray;
        // The mark's box is 10 high and starts 5 down, which centres it in a row of 20; it ends at
        // 14, well left of the text at 30.
        if (item.checked)
            drawCheckMark(painter, QRect(r.left() + CheckLeft, r.top() + 5, 10, 10), ink);

        painter->setFont(item.font);
        painter->setPen(ink);
        // Qt puts a shortcut after a tab in the item's text; only the part before it is drawn, so
        // "Open\tCtrl+O" shows as "Open".
        const QString text = item.text.section(QLatin1Char('\t'), 0, 0);
        const QRect textRect(r.left() + TextLeft, r.top() + TextTop, r.width() - TextLeft,
                             r.height() - TextTop);
        painter->drawText(textRect,
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          text);

        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            // In a row of 20 from top 0, y is 10 and the arrow runs from 6 to 14, with its tip 6
            // pixels short of the row's right edge.
            const int x = r.right() - 10;
            const int y = r.top() + r.height() / 2;
            QPainterPath arrow;
            arrow.moveTo(x, y - 4);
            arrow.lineTo(x + 4, y);
            arrow.lineTo(x, y + 4);
            arrow.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(arrow, ink);
        }
    }

    static void drawCheckMark(QPainter* painter, const QRect& box, const QColor& ink)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // QRect's right and bottom are the last pixels inside, so a 10 by 10 box at 0,0 gives the
        // points (1, 5.5), (4, 8) and (8.5, 1).
        const QPointF points[] = {{box.left() + 1.0, box.top() + box.height() * 0.55},
                                  {box.left() + box.width() * 0.4, box.bottom() - 1.0},
                                  {box.right() - 0.5, box.top() + 1.0}};
        painter->drawPolyline(points, 3);
        painter->restore();
    }
};

} // namespace

TMenuItem::TMenuItem(QObject* parent, TAction* action)
    : QAction(parent), m_action(action)
{
    // Separators and submenu entries come without an action: they stay uncheckable and run nothing
    // when triggered.
    if (!action)
        return;
    // Checkable so the style draws the action's check state; the action stays the only record
    // of it.
    setCheckable(true);
    Refresh();
    connect(action, &TAction::checkedChanged, this, &TMenuItem::Refresh);
    connect(this, &QAction::triggered, this, &TMenuItem::choose);
}

void TMenuItem::Refresh()
{
    if (!m_action)
        return;
    setText(m_action->Caption);
    setChecked(m_action->Checked());
}

void TMenuItem::choose()
{
    // Triggering a checkable QAction flips its mark; only the handler may change the state.
    Refresh();
    // The lambda captures this guarded pointer and not the item, so it needs nothing from the
    // menu; the pointer turns null if the action is destroyed before the lambda runs.
    QPointer<TAction> action = m_action;
    HandleGuarded([action] {
        if (action)
            action->Execute();
    });
}

TsuiPopupMenu::TsuiPopupMenu(QWidget* parent)
    : QMenu(parent)
{
    auto* skin = new MenuSkin;
    // setStyle does not take ownership, so the menu becomes the skin's parent and frees it. Each
    // submenu makes a skin of its own in this constructor.
    skin->setParent(this);
    setStyle(skin);
    // A caption is a plain field that signals no change, so its current text is fetched just
    // before the menu shows.
    connect(this, &QMenu::aboutToShow, this, &TsuiPopupMenu::refreshItems);
}

TMenuItem* TsuiPopupMenu::Add(TAction* action)
{
    // addAction does not take ownership; the item is freed as a child of the menu.
    auto* item = new TMenuItem(this, action);
    addAction(item);
    return item;
}

TMenuItem* TsuiPopupMenu::AddSeparator()
{
    auto* item = new TMenuItem(this, nullptr);
    item->setSeparator(true);
    addAction(item);
    return item;
}

TsuiPopupMenu* TsuiPopupMenu::AddSubmenu(const QString& caption)
{
    auto* submenu = new TsuiPopupMenu(this);
    // With no action behind it, the item keeps this caption: Refresh leaves it alone.
    auto* item = new TMenuItem(this, nullptr);
    item->setText(caption);
    item->setMenu(submenu);
    submenu->m_openingItem = item;
    addAction(item);
    return submenu;
}

void TsuiPopupMenu::Popup(QPoint globalPos)
{
    // Runs an event loop of its own and returns only once the menu has closed.
    exec(globalPos);
}

void TsuiPopupMenu::PopupFor(TsuiPopupMenu* menu, QContextMenuEvent* event)
{
    if (!menu) {
        // An ignored context menu event goes on to the parent widget, which may have a menu to
        // show.
        event->ignore();
        return;
    }
    event->accept();
    menu->Popup(event->globalPos());
}

void TsuiPopupMenu::refreshItems()
{
    for (QAction* entry : actions()) {
        // Entries that are not TMenuItem, such as plain QActions added through QMenu, are skipped.
        if (auto* item = qobject_cast<TMenuItem*>(entry))
            item->Refresh();
    }
}
