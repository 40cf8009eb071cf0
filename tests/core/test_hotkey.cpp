/*
 * Tests THotkey shortcuts: the shared key-name list that the first shortcut builds, the mapping
 * between list indices and key codes, the press and release callbacks fired by matching key
 * events, and the stream record of key code, modifiers and action. PressCounter hooks both
 * callbacks to count how often each fires.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/stream.h"

namespace {

constexpr uint16_t VK_A = 'A';
constexpr uint16_t VK_B = 'B';

struct PressCounter {
  int Presses = 0;
  int Releases = 0;
  void Attach(THotkey& h) {
    h.OnDruecken = [this](THotkey*) { ++Presses; };
    h.OnLoslassen = [this](THotkey*) { ++Releases; };
  }
};

}  // namespace

// THotkeyKeyNames is shared and filled by the first THotkey made, so clearing it makes this test's
// first shortcut the one that builds it. It is built in French here, and a later German shortcut
// does not rebuild it.
TEST(Hotkey, KeyNamesAreBuiltOnceInTheLanguageOfTheFirstShortcut) {
  THotkeyKeyNames.clear();  // shortcuts made by earlier tests built the list already
  Language = 2;
  LoadTranslations();
  THotkey first;
  const QString none = Translate(QStringLiteral("Kein"));
  Language = 0;
  THotkey second;  // a later shortcut does not rebuild the list in the new language
  // 38 entries: one for no key, ten digits, 26 letters and the space.
  ASSERT_EQ(THotkeyKeyNames.size(), 38);
  EXPECT_EQ(THotkeyKeyNames[0], none);
  // Ensures entry 0 holds a real translation, not the marker for an unknown key.
  EXPECT_NE(none, QStringLiteral("???"));
  EXPECT_EQ(THotkeyKeyNames[1], QStringLiteral(" < 0 >"));
  EXPECT_EQ(THotkeyKeyNames[10], QStringLiteral(" < 9 >"));
  EXPECT_EQ(THotkeyKeyNames[11], QStringLiteral(" < A >"));
  EXPECT_EQ(THotkeyKeyNames[36], QStringLiteral(" < Z >"));
  EXPECT_EQ(THotkeyKeyNames[37], QStringLiteral("<SPC>"));
  EXPECT_EQ(first.Taste, 0);
  EXPECT_EQ(first.Umschalt, 0);
  EXPECT_EQ(first.Aktion, 0);
  EXPECT_FALSE(first.Gedrueckt);
}

// Indices 1–10 map to '0'–'9', 11–36 to 'A'–'Z', and 37 to the space. Every index outside 1–37
// gives code 0, and every code without an entry gives index 0.
TEST(Hotkey, KeyIndexAndVirtualKeyMapBothWays) {
  const struct {
    int32_t Index;
    uint16_t Code;
  } pairs[] = {{1, '0'}, {10, '9'}, {11, 'A'}, {36, 'Z'}, {37, ' '}};
  for (const auto& p : pairs) {
    EXPECT_EQ(KeyIndexToVK(p.Index), p.Code) << p.Index;
    EXPECT_EQ(VKToKeyIndex(p.Code), p.Index) << p.Code;
  }
  for (int32_t i = 1; i <= 37; ++i) EXPECT_EQ(VKToKeyIndex(KeyIndexToVK(i)), i);
  for (int32_t index : {0, -1, 38, 1000}) EXPECT_EQ(KeyIndexToVK(index), 0) << index;
  // Lower-case letter codes, function keys (F1 = 112), Enter and 0 have no entry.
  for (uint16_t code : {97, 122, 112, 13, 0, 47, 58, 64, 91}) {
    EXPECT_EQ(VKToKeyIndex(code), 0) << code;
  }
}

// A press fires only when the key matches and the modifiers equal Umschalt exactly. An extra Ctrl,
// a different modifier or a missing Shift all block it.
TEST(Hotkey, PressNeedsTheKeyAndExactlyTheModifiers) {
  const struct {
    uint16_t Key;
    uint8_t Shift;
    bool Fires;
  } cases[] = {
      {VK_A, ssShift, true},
      {VK_A, 0, false},
      {VK_A, ssShift | ssCtrl, false},
      {VK_A, ssAlt, false},
      {VK_B, ssShift, false},
  };
  for (const auto& c : cases) {
    THotkey h;
    h.Taste = VK_A;
    h.Umschalt = ssShift;
    PressCounter counter;
    counter.Attach(h);
    h.KeyDown(c.Key, c.Shift);
    EXPECT_EQ(counter.Presses, c.Fires ? 1 : 0) << c.Key << " " << int(c.Shift);
    EXPECT_EQ(h.Gedrueckt, c.Fires);
  }
}

// Gedrueckt makes repeated key-downs fire only once. KeyUp checks only the key, so a release after
// Shift was let go still ends the press.
TEST(Hotkey, AutoRepeatFiresOnceAndReleaseIgnoresModifiers) {
  THotkey h;
  h.Taste = VK_A;
  h.Umschalt = ssShift;
  PressCounter counter;
  counter.Attach(h);
  h.KeyUp(VK_A);  // a release without a press does nothing
  EXPECT_EQ(counter.Releases, 0);
  for (int i = 0; i < 3; ++i) h.KeyDown(VK_A, ssShift);
  EXPECT_EQ(counter.Presses, 1);
  h.KeyUp(VK_B);  // another key's release leaves it held
  EXPECT_TRUE(h.Gedrueckt);
  // Shift was let go first: the key-up carries no modifier and still ends the press.
  h.KeyUp(VK_A);
  EXPECT_EQ(counter.Releases, 1);
  EXPECT_FALSE(h.Gedrueckt);
  h.KeyDown(VK_A, ssShift);
  EXPECT_EQ(counter.Presses, 2);
}

// A shortcut with Taste 0 fires for no key, not even code 0. Shortcuts sharing a key are not
// merged: both fire.
TEST(Hotkey, NoKeyNeverFiresAndEqualShortcutsBothFire) {
  THotkey none;
  PressCounter noneCounter;
  noneCounter.Attach(none);
  for (uint16_t key : {uint16_t(0), VK_A, uint16_t(' ')}) {
    none.KeyDown(key, 0);
    none.KeyUp(key);
  }
  EXPECT_EQ(noneCounter.Presses, 0);
  EXPECT_EQ(noneCounter.Releases, 0);

  // Two elements with the same shortcut, reached through the receiver list.
  THotkey a, b;
  PressCounter ca, cb;
  ca.Attach(a);
  cb.Attach(b);
  for (THotkey* h : {&a, &b}) {
    h->Taste = 'X';
    h->Umschalt = ssCtrl | ssAlt;
    HotkeyReceivers.push_back(h);
  }
  for (THotkey* h : HotkeyReceivers) h->KeyDown('X', ssCtrl | ssAlt);
  for (THotkey* h : HotkeyReceivers) h->KeyUp('X');
  // HotkeyReceivers is global, so it is emptied before other tests run.
  HotkeyReceivers.clear();
  EXPECT_EQ(ca.Presses + cb.Presses, 2);
  EXPECT_EQ(ca.Releases + cb.Releases, 2);
  // Without callbacks a shortcut still tracks its state.
  THotkey silent;
  silent.Taste = VK_A;
  silent.KeyDown(VK_A, 0);
  EXPECT_TRUE(silent.Gedrueckt);
}

// The record holds the key code itself, then each modifier, then the action, and reading it back
// consumes exactly those bytes.
TEST(Hotkey, RecordHasKeyCodeThenShiftCtrlAltThenAction) {
  THotkey h;
  h.Taste = VK_A;
  h.Umschalt = ssShift | ssAlt;
  h.Aktion = 3;
  TMemoryStream stream;
  TWriter writer(stream);
  h.WriteToStream(stream, writer);
  const QByteArray expected("\x02\x41"   // Integer 65 ("A", not its list index 11)
                            "\x09"       // Shift
                            "\x08"       // Ctrl
                            "\x09"       // Alt
                            "\x02\x03",  // action 3
                            7);
  EXPECT_EQ(stream.Data(), expected);

  TMemoryStream in(expected);
  TReader reader(in);
  THotkey back;
  back.ReadFromStream(in, reader, 0);
  EXPECT_EQ(back.Taste, VK_A);
  EXPECT_EQ(back.Umschalt, ssShift | ssAlt);
  EXPECT_EQ(back.Aktion, 3);
  EXPECT_EQ(reader.Remaining(), 0);
}

// The same bytes give the same shortcut for versions 0, 1 and 42.
TEST(Hotkey, RecordReadsWiderCodesAndEveryVersionAlike) {
  // Key 300 as a 16-bit Integer, Ctrl alone, action 70000 as a 32-bit Integer.
  const QByteArray fixture("\x03\x2C\x01\x08\x09\x08\x04\x70\x11\x01\x00", 11);
  for (int32_t version : {0, 1, 42}) {
    TMemoryStream in(fixture);
    TReader reader(in);
    THotkey h;
    h.ReadFromStream(in, reader, version);
    EXPECT_EQ(h.Taste, 300);
    EXPECT_EQ(h.Umschalt, ssCtrl);
    EXPECT_EQ(h.Aktion, 70000);
  }
}

// The record stops after two modifiers. ReadFromStream throws EReadError, and the shortcut keeps
// all three old values.
TEST(Hotkey, TruncatedRecordFailsAndKeepsTheShortcut) {
  TMemoryStream in(QByteArray("\x02\x41\x09\x08", 4));
  TReader reader(in);
  THotkey h;
  h.Taste = 'Q';
  h.Umschalt = ssCtrl;
  h.Aktion = 2;
  EXPECT_THROW(h.ReadFromStream(in, reader, 0), EReadError);
  EXPECT_EQ(h.Taste, 'Q');
  EXPECT_EQ(h.Umschalt, ssCtrl);
  EXPECT_EQ(h.Aktion, 2);
}
