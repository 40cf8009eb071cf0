#pragma once
// The hotkeys an element offers and the actions its hotkey dialog lists.
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

#include "core/hotkey.h"
#include "panel/element.h"

// Replaces the element's hotkeys with `count` whose presses go to `pressed`.
inline void MakeHotkeys(TFP_Element& element, int count, QStringList actions,
                        const std::function<void(THotkey*)>& pressed) {
  element.Hotkeys.clear();
  for (int i = 0; i < count; ++i) {
    auto hotkey = std::make_unique<THotkey>();
    hotkey->OnDruecken = pressed;
    element.Hotkeys.push_back(std::move(hotkey));
  }
  element.HotkeyAktionen = std::make_unique<QStringList>(std::move(actions));
}

// The action names of a hotkey dialog from Latin-1 texts.
template <size_t N>
QStringList HotkeyActionNames(const char* const (&actions)[N]) {
  QStringList names;
  for (const char* name : actions) names.append(QString::fromLatin1(name));
  return names;
}

// The same with presses going to the element's own HotkeyPressed.
template <class E, size_t N>
void MakeHotkeys(E& element, int count, const char* const (&actions)[N]) {
  MakeHotkeys(element, count, HotkeyActionNames(actions),
              [&element](THotkey* h) { element.HotkeyPressed(h); });
}

// The ten hotkeys of an operator element, each handing its press and release to the element's
// own HotkeyPressed and HotkeyReleased.
template <class E>
void MakeTenHotkeys(E& element) {
  element.Hotkeys.clear();
  for (int i = 0; i < 10; ++i) {
    auto hotkey = std::make_unique<THotkey>();
    hotkey->OnDruecken = [&element](THotkey* h) { element.HotkeyPressed(h); };
    hotkey->OnLoslassen = [&element](THotkey* h) { element.HotkeyReleased(h); };
    element.Hotkeys.push_back(std::move(hotkey));
  }
}

template <class E, size_t N>
void MakeTenHotkeys(E& element, const char* const (&actions)[N]) {
  MakeTenHotkeys(element);
  element.HotkeyAktionen = std::make_unique<QStringList>(HotkeyActionNames(actions));
}
