#pragma once
// Devices whose pins have settings of their own: the pins dialog's configure button opens the
// device's pin dialog instead of the built-in range dialog.
#include <functional>

#include "io/device.h"
#include "io/pin_editor.h"

// The configure button runs `edit` on the shown pin, then shows the pin again.
inline void InstallPinConfigureHook(std::function<void(TPin&)> edit) {
  PinPortDlg().PinEdit->OnConfigure = [edit](TPinEdit* sender) {
    TPin* pin = sender->CurrentPin();
    if (!pin) return;
    edit(*pin);
    sender->ShowPin(pin);
    // Freeing the pin dialog cleared the pin editor's hooks; the running hook is replaced, and
    // nothing of it is used after that.
    InstallPinConfigureHook(edit);
  };
}
