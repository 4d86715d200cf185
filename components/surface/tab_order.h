#pragma once
// A window's tab order across a widget's round trip to another window: Qt puts a widget that
// changes windows at the end of the new window's tab order.

#include <QPointer>
#include <QWidget>

#include <vector>

using TabOrder = std::vector<QPointer<QWidget>>;

// The window's tab stops, in tab order.
TabOrder TabStopsOf(QWidget* window);
// Puts the tab stops back into the order given; those gone or now elsewhere are left out.
void RestoreTabOrder(QWidget* window, const TabOrder& order);
