/*
 * Tracks whether one shortcut is held. OnDruecken fires on the first matching key-down and
 * OnLoslassen on the matching key-up. The shortcut is stored as a fixed five-field record. The
 * free functions map positions in THotkeyKeyNames to virtual-key codes and back, so the index
 * constants below must match the order in which BuildKeyNames appends.
 */
#include "core/hotkey.h"

#include "core/language.h"
#include "core/stream.h"

namespace {

constexpr int32_t kFirstDigit = 1;    // " < 0 >"
constexpr int32_t kFirstLetter = 11;  // " < A >"
constexpr int32_t kSpaceIndex = 37;   // "<SPC>"
constexpr uint16_t kVkSpace = 32;

void BuildKeyNames() {
  THotkeyKeyNames.append(Translate(QStringLiteral("Kein")));
  for (char c = '0'; c <= '9'; ++c) THotkeyKeyNames.append(QStringLiteral(" < %1 >").arg(c));
  for (char c = 'A'; c <= 'Z'; ++c) THotkeyKeyNames.append(QStringLiteral(" < %1 >").arg(c));
  THotkeyKeyNames.append(QStringLiteral("<SPC>"));
}

}  // namespace

THotkey::THotkey() {
  if (THotkeyKeyNames.isEmpty()) BuildKeyNames();
}

void THotkey::KeyDown(uint16_t key, uint8_t shift) {
  // The modifiers must match exactly: a hotkey on A with no modifiers ignores Ctrl+A.
  if (Taste == 0 || Gedrueckt || key != Taste || shift != Umschalt) return;
  // Set before the callback, so a KeyDown for the same key made from inside OnDruecken is ignored.
  Gedrueckt = true;
  if (OnDruecken) OnDruecken(this);
}

void THotkey::KeyUp(uint16_t key) {
  if (Taste == 0 || !Gedrueckt || key != Taste) return;
  Gedrueckt = false;
  if (OnLoslassen) OnLoslassen(this);
}

void THotkey::WriteToStream(TStream&, TWriter& writer) const {
  writer.WriteInteger(Taste);
  writer.WriteBoolean(Umschalt & ssShift);
  writer.WriteBoolean(Umschalt & ssCtrl);
  writer.WriteBoolean(Umschalt & ssAlt);
  writer.WriteInteger(Aktion);
}

void THotkey::ReadFromStream(TStream&, TReader& reader, int32_t) {
  // Read everything first so that a truncated record leaves the shortcut as it was.
  const int32_t key = reader.ReadInteger();
  const bool shift = reader.ReadBoolean();
  const bool ctrl = reader.ReadBoolean();
  const bool alt = reader.ReadBoolean();
  const int32_t action = reader.ReadInteger();
  Taste = static_cast<uint16_t>(key);
  // The Booleans come back in written order (Shift, Ctrl, Alt) and are re-packed into bits; Shift
  // and Ctrl give 1 | 4 = 5.
  Umschalt = (shift ? ssShift : 0) | (alt ? ssAlt : 0) | (ctrl ? ssCtrl : 0);
  Aktion = action;
}

uint16_t KeyIndexToVK(int32_t index) {
  // Index 5 gives '0' + 4 = 52, the code of "4".
  if (index >= kFirstDigit && index < kFirstDigit + 10) return uint16_t('0' + index - kFirstDigit);
  if (index >= kFirstLetter && index < kFirstLetter + 26) {
    return uint16_t('A' + index - kFirstLetter);
  }
  return index == kSpaceIndex ? kVkSpace : 0;
}

int32_t VKToKeyIndex(uint16_t code) {
  if (code == kVkSpace) return kSpaceIndex;
  if (code >= 'A' && code <= 'Z') return kFirstLetter + (code - 'A');
  if (code >= '0' && code <= '9') return kFirstDigit + (code - '0');
  return 0;
}
