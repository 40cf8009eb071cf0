#pragma once
// Keys as the stored records name them: Windows virtual-key codes (hotkeys of elements and
// hotkey components, key injection) and the modifier set of a key event (bit 0 Shift, bit 1
// Alt, bit 2 Ctrl). This is the one table between those codes and Qt's keys.
#include <QKeyCombination>
#include <cstdint>

class QKeyEvent;

// Modifier bits of a key event, in the order the stored records and THotkey use.
inline constexpr uint8_t KeyShiftBit = 1;
inline constexpr uint8_t KeyAltBit = 2;
inline constexpr uint8_t KeyCtrlBit = 4;

// Virtual-key codes the program itself refers to.
enum : uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_NUMPAD0 = 0x60,
  VK_F1 = 0x70,
  VK_F2,
  VK_F3,
  VK_F4,
  VK_F5,
  VK_F6,
  VK_F7,
  VK_F8,
  VK_F9,
  VK_F10,
  VK_F11,
  VK_F12,
};

// The Qt key of a virtual-key code; keypad codes carry Qt::KeypadModifier. Key 0
// (Qt::Key_unknown is never returned) for a code without a Qt key.
QKeyCombination VKToQtKey(uint16_t vk);
// The virtual-key code of a Qt key; Qt::KeypadModifier selects the keypad codes, every other
// modifier is ignored. 0 for a key without a code.
uint16_t QtKeyToVK(QKeyCombination key);
// The modifier bits (KeyShiftBit, KeyAltBit, KeyCtrlBit) of Qt's modifier set.
uint8_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ShiftStateToQt(uint8_t shift);
// The virtual-key code a key event stands for. A shifted digit-row key ("!" on Shift+1) is
// reported as its digit, as Windows names the key rather than the character.
uint16_t KeyEventToVK(const QKeyEvent& event);
