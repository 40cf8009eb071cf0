#include "platform/keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "core/hotkey.h"

namespace {

struct KeyCase {
  uint16_t Vk;
  QKeyCombination Qt;
};

// Codes as stored records hold them, next to the key Qt reports for the same key.
const KeyCase KnownPairs[] = {
    {0x08, Qt::Key_Backspace},
    {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},
    {0x11, Qt::Key_Control},
    {0x12, Qt::Key_Alt},
    {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},
    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},
    {'0', Qt::Key_0},
    {'9', Qt::Key_9},
    {'A', Qt::Key_A},
    {'Z', Qt::Key_Z},
    {0x60, QKeyCombination(Qt::KeypadModifier, Qt::Key_0)},
    {0x69, QKeyCombination(Qt::KeypadModifier, Qt::Key_9)},
    {0x6A, QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk)},
    {0x6B, QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)},
    {0x6D, QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)},
    {0x6F, QKeyCombination(Qt::KeypadModifier, Qt::Key_Slash)},
    {0x70, Qt::Key_F1},
    {0x78, Qt::Key_F9},
    {0x7B, Qt::Key_F12},
    {0x87, Qt::Key_F24},
    {0xBB, Qt::Key_Plus},
    {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},
    {0xBE, Qt::Key_Period},
};

TEST(Keys, KnownCodesMapBothWays) {
  for (const KeyCase& c : KnownPairs) {
    SCOPED_TRACE(c.Vk);
    EXPECT_EQ(VKToQtKey(c.Vk), c.Qt);
    EXPECT_EQ(QtKeyToVK(c.Qt), c.Vk);
  }
}

TEST(Keys, EveryMappedCodeRoundTrips) {
  int mapped = 0;
  for (int vk = 1; vk <= 0xFFFF; ++vk) {
    const QKeyCombination key = VKToQtKey(uint16_t(vk));
    if (key.key() == Qt::Key(0)) continue;
    ++mapped;
    EXPECT_EQ(QtKeyToVK(key), vk) << "code " << vk;
  }
  // Digits, letters, space, F1..F24 and the rest of the table: nothing silently dropped.
  EXPECT_GE(mapped, 10 + 26 + 1 + 24 + 40);
}

TEST(Keys, CodesWithoutKeyAndKeysWithoutCode) {
  for (uint16_t vk : {0, 0x07, 0x0A, 0x3A, 0x40, 0x5B + 0x100, 0xFF})
    EXPECT_EQ(VKToQtKey(vk).key(), Qt::Key(0)) << vk;
  // Lower-case letter codes are the keypad's codes, not letters: 'a' (97) is keypad 1.
  EXPECT_EQ(VKToQtKey('a'), QKeyCombination(Qt::KeypadModifier, Qt::Key_1));
  for (Qt::Key k : {Qt::Key_Exclam, Qt::Key_Adiaeresis, Qt::Key_unknown, Qt::Key_Dead_Grave})
    EXPECT_EQ(QtKeyToVK(k), 0) << k;
}

TEST(Keys, KeysThatShareACode) {
  EXPECT_EQ(QtKeyToVK(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)), VK_RETURN);
  EXPECT_EQ(QtKeyToVK(Qt::Key_Backtab), VK_TAB);
  // Keypad arrows (Num Lock off) are the arrow keys; a keypad comma is the decimal key.
  EXPECT_EQ(QtKeyToVK(QKeyCombination(Qt::KeypadModifier, Qt::Key_Left)), VK_LEFT);
  EXPECT_EQ(QtKeyToVK(QKeyCombination(Qt::KeypadModifier, Qt::Key_Comma)), 0x6E);
  // Other modifiers do not change the code.
  EXPECT_EQ(QtKeyToVK(QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_A)),
            'A');
}

TEST(Keys, ModifierBitsMatchTheHotkeyRecords) {
  EXPECT_EQ(KeyShiftBit, ssShift);
  EXPECT_EQ(KeyAltBit, ssAlt);
  EXPECT_EQ(KeyCtrlBit, ssCtrl);
  for (uint8_t shift = 0; shift < 8; ++shift)
    EXPECT_EQ(ShiftStateFromQt(ShiftStateToQt(shift)), shift);
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier),
            KeyShiftBit | KeyCtrlBit);
  EXPECT_EQ(ShiftStateFromQt(Qt::MetaModifier), 0);
}

TEST(Keys, EventsGiveTheKeyNotTheCharacter) {
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  EXPECT_EQ(KeyEventToVK(a), 'A');
  QKeyEvent pad(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, "7");
  EXPECT_EQ(KeyEventToVK(pad), 0x67);
  // Shift+1 on a US layout reports "!", Shift+0 on a German one "="; both are digit-row keys.
  QKeyEvent bang(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x21, 0, "!");
  EXPECT_EQ(KeyEventToVK(bang), '1');
  QKeyEvent equal(QEvent::KeyPress, Qt::Key_Equal, Qt::ShiftModifier, 19, 0x3D, 0, "=");
  EXPECT_EQ(KeyEventToVK(equal), '0');
  // An unmapped key outside the digit row stays unmapped.
  QKeyEvent less(QEvent::KeyPress, Qt::Key_Less, Qt::NoModifier, 94, 0x3C, 0, "<");
  EXPECT_EQ(KeyEventToVK(less), 0);
}

}  // namespace
