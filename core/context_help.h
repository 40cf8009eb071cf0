#pragma once
// Dialogs whose title bar's "What's this?" request opens a page of the program's help.
#include <QEvent>
#include <cstdint>

#include "core/routines.h"
#include "platform/dialogs.h"

inline bool AnswerWhatsThis(QEvent* event, int32_t context) {
  return AnswerWhatsThis(event, [context] { ShowHelpContext(context); });
}
