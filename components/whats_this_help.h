#pragma once
// The component dialogs' "What's this?" button opens their help page instead of the pointer
// mode.
#include <QEvent>
#include <QWhatsThis>
#include <cstdint>

#include "core/routines.h"

// Leaves the "What's this?" mode at once and opens help page `context` when `event` enters it;
// false for any other event, which the dialog then handles as usual.
inline bool OpenHelpOnWhatsThis(QEvent* event, int32_t context) {
  if (event->type() != QEvent::EnterWhatsThisMode) return false;
  QWhatsThis::leaveWhatsThisMode();
  ShowHelpContext(context);
  return true;
}
