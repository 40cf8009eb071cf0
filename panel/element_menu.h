#pragma once
// The pop-up menus of the elements: a list of captions, each choice handing its tag to the
// element.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;

struct TMenuEntry {
  QString Caption;  // "-" for a separator
  int32_t Tag = 0;
};

// Adds the entries to `menu` in order; choosing one hands its tag to `click`. Returns the
// actions, separators included, in entry order.
std::vector<QAction*> AddMenuEntries(QMenu* menu, const std::vector<TMenuEntry>& entries,
                                     const std::function<void(int32_t tag)>& click);
