#pragma once
// Commands of the window: a caption, a check state shown by the menu items bound to the action,
// and the handler that runs when the command is chosen.

#include <QObject>
#include <QString>

#include <QList>

#include <functional>

class TActionList;

class TAction : public QObject {
    Q_OBJECT
public:
    // The list, when given, owns the action.
    explicit TAction(TActionList* list = nullptr);

    // Read by the bound menu items each time their menu opens.
    QString Caption;

    bool Checked() const { return m_checked; }
    // Updates the check marks of the bound menu items; runs no handler.
    void SetChecked(bool checked);

    // Runs OnExecute (when set); an exception leaves Execute.
    std::function<void()> OnExecute;
    void Execute();

signals:
    void checkedChanged();

private:
    bool m_checked = false;
};

// Holds the window's actions and owns them.
class TActionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // In the order they were created.
    QList<TAction*> Actions() const { return findChildren<TAction*>(Qt::FindDirectChildrenOnly); }
};
