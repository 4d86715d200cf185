#pragma once
// The right-button menu: owner-drawn in a light skin (items 20 high, separators 12, text 30 pixels
// from the left and 4 from the top in the system menu font, a check mark 4 pixels from the left,
// each item asking for its text's width plus 66 pixels).

#include "components/menus/action.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

class QContextMenuEvent;

// One entry of a TsuiPopupMenu. An entry bound to an action shows the action's caption and check
// mark; choosing it runs the action's OnExecute through HandleGuarded.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(QObject* parent, TAction* action);
    TAction* Action() const { return m_action; }
    // Takes the action's caption and check state again.
    void Refresh();

private:
    void choose();

    QPointer<TAction> m_action;
};

class TsuiPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TsuiPopupMenu(QWidget* parent = nullptr);

    TMenuItem* Add(TAction* action);
    TMenuItem* AddSeparator();
    // A submenu in the look of this one, opened by a new entry with the caption.
    TsuiPopupMenu* AddSubmenu(const QString& caption);
    // The entry of the parent menu that opens this submenu; null for a top menu.
    TMenuItem* OpeningItem() const { return m_openingItem; }

    // Shows the menu at a global position and returns once it has closed (modal, like QMenu::exec).
    void Popup(QPoint globalPos);
    // Answers a context-menu request of a control with this menu at the request's position; with
    // no menu (null) the request is passed on to the control's parent.
    static void PopupFor(TsuiPopupMenu* menu, QContextMenuEvent* event);

private:
    void refreshItems();

    TMenuItem* m_openingItem = nullptr;
};
