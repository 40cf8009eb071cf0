/*
 * Translates between Windows virtual-key codes and Qt keys through one table, plus ranges worked
 * out by arithmetic: codes Qt shares and the function keys. VKToQtKey and QtKeyToVK search the
 * same KeyTable in opposite directions, with the keypad flag telling the keypad's keys apart from
 * those of the main block. KeyEventToVK falls back on the hardware scan code when the Qt key has
 * no code, which covers shifted digits.
 */
#include "platform/keys.h"

#include <QKeyEvent>
#include <array>

namespace {

// Keypad marks the entries whose Qt key needs Qt::KeypadModifier to be told apart from the same
// key in the main block, as with keypad "0" and digit "0".
struct TKeyPair {
  uint16_t Vk;
  Qt::Key Key;
  bool Keypad;
};

// Codes whose Qt key is not simply the same number. Letters, digits and the space bar share
// their codes with Qt ('A' = 0x41 = Qt::Key_A) and are handled before this table.
constexpr std::array<TKeyPair, 63> KeyTable{{
    {0x08, Qt::Key_Backspace, false},
    {0x09, Qt::Key_Tab, false},
    {0x0C, Qt::Key_Clear, false},
    {0x0D, Qt::Key_Return, false},
    {0x10, Qt::Key_Shift, false},
    {0x11, Qt::Key_Control, false},
    {0x12, Qt::Key_Alt, false},
    {0x13, Qt::Key_Pause, false},
    {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},
    {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},
    {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},
    {0x29, Qt::Key_Select, false},
    {0x2A, Qt::Key_Printer, false},
    {0x2B, Qt::Key_Execute, false},
    {0x2C, Qt::Key_Print, false},
    {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},
    {0x2F, Qt::Key_Help, false},
    {0x5B, Qt::Key_Meta, false},
    {0x5D, Qt::Key_Menu, false},
    {0x5F, Qt::Key_Sleep, false},
    {0x60, Qt::Key_0, true},
    {0x61, Qt::Key_1, true},
    {0x62, Qt::Key_2, true},
    {0x63, Qt::Key_3, true},
    {0x64, Qt::Key_4, true},
    {0x65, Qt::Key_5, true},
    {0x66, Qt::Key_6, true},
    {0x67, Qt::Key_7, true},
    {0x68, Qt::Key_8, true},
    {0x69, Qt::Key_9, true},
    {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},
    {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true},
    {0x90, Qt::Key_NumLock, false},
    {0x91, Qt::Key_ScrollLock, false},
    {0xA6, Qt::Key_Back, false},
    {0xA7, Qt::Key_Forward, false},
    {0xA8, Qt::Key_Refresh, false},
    {0xA9, Qt::Key_Stop, false},
    {0xAA, Qt::Key_Search, false},
    {0xAB, Qt::Key_Favorites, false},
    {0xAC, Qt::Key_HomePage, false},
    {0xAD, Qt::Key_VolumeMute, false},
    {0xAE, Qt::Key_VolumeDown, false},
    {0xAF, Qt::Key_VolumeUp, false},
    {0xB0, Qt::Key_MediaNext, false},
    {0xB1, Qt::Key_MediaPrevious, false},
    {0xB2, Qt::Key_MediaStop, false},
    {0xB3, Qt::Key_MediaPlay, false},
    // The four punctuation codes Windows defines the same on every layout.
    {0xBB, Qt::Key_Plus, false},
    {0xBC, Qt::Key_Comma, false},
    {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},
}};

// The same code as the table's keypad period entry.
constexpr uint16_t VkDecimal = 0x6E;
// The last function key: 0x70 + 23.
constexpr uint16_t VkF24 = 0x87;

bool SharesCode(uint16_t vk) {
  // The space bar, digits "0" .. "9" and capitals "A" .. "Z", whose codes equal their Qt key
  // values.
  return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
}

// X11 and Wayland report the hardware key as the evdev code + 8; 10..19 is the digit row.
constexpr quint32 FirstDigitRowScanCode = 10;

}  // namespace

QKeyCombination VKToQtKey(uint16_t vk) {
  if (SharesCode(vk)) return QKeyCombination(Qt::Key(vk));
  // Function keys are consecutive in both schemes: 0x74 gives Qt::Key_F1 + 4, which is Qt::Key_F5.
  if (vk >= VK_F1 && vk <= VkF24) return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - VK_F1)));
  for (const TKeyPair& p : KeyTable)
    if (p.Vk == vk) return p.Keypad ? QKeyCombination(Qt::KeypadModifier, p.Key) : p.Key;
  // Key 0 rather than Qt::Key_unknown, so a missing key compares equal to no key.
  return QKeyCombination(Qt::Key(0));
}

uint16_t QtKeyToVK(QKeyCombination key) {
  const Qt::Key k = key.key();
  const bool keypad = key.keyboardModifiers().testFlag(Qt::KeypadModifier);
  // An exact match, keypad flag included, comes first, so keypad "+" gives 0x6B and the main
  // block's "+" gives 0xBB.
  for (const TKeyPair& p : KeyTable)
    if (p.Key == k && p.Keypad == keypad) return p.Vk;
  // The keypad's decimal key is a comma on some layouts; other keypad keys without a keypad
  // code of their own (arrows with Num Lock off) mean what the main block's key means.
  if (keypad && k == Qt::Key_Comma) return VkDecimal;
  if (keypad)
    for (const TKeyPair& p : KeyTable)
      if (p.Key == k && !p.Keypad) return p.Vk;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    // Qt's Enter key has no entry in the table and takes the Return code.
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return 0x5B;
    case Qt::Key_AltGr: return VK_MENU;
    default: break;
  }
  // The range check keeps Qt's special keys, whose values lie above 0xFFFF, from being cut to 16
  // bits and misread as a letter or digit.
  if (k >= 0 && k <= 0xFFFF && SharesCode(uint16_t(k))) return uint16_t(k);
  return 0;
}

// Only Shift, Alt and Ctrl are kept; Meta and the keypad flag are dropped.
uint8_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers) {
  uint8_t shift = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= KeyShiftBit;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= KeyAltBit;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= KeyCtrlBit;
  return shift;
}

Qt::KeyboardModifiers ShiftStateToQt(uint8_t shift) {
  Qt::KeyboardModifiers m;
  if (shift & KeyShiftBit) m |= Qt::ShiftModifier;
  if (shift & KeyAltBit) m |= Qt::AltModifier;
  if (shift & KeyCtrlBit) m |= Qt::ControlModifier;
  return m;
}

// Shift+1 often arrives as Qt::Key_Exclam, which has no code here, so the scan code then decides.
uint16_t KeyEventToVK(const QKeyEvent& event) {
  const uint16_t vk = QtKeyToVK(event.keyCombination());
  if (vk != 0) return vk;
  const quint32 scan = event.nativeScanCode();
  // Scan code 10 gives "1", 18 gives "9" and 19 gives "0"; any other scan code gives 0.
  if (scan >= FirstDigitRowScanCode && scan < FirstDigitRowScanCode + 10) {
    const quint32 i = scan - FirstDigitRowScanCode;  // keys "1" .. "9", then "0"
    return uint16_t(i == 9 ? '0' : '1' + i);
  }
  return 0;
}
