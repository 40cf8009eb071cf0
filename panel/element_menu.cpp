/*
 * Adds caption-and-tag entries to a pop-up menu. Every chosen entry calls the one click callback
 * with its own tag.
 */
#include "panel/element_menu.h"

#include <QAction>
#include <QMenu>

std::vector<QAction*> AddMenuEntries(QMenu* menu, const std::vector<TMenuEntry>& entries,
                                     const std::function<void(int32_t tag)>& click) {
  std::vector<QAction*> actions;
  actions.reserve(entries.size());
  for (const TMenuEntry& entry : entries) {
    // A caption of a lone dash becomes a separator, which carries no tag and no connection.
    if (entry.Caption == QStringLiteral("-")) {
      actions.push_back(menu->addSeparator());
      continue;
    }
    QAction* action = menu->addAction(entry.Caption);
    QObject::connect(action, &QAction::triggered, menu, [click, tag = entry.Tag] { click(tag); });
    actions.push_back(action);
  }
  return actions;
}
