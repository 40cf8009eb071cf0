#pragma once
// The ten hotkeys an operator element offers, each handing its press and release to the
// element's own HotkeyPressed and HotkeyReleased, and the actions its hotkey dialog lists.
#include <QStringList>
#include <cstddef>
#include <memory>

#include "core/hotkey.h"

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
  element.HotkeyAktionen = std::make_unique<QStringList>();
  for (const char* name : actions) element.HotkeyAktionen->append(QString::fromLatin1(name));
}
