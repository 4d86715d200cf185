/*
 * Signals a command's check state only when it changes, and runs its optional handler.
 */
#include "components/menus/action.h"

TAction::TAction(TActionList* list)
    : QObject(list)
{
}

void TAction::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    emit checkedChanged();
}

void TAction::Execute()
{
    if (OnExecute)
        OnExecute();
}
