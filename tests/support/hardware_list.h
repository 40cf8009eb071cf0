#pragma once
// The rows of the connections dialog's list, each as its four cells.
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "io/connections_dialog.h"

inline std::vector<QStringList> HardwareListItems(const THardware_Dlg& d) {
  std::vector<QStringList> items;
  for (int i = 0; i < d.ListBox->topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << d.ListBox->topLevelItem(i)->text(c);
    items.push_back(cells);
  }
  return items;
}
