/*
 * Keeps a process-wide list of class name, window and handler, in registration order, in a
 * function-local static vector. Registering first drops any earlier entry of the same window and
 * ties the entry's removal to the window's destroyed signal. Lookups take the first entry whose
 * name matches, and sending calls a copy of that entry's handler.
 */
#include "platform/window_messages.h"

#include <QObject>
#include <algorithm>
#include <vector>

namespace {

struct TWindowEntry {
  QString ClassName;
  QObject* Window;
  TWindowMessageHandler Handler;
};

std::vector<TWindowEntry>& Windows() {
  static std::vector<TWindowEntry> windows;
  return windows;
}

const TWindowEntry* FindEntry(const QString& className) {
  for (const TWindowEntry& e : Windows())
    if (e.ClassName == className) return &e;
  return nullptr;
}

}  // namespace

void RegisterWindowClass(const QString& className, QObject* window, TWindowMessageHandler handler) {
  // One entry per window: registering again replaces the class and handler and moves the window to
  // the end of its class's order.
  UnregisterWindow(window);
  Windows().push_back({className, window, std::move(handler)});
  // Each registration adds another connection. After the first one removes the entry, any further
  // calls find nothing to erase.
  QObject::connect(window, &QObject::destroyed, [window] { UnregisterWindow(window); });
}

void UnregisterWindow(QObject* window) {
  auto& windows = Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const TWindowEntry& e) { return e.Window == window; }),
                windows.end());
}

QObject* FindWindowByClass(const QString& className) {
  const TWindowEntry* e = FindEntry(className);
  return e ? e->Window : nullptr;
}

// Returns true whenever a window is found, even when its handler is empty and nothing is called.
bool SendWindowMessage(const QString& className, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const TWindowEntry* e = FindEntry(className);
  if (!e) return false;
  // The handler may register or unregister windows: call a copy.
  const TWindowMessageHandler handler = e->Handler;
  if (handler) handler(message, wParam, lParam);
  return true;
}
